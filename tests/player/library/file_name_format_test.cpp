#include "player/library/file_name_format.h"

#include <gtest/gtest.h>

namespace snv {
namespace {

TEST(FileNameFormatTest, SplitsAtTheFirstSeparatorInTheChosenOrder) {
    const struct {
        const char* base;
        bool artistFirst;
        const char* title;
        const char* artist;
    } cases[] = {
        {"Morning Show - Jo", false, "Morning Show", "Jo"},
        {"Jo - Morning Show", true, "Morning Show", "Jo"},
        {"A - B - C", false, "A", "B - C"},
        {"Morning Show - ", false, "Morning Show", ""},
        {"Morning Show", false, "Morning Show", "Unknown"},
        {"Jo-Show", true, "Jo-Show", "Unknown"},
    };
    for (const auto& c : cases) {
        const SongName n = splitFileName(c.base, c.artistFirst);
        EXPECT_EQ(n.title, c.title) << c.base;
        EXPECT_EQ(n.artist, c.artist) << c.base;
    }
    // What the recorder offers reads back as the operator's title and artist.
    for (const bool artistFirst : {false, true}) {
        const SongName n = splitFileName(joinFileName("Show", "Jo", artistFirst), artistFirst);
        EXPECT_EQ(n.title, "Show");
        EXPECT_EQ(n.artist, "Jo");
    }
}

}  // namespace
}  // namespace snv
