// Bytes of a long line let go and read again from the template: they must
// come back as first read, and a template changed meanwhile, however the
// change keeps its size and times, must be told, never taken for its bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "let_go_bytes.h"
#include "line_files.h"
#include "scratch_directory.h"

namespace varnholm {
namespace {

class LetGoBytesTest : public test::InScratchDirectory {};

// The same bytes in pieces of every size give one digest; any one byte
// changed, anywhere, gives another.
TEST(BytesDigestTest, TheBytesDecideNotHowTheyAreCut)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>('a' + i % 26);
    BytesDigest whole;
    whole.Add(bytes);
    for (std::size_t piece = 1; piece <= 17; ++piece) {
        BytesDigest cut;
        for (std::size_t at = 0; at < bytes.size(); at += piece) cut.Add(std::string_view(bytes).substr(at, piece));
        EXPECT_EQ(cut.Value(), whole.Value()) << "pieces of " << piece;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] ^= 1;
        BytesDigest other;
        other.Add(changed);
        EXPECT_NE(other.Value(), whole.Value()) << "byte " << at;
    }
}

#ifndef _WIN32
// On POSIX another program may write a template this program holds open.
TEST_F(LetGoBytesTest, BytesWrittenOverBeforeTheyAreReadAgainAreTold)
{
    const std::string bytes = "head " + std::string(300, 'y') + " tail";
    for (const bool change : {false, true}) {
        test::WriteBytes("ProgA.ewp", bytes);
        LineReader reader;
        reader.Open("ProgA.ewp");
        LetGoBytes letGo;
        const std::size_t from = 5;
        const std::size_t to = bytes.size() - 5;
        letGo.LetGo(std::string_view(bytes).substr(from, 100));
        letGo.LetGo(std::string_view(bytes).substr(from + 100, to - from - 100));
        if (change) {
            // The size kept, one byte in the middle of the stretch written over.
            std::fstream file("ProgA.ewp", std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(from + 150));
            file.put('Z');
        }
        std::string again;
        const auto giveBack = [&] { letGo.GiveBack(reader, to, [&](std::string_view piece) { again += piece; }); };
        if (change) {
            EXPECT_THROW(giveBack(), ETemplateChanged);
        } else {
            giveBack();
            EXPECT_EQ(again, bytes.substr(from, to - from));
        }
        EXPECT_EQ(letGo.Size(), 0U) << "nothing is let go after it was given back";
    }
}
#endif

}  // namespace
}  // namespace varnholm
