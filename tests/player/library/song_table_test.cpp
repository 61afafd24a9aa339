/*
 * Checks the lookups that give meaning to a song row: column ordinal to column name, long title to
 * row kind, source text to role, role to chart column, and weekday number to column. Each test
 * walks a table of inputs and expected answers. The song:: ordinals tie the lookups together,
 * since the chart and weekday lookups return ordinals that songColumnName turns into text. Where
 * no column applies they return -1, for which songColumnName gives an empty name.
 */
#include "player/library/song_table.h"

#include <gtest/gtest.h>

#include "player/library/schema.h"

namespace snv {
namespace {

// Names are sampled along the table, while the number of columns is compared in full with
// song::Count. A column added to or dropped from only one side therefore breaks the count even if
// no sampled name moves.
TEST(SongTable, OrdinalsNameTheTablesColumns) {
    const struct {
        int ordinal;
        const char* name;
    } named[] = {{song::RecID, "RecID"},
                 {song::LongTitle, "Long title"},
                 {song::Reserved10, "Reserved 10"},
                 {song::ValidTuesday, "Valid Tuesday"},
                 {song::ValidSaturday, "Valid Saturday"},
                 {song::Reserved32, "Reserved 32"},
                 {song::Reserved36, "Reserved 36"},
                 {song::Source, "Source"},
                 {song::Reserved53, "Reserved 53"},
                 {song::RequestWeek2, "Request Week2"},
                 {song::RequestWeek3, "Request Week3"},
                 {song::RequestWeek4, "Request Week4"}};
    for (const auto& n : named) EXPECT_EQ(songColumnName(n.ordinal).toStdString(), n.name);
    EXPECT_EQ(static_cast<int>(songTableDef().columns.size()), song::Count);
    EXPECT_TRUE(songColumnName(-1).isEmpty());
    // Count is one past the last ordinal, so it is the first value with no name.
    EXPECT_TRUE(songColumnName(song::Count).isEmpty());
}

// Titles are matched by case-sensitive beginnings: "DJPL" makes a header, "DJP" and "djplRand" do
// not. A drive path needs a letter, a colon and a slash of either kind, or a leading forward
// slash; "d:" and a network path give None.
TEST(SongTable, RowKindsFromTheLongTitle) {
    using K = SongRowKind;
    const struct {
        const char* name;
        Value longTitle;
        K kind;
        // True only when "Rand" directly follows "DJPL": "DJPLRandom" counts, while "DJPL Rand" is
        // a header that is not random.
        bool random;
    } cases[] = {
        {"null", Value(), K::None, false},
        {"empty", Value(""), K::None, false},
        {"automatic playlist", Value("DJPL"), K::PlaylistHeader, false},
        {"random by the button", Value("DJPLRand"), K::PlaylistHeader, true},
        {"random by hand", Value("DJPLRandom"), K::PlaylistHeader, true},
        {"Rand elsewhere", Value("DJPL Rand"), K::PlaylistHeader, false},
        {"lower-case header", Value("djplRand"), K::None, false},
        {"DJP alone", Value("DJP"), K::None, false},
        {"CD track", Value("CD Media - Greatest Hits"), K::CdRow, false},
        {"lower-case cd", Value("cd media - x"), K::None, false},
        {"internet item", Value("http://radio.example.net/live.mp3"), K::InternetItem, false},
        {"upper-case address", Value("HTTP://radio.example.net/a.mp3"), K::None, false},
        {"drive path", Value("d:\\music\\a.mp3"), K::DrivePath, false},
        {"drive path, capital", Value("C:\\ktrvsnv\\a.wav"), K::DrivePath, false},
        {"drive path, forward slash", Value("e:/a.mp3"), K::DrivePath, false},
        {"native path", Value("/srv/music/a.mp3"), K::DrivePath, false},
        {"letter and colon only", Value("d:"), K::None, false},
        {"relative name", Value("a.mp3"), K::None, false},
        {"network path", Value("\\\\host\\share\\a.mp3"), K::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(songRowKind(c.longTitle), c.kind);
        // The single-kind predicates must agree with songRowKind on every row, None included.
        EXPECT_EQ(isPlaylistHeader(c.longTitle), c.kind == K::PlaylistHeader);
        EXPECT_EQ(isCdRow(c.longTitle), c.kind == K::CdRow);
        EXPECT_EQ(isRandomPlaylist(c.longTitle), c.random);
    }
}

// Role texts match exactly, case included. Null and empty mean Normal, but a single blank is
// already Other.
TEST(SongTable, RolesFromSourceAndTheChartColumnOfEachIntro) {
    using R = SongRole;
    const struct {
        const char* name;
        Value source;
        R role;
        int chartColumn;
    } cases[] = {
        {"null", Value(), R::Normal, -1},
        {"empty", Value(""), R::Normal, -1},
        {"timed promo", Value("Timed Promo"), R::TimedPromo, -1},
        {"snippet", Value("Snipit"), R::Snipit, -1},
        {"top 40 intro", Value("Top40"), R::Top40, song::T40},
        {"hot AC intro", Value("TopAC"), R::TopAC, song::C40},
        {"dance intro", Value("TopDance"), R::TopDance, song::D40},
        {"request chart intro", Value("TopRequest"), R::TopRequest, song::AM40},
        {"other case", Value("timed promo"), R::Other, -1},
        {"blank", Value(" "), R::Other, -1},
        {"unknown role", Value("Jingle"), R::Other, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(songRole(c.source), c.role);
        EXPECT_EQ(introChartColumn(c.role), c.chartColumn);
        // Other stands for many texts, " " and "Jingle" among them, so the source cannot be
        // rebuilt from it; Normal likewise covers both null and empty.
        if (c.role != R::Normal && c.role != R::Other) {
            EXPECT_EQ(songRoleText(c.role), c.source.toText());
        }
    }
    EXPECT_TRUE(songRoleText(R::Normal).isEmpty());
    // Writing this text back would lose the role: "Jingle" reads as Other, whose empty text reads
    // as Normal.
    EXPECT_TRUE(songRoleText(R::Other).isEmpty());
}

TEST(SongTable, WeekdaysSundayFirstMapToTheirColumns) {
    // Indexed by day number, 1 for Sunday to 7 for Saturday; entries 0 and 8 are the first values
    // outside that range.
    const int expected[] = {-1,
                            song::ValidSunday,
                            song::ValidMonday,
                            song::ValidTuesday,
                            song::ValidWednesday,
                            song::ValidThursday,
                            song::ValidFriday,
                            song::ValidSaturday,
                            -1};
    for (int day = 0; day <= 8; ++day) EXPECT_EQ(weekdayColumn(day), expected[day]) << day;
    // Going on to the column's name ties the day to the table definition, which comparing ordinals
    // alone does not.
    EXPECT_EQ(songColumnName(weekdayColumn(1)), "Valid Sunday");
    EXPECT_EQ(songColumnName(weekdayColumn(7)), "Valid Saturday");
}

}  // namespace
}  // namespace snv
