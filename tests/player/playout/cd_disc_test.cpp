/*
 * Checks the helpers that turn a CD drive's text replies into times, counts and flags, derive a
 * disc's key, and convert track times for storage and display. Literal values go straight in and
 * results are compared. No drive, clock or shared state is involved, so the tests run in any
 * order.
 */
#include <gtest/gtest.h>

#include "player/playout/cd_disc.h"

namespace snv {

TEST(CdDisc, ReadsTheDrivesTimeReplies) {
    const auto len = parseCdMsf("04:35:12");
    // Stops the test here on a failed parse, before the result is dereferenced.
    ASSERT_TRUE(len);
    EXPECT_EQ(len->minutes, 4);
    EXPECT_EQ(len->seconds, 35);
    EXPECT_EQ(len->frames, 12);
    // Minutes of three digits read whole.
    EXPECT_EQ(parseCdMsf("105:02:03")->minutes, 105);
    const auto pos = parseCdTmsf("03:02:15:40");
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->track, 3);
    EXPECT_EQ(pos->minutes, 2);
    EXPECT_EQ(pos->seconds, 15);
    EXPECT_EQ(pos->frames, 40);

    for (const char* bad : {"", "04:35", "04:35:12:00", "ab:cd:ef", "04::12", "-4:35:12", "The device is not ready."})
        EXPECT_FALSE(parseCdMsf(bad)) << bad;
    for (const char* bad : {"", "03:02:15", "true", "03:02:15:4x"}) EXPECT_FALSE(parseCdTmsf(bad)) << bad;

    EXPECT_EQ(parseCdCount("12"), 12);
    EXPECT_EQ(parseCdCount("4"), 4);
    // 65000 does not fit a signed 16-bit integer, so a narrower count type would fail here.
    EXPECT_EQ(parseCdCount("65000"), 65000);
    EXPECT_FALSE(parseCdCount("false"));
    EXPECT_EQ(parseCdFlag("true"), true);
    EXPECT_EQ(parseCdFlag("FALSE"), false);
    EXPECT_FALSE(parseCdFlag("01:00:00:00"));
}

TEST(CdDisc, DiscIdentifierAndKeyFromTheTableOfContents) {
    // 12 tracks, 45:30:10 in all, track 1 03:25:40.
    const long long id = cdDiscId({45, 30, 10}, 12, {3, 25, 40});
    // (45 + 30 + 10) x 12 + (3 + 25 + 40) = 1020 + 68.
    EXPECT_EQ(id, 1088);
    EXPECT_EQ(cdDiscKey(id), "CD1088");
    EXPECT_EQ(cdDriveText(1), " 1");
    EXPECT_EQ(cdDriveText(12), " 12");
}

TEST(CdDisc, StoredLengthKeepsTracksOfAnHourOrMore) {
    struct Row {
        CdMsf length;
        int seconds;  // the stored duration in whole seconds
    };
    const Row rows[] = {
        {{4, 35, 12}, 4 * 60 + 35},        {{0, 59, 74}, 59}, {{59, 59, 0}, 59 * 60 + 59}, {{60, 0, 0}, 3600},
        {{65, 12, 3}, 3600 + 5 * 60 + 12},
    };
    // Stored lengths are fractions of a day, hence the 86400; frames are dropped, so 0:59:74 stays
    // 59 s.
    for (const Row& r : rows) EXPECT_NEAR(cdStoredLength(r.length) * 86400.0, r.seconds, 1e-6) << r.seconds;
}

TEST(CdDisc, TimeLeftDisplayAndPictures) {
    // Whole seconds only: 275 - 266 = 9, the 12 frames ignored.
    EXPECT_EQ(cdTimeLeft({4, 35, 12}, 4, 26), 9);
    EXPECT_EQ(cdTimeLeft({4, 35, 12}, 4, 25), 10);
    EXPECT_EQ(cdTimeLeft({65, 12, 3}, 65, 0), 12);
    EXPECT_EQ(cdTimeDisplay(3, 2, 15), "[03] 02:15");
    EXPECT_EQ(cdTimeDisplay(12, 61, 5), "[12] 61:05");
    // Picture 0 appears only on multiples of ten; the other seconds cycle through 1, 2, 3.
    const int expected[] = {0, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    for (int s = 0; s < 60; ++s) EXPECT_EQ(cdPictureFor(s), expected[s % 10]) << s;
}

}  // namespace snv
