#include "scratch_directory.h"

#include <cstdio>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#include <memory>
#include <random>
#include <sstream>

namespace varnholm::test {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path())
{
    std::random_device random;
    for (;;) {
        std::ostringstream name;
        name << "varnholm-test-" << std::hex << random() << random();
        path_ = fs::temp_directory_path() / name.str();
        // False means the name was already taken, so another is drawn; other failures throw.
        if (fs::create_directory(path_)) break;
    }
    fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    // The error_code overloads keep the destructor from throwing.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

void WriteBytes(const std::string& name, const std::string& bytes)
{
    UniqueFile file(std::fopen(name.c_str(), "wb"));
    // Flushing here brings out errors on buffered bytes, since the closer drops the result of
    // fclose.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::optional<std::string> ReadBytes(const std::string& name)
{
    UniqueFile file(std::fopen(name.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    return bytes;
}

bool SetAppendOnly(const std::string& name, bool on)
{
#ifdef _WIN32
    (void)name;
    (void)on;
    return false;
#else
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The other flags are kept as read; if reading them failed, nothing is set.
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
#endif
}

}  // namespace varnholm::test
