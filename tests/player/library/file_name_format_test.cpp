/*
 * Checks that the flag puts the artist first when true and the title when false.
 */
#include "player/library/file_name_format.h"

#include <gtest/gtest.h>

namespace snv {
namespace {

TEST(FileNameFormatTest, JoinsTitleAndArtistInTheChosenOrder) {
    EXPECT_EQ(joinFileName("Show", "Jo", false), "Show - Jo");
    EXPECT_EQ(joinFileName("Show", "Jo", true), "Jo - Show");
}

}  // namespace
}  // namespace snv
