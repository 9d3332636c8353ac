// Test support: counts the calls that go through the operating-system
// interface and can make one chosen call fail with a chosen system error, or
// do something in its place just before one call. Only a library built with
// VARNHOLM_FAULT_HOOKS (varnholm_cloning_hooked) does so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnholm::os::fault {

// Counts calls from zero on; none fails.
void StartCounting();

// Counts calls from zero on; call number `callNumber` (1-based) fails with
// `errorCode` without reaching the system, except a close, which still
// releases its handle before it reports the failure.
void FailCall(long callNumber, std::int32_t errorCode);

// Besides what FailCall set up: call number `callNumber` fails too, with
// `errorCode`, so that a failure can meet a second one on its way out.
void AlsoFail(long callNumber, std::int32_t errorCode);

// POSIX only: the file locks the layer takes, counted apart from the calls
// above, fail with errno `error` without reaching the system: the lock
// number `lockNumber` (1-based), or every one when it is 0. What another
// program's lock, or a file system that keeps none, makes of them.
void FailLocks(long lockNumber, int error);

// Counts calls from zero on; just before call number `callNumber` (1-based)
// goes ahead, `action` runs, uncounted: what another program does at that
// moment, such as putting a file or a link under a name. An action that
// throws stops the call there, as a failure of another kind would.
void ActAt(long callNumber, std::function<void()> action);

// POSIX only: just before lock number `lockNumber` (1-based) is taken,
// `action` runs, uncounted: what another program does in the moment between
// a file's making and its lock. Keeps what else is set up.
void ActAtLock(long lockNumber, std::function<void()> action);

// Calls counted since the last StartCounting or FailCall.
long CallCount();

// The name of each counted call, in order ("OpenOutput", "Read", ...).
const std::vector<std::string>& CallNames();

// Back to normal operation.
void Stop();

// Handles opened through this interface and not closed yet, counted in the
// library with the hooks.
// Where the system cannot count a process's handles (Wine), the tests use
// this to see that every path closes what it opened.
long LiveHandles();

extern bool counting;  // between StartCounting or FailCall and Stop
std::int32_t CountedCall(const char* call);
int CountedLock();

// For the file calls: the code injected into this call, or 0 to let it
// through, and the count of open handles. Only the tests' build of the
// library has the hook; in the programs' build every call goes through.
// A call made in two steps (ReadOnce then ReadAgainOrFail, WriteOnce then
// WriteRest) asks FailsNow in its first, which then fails without reaching
// the system, and takes the code with HeldFailure in its second.
#ifdef VARNHOLM_FAULT_HOOKS
inline std::int32_t Injected(const char* call) { return counting ? CountedCall(call) : 0; }
extern std::int32_t heldFailure;
inline bool FailsNow(const char* call) { return (heldFailure = Injected(call)) != 0; }
inline std::int32_t HeldFailure()
{
    const std::int32_t code = heldFailure;
    heldFailure = 0;
    return code;
}
// The errno injected into this lock, or 0 to let it through.
inline int InjectedLockError() { return counting ? CountedLock() : 0; }
void HandleOpened();
void HandleClosed();
#else
inline std::int32_t Injected(const char*) { return 0; }
inline bool FailsNow(const char*) { return false; }
inline std::int32_t HeldFailure() { return 0; }
inline int InjectedLockError() { return 0; }
inline void HandleOpened() {}
inline void HandleClosed() {}
#endif

}  // namespace varnholm::os::fault
