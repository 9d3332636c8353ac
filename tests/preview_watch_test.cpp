// A preview looks at the outputs without opening any for writing, and a run
// that keeps existing files makes none when one of them is there: a file
// watcher (a build tool, an editor, a sync client) sees nothing made,
// written or removed, which would wake it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>
#include <string>

#include "in_out_error.h"
#include "project_generation.h"
#include "project_preview.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

class NoListener : public PreviewListener {
    void Output(const std::string&, const std::string&, bool) override {}
    void InsertionStarts(const std::string&, std::uint64_t) override {}
    void InsertionPart(std::string_view) override {}
    void InsertionEnds() override {}
};

// The events the watch saw, each file's own OR'ed together.
std::map<std::string, std::uint32_t> Events(int watch)
{
    std::map<std::string, std::uint32_t> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0) return events;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events[event->len > 0 ? event->name : "."] |= event->mask;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

class PreviewWatchTest : public test::InScratchDirectory {};

TEST_F(PreviewWatchTest, APreviewOpensNoOutputForWriting)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "p.d79\r\n");
    test::WriteBytes("Motor.eww", "the user's workspace");
    test::WriteBytes("Motor.ewp", "the user's project");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ".", IN_ALL_EVENTS), 0);
    NoListener listener;
    PreviewProjectFiles("Motor", Existing::kReplace, listener);
    const std::map<std::string, std::uint32_t> events = Events(watch);
    ::close(watch);
    constexpr std::uint32_t kChanges =
        IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    for (const char* output : {"Motor.eww", "Motor.ewp"}) {
        ASSERT_TRUE(events.count(output)) << output << ": the watch saw nothing of the preview";
        EXPECT_TRUE(events.at(output) & IN_OPEN) << output;
        EXPECT_EQ(events.at(output) & kChanges, 0u) << output << ": events " << std::hex << events.at(output);
    }
}

// With --no-clobber, an output that is there stops the run before any other
// is made, not even for a moment: whichever of the two it is.
TEST_F(PreviewWatchTest, ARunThatKeepsFilesMakesNoneWhenEitherIsThere)
{
    test::WriteBytes("ProgA.eww", "w.ewp\r\n");
    test::WriteBytes("ProgA.ewp", "p.d79\r\n");
    for (const char* there : {"Motor.eww", "Motor.ewp"}) {
        test::WriteBytes(there, "the user's");
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, ".", IN_ALL_EVENTS), 0);
        EXPECT_THROW(GenerateProjectFiles("Motor", Existing::kKeep), EOutputExists) << there;
        const std::map<std::string, std::uint32_t> events = Events(watch);
        ::close(watch);
        for (const auto& [name, mask] : events) {
            EXPECT_EQ(mask & (IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MODIFY), 0u)
                << there << " there: " << name << " events " << std::hex << mask;
        }
        EXPECT_EQ(test::ReadBytes(there), "the user's");
        ::unlink(there);
    }
}

}  // namespace
}  // namespace varnholm
