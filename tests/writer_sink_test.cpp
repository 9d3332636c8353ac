// The copy of whole lines puts a load's lines into the writer's buffer with
// no look at its room between them: Begin must take a load only when the
// room holds the most its lines can become. The densest lines there are
// hold a marker and a CR alone, and get both a name and an LF; so may the
// line that began before the load, whose marker came before it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line_files.h"
#include "line_sink.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

using WriterSinkTest = test::InScratchDirectory;

TEST_F(WriterSinkTest, ALoadIsTakenOnlyWhereTheRoomHoldsWhatItsLinesBecome)
{
    constexpr std::string_view kMarker = ".d79";
    std::size_t taken = 0;
    std::size_t left = 0;
    for (const std::string& name :
         {std::string("M"), std::string("Motor"), std::string("SixteenBytesName"), std::string("SeventeenBytesName"),
          std::string(90, 'n'), std::string(251, 'n'), std::string(480, 'n'), std::string(1000, 'n')}) {
        // A load's worth of bytes where lines may end, or one byte: the last load's.
        for (const std::size_t fresh : {kLineBufferSize + 3, std::size_t{1}})
            for (const bool markedHead : {false, true}) {
                for (const std::size_t waiting : {0, 700, 2500}) {
                    for (std::size_t head = kMarker.size(); head + fresh <= kLineWindowSize; head += 37) {
                        // A line begun long ago, with its marker or not; then a load
                        // of nothing but CRs behind markers, the first ending that line.
                        std::string text(head, 'h');
                        std::vector<std::size_t> markers;
                        if (markedHead) {
                            text.replace(head - kMarker.size(), kMarker.size(), kMarker);
                            markers.push_back(head - kMarker.size());
                            text += '\r';
                        }
                        while (text.size() + kMarker.size() + 1 <= head + fresh) {
                            markers.push_back(text.size());
                            text += std::string(kMarker) + '\r';
                        }
                        const std::size_t size = text.size();
                        std::string expected;
                        std::size_t from = 0;
                        for (const std::size_t marker : markers) {
                            const std::size_t cr = text.find('\r', marker);
                            expected +=
                                text.substr(from, marker - from) + name + text.substr(marker, cr + 1 - marker) + "\n";
                            from = cr + 1;
                        }
                        expected += text.substr(from);
                        text.resize(size + kWindowScanSlack, 'h');

                        LineWriter writer;
                        writer.Open("out.txt");
                        writer.Cut();
                        writer.WritePart(std::string(waiting, 'w'));
                        WriterSink sink(writer, name);
                        const auto take = [&](WholeLines out) {
                            if (!out.Begin(text.data(), size, head)) {
                                ++left;
                                expected.clear();
                                return;
                            }
                            ++taken;
                            for (const std::size_t marker : markers) {
                                out.NameAt(marker);
                                out.LineFeedAfter(text.find('\r', marker));
                            }
                            out.LinesTo(size);
                            // What the copies moved ahead of their bytes lies in the room too.
                            const LineWriter::Room room = writer.FreeRoom(0);
                            EXPECT_LE(room.begin + LineWriter::kReadAhead, room.end)
                                << "a name of " << name.size() << ", " << waiting << " waiting, a head of " << head
                                << (markedHead ? " with a marker" : "") << ", " << fresh << " fresh";
                        };
                        take(sink.Whole());
                        writer.Close();
                        EXPECT_EQ(test::ReadBytes("out.txt"), std::string(waiting, 'w') + expected);
                    }
                }
            }
    }
    // Both ways are taken, and near where the one gives way to the other.
    EXPECT_GT(taken, 0U);
    EXPECT_GT(left, 0U);
}

}  // namespace
}  // namespace varnholm
