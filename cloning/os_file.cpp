#include "in_out_error.h"
#include "os_fault_injection.h"
#include "os_file.h"
#include "os_platform.h"

namespace varnholm::os {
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

std::int32_t Opened(std::int32_t code)
{
    if (code == 0) ++liveHandles;
    return code;
}

// A name with a NUL byte in it would quietly name a shorter file on every
// system, so no platform ever sees one.
bool HasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// The injected code for this call, or 0 to let it through.
std::int32_t InjectedFault(const char* call)
{
    if (!plan.active) return 0;
    ++plan.calls;
    plan.names.emplace_back(call);
    return plan.calls == plan.failAt ? plan.errorCode : 0;
}

}  // namespace

namespace fault {
void StartCounting() { plan = FaultPlan{true, 0, 0, 0, {}}; }
void FailCall(long callNumber, std::int32_t errorCode) { plan = FaultPlan{true, 0, callNumber, errorCode, {}}; }
long CallCount() { return plan.calls; }
long LiveHandles() { return liveHandles; }
const std::vector<std::string>& CallNames() { return plan.names; }
void Stop() { plan = FaultPlan{}; }
}  // namespace fault

std::int32_t CreateEmpty(const std::string& name)
{
    if (const std::int32_t code = InjectedFault("CreateEmpty")) return code;
    if (HasNul(name)) return win_error::kInvalidName;
    return platform::CreateEmpty(name);
}

std::int32_t OpenForReading(const std::string& name, FileHandle& file)
{
    if (const std::int32_t code = InjectedFault("OpenForReading")) return code;
    if (HasNul(name)) return win_error::kInvalidName;
    return Opened(platform::OpenForReading(name, file));
}

std::int32_t OpenForAppending(const std::string& name, FileHandle& file)
{
    if (const std::int32_t code = InjectedFault("OpenForAppending")) return code;
    if (HasNul(name)) return win_error::kInvalidName;
    return Opened(platform::OpenForAppending(name, file));
}

std::int32_t Read(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got)
{
    if (const std::int32_t code = InjectedFault("Read")) return code;
    return platform::Read(file, buffer, capacity, got);
}

std::int32_t Write(FileHandle file, const char* data, std::size_t size)
{
    if (const std::int32_t code = InjectedFault("Write")) return code;
    return platform::Write(file, data, size);
}

// Not counted for fault injection: a hint that fails changes no outcome.
std::int32_t SizeHint(FileHandle file, std::uint64_t& size) { return platform::SizeHint(file, size); }

std::int32_t Close(FileHandle file)
{
    // A failed close has released the handle all the same, on every system.
    const std::int32_t injected = InjectedFault("Close");
    const std::int32_t code = platform::Close(file);
    --liveHandles;
    return injected ? injected : code;
}

bool SameFile(const std::string& first, const std::string& second)
{
    return !HasNul(first) && !HasNul(second) && platform::SameFile(first, second);
}

}  // namespace varnholm::os
