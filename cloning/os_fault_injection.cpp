#include "os_fault_injection.h"

namespace varnholm::os::fault {
namespace {

struct FaultPlan {
    long calls = 0;
    long failAt = 0;
    std::int32_t errorCode = 0;
    std::vector<std::string> names;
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
    plan = FaultPlan{0, callNumber, errorCode, {}};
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
    return plan.calls == plan.failAt ? plan.errorCode : 0;
}

void HandleOpened() { ++liveHandles; }
void HandleClosed() { --liveHandles; }

}  // namespace varnholm::os::fault
