#include "os_fault_injection.h"

#include <utility>

namespace varnholm::os::fault {
namespace {

struct FaultPlan {
    long calls = 0;
    long failAt = 0;
    std::int32_t errorCode = 0;
    std::vector<std::string> names;
    long actAt = 0;
    std::function<void()> action;
};

FaultPlan plan;
long liveHandles = 0;

}  // namespace

bool counting = false;

void StartCounting()
{
    plan = FaultPlan{};
    counting = true;
}
void FailCall(long callNumber, std::int32_t errorCode)
{
    plan = FaultPlan{};
    plan.failAt = callNumber;
    plan.errorCode = errorCode;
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
long LiveHandles() { return liveHandles; }

std::int32_t CountedCall(const char* call)
{
    ++plan.calls;
    plan.names.emplace_back(call);
    if (plan.calls == plan.actAt) {
        // The other program's calls are not ours to count.
        counting = false;
        plan.action();
        counting = true;
    }
    return plan.calls == plan.failAt ? plan.errorCode : 0;
}

void HandleOpened() { ++liveHandles; }
void HandleClosed() { --liveHandles; }

}  // namespace varnholm::os::fault
