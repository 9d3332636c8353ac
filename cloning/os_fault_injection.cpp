#include "os_fault_injection.h"

namespace varnholm::os::fault {
namespace {

struct FaultPlan {
    bool active = false;
    long calls = 0;
    long failAt = 0;
    std::int32_t errorCode = 0;
    std::vector<std::string> names;
};

FaultPlan plan;
long liveHandles = 0;

}  // namespace

void StartCounting() { plan = FaultPlan{true, 0, 0, 0, {}}; }
void FailCall(long callNumber, std::int32_t errorCode) { plan = FaultPlan{true, 0, callNumber, errorCode, {}}; }
long CallCount() { return plan.calls; }
const std::vector<std::string>& CallNames() { return plan.names; }
void Stop() { plan = FaultPlan{}; }
long LiveHandles() { return liveHandles; }

std::int32_t Injected(const char* call)
{
    if (!plan.active) return 0;
    ++plan.calls;
    plan.names.emplace_back(call);
    return plan.calls == plan.failAt ? plan.errorCode : 0;
}

void HandleOpened() { ++liveHandles; }
void HandleClosed() { --liveHandles; }

}  // namespace varnholm::os::fault
