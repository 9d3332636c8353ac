#include "os_fault_injection.h"

#include <map>
#include <utility>

namespace varnholm::os::fault {
namespace {

struct FaultPlan {
    long calls = 0;
    std::map<long, std::int32_t> failures;  // call number: code
    std::vector<std::string> names;
    long actAt = 0;
    std::function<void()> action;
    long locks = 0;
    long failLock = -1;  // 0 for every lock
    int lockError = 0;
    long actAtLock = 0;
    std::function<void()> lockAction;
};

FaultPlan plan;
long liveHandles = 0;

}  // namespace

bool counting = false;
std::int32_t heldFailure = 0;

void StartCounting()
{
    plan = FaultPlan{};
    counting = true;
}
void FailCall(long callNumber, std::int32_t errorCode)
{
    plan = FaultPlan{};
    plan.failures[callNumber] = errorCode;
    counting = true;
}
void AlsoFail(long callNumber, std::int32_t errorCode) { plan.failures[callNumber] = errorCode; }
void FailLocks(long lockNumber, int error)
{
    plan.failLock = lockNumber;
    plan.lockError = error;
    counting = true;
}
void ActAt(long callNumber, std::function<void()> action)
{
    plan = FaultPlan{};
    plan.actAt = callNumber;
    plan.action = std::move(action);
    counting = true;
}
long CallCount() { return plan.calls; }
const std::vector<std::string>& CallNames() { return plan.names; }
void Stop()
{
    plan = FaultPlan{};
    counting = false;
}
void ActAtLock(long lockNumber, std::function<void()> action)
{
    plan.actAtLock = lockNumber;
    plan.lockAction = std::move(action);
    counting = true;
}
long LiveHandles() { return liveHandles; }

std::int32_t CountedCall(const char* call)
{
    ++plan.calls;
    plan.names.emplace_back(call);
    if (plan.calls == plan.actAt) {
        // The other program's calls are not ours to count; an action may
        // also throw, as a failure of another kind would.
        struct CountAgain {
            // Runs on a throw too, so later calls are still counted.
            ~CountAgain() { counting = true; }
        } countAgain;
        counting = false;
        plan.action();
    }
    // Looked up after the action: ActAt(3, ...) then AlsoFail(3, 5) runs the action, then gives 5.
    const auto failure = plan.failures.find(plan.calls);
    return failure == plan.failures.end() ? 0 : failure->second;
}

int CountedLock()
{
    ++plan.locks;
    if (plan.locks == plan.actAtLock) {
        counting = false;
        plan.lockAction();
        counting = true;
    }
    return plan.failLock == 0 || plan.locks == plan.failLock ? plan.lockError : 0;
}

void HandleOpened() { ++liveHandles; }
void HandleClosed() { --liveHandles; }

}  // namespace varnholm::os::fault
