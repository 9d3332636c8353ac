// Test fixtures: a fresh working directory per test, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace varnholm::test {

// Makes a new empty directory, makes it the working directory, and on
// destruction goes back and removes it with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// A test fixture that runs every test in its own scratch directory.
class InScratchDirectory : public ::testing::Test {
protected:
    ScratchDirectory scratch_;
};

// File names are byte strings, opened through the C library as Varnholm
// opens them, so that names in any code page reach the same file.
void WriteBytes(const std::string& name, const std::string& bytes);
// The file's bytes, or nothing when it does not exist.
std::optional<std::string> ReadBytes(const std::string& name);

// Sets or clears a file's or folder's append-only flag (chattr +a), where
// the file system keeps it and this user may (root); false otherwise, and
// always on Windows.
bool SetAppendOnly(const std::string& name, bool on);

// Handles this process has open (on Windows: those opened through
// Varnholm's file layer, counted in the tests' hooked library, which a test
// that asks must link): compared before and after an operation, it shows
// whether the operation leaked one.
int OpenHandleCount();

}  // namespace varnholm::test
