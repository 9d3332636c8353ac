// A file of its own: on Windows it counts at the file layer of the tests'
// hooked library, so only a test that links that library and asks for the
// count takes it in.
#include <filesystem>

#include "os_fault_injection.h"
#include "scratch_directory.h"

namespace varnholm::test {

int OpenHandleCount()
{
#ifdef _WIN32
    // Wine reports no process handle count; count at Varnholm's own layer.
    return static_cast<int>(os::fault::LiveHandles());
#else
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
#endif
}

}  // namespace varnholm::test
