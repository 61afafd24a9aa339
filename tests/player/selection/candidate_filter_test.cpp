// Rules of the candidate filter: request rule, normal rules (schedule flag,
// gaps, weekday, time windows), file type and special records, CD rows.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "player/selection/candidate_filter.h"
#include "tests/support/song_fixtures.h"

#include <functional>
#include <ostream>

namespace snv::selection {
namespace {

// The cases rely on this being a Wednesday at 10:00: a queue of 13:30 gives 23:30, and unticking
// Wednesday refuses the song.
const double kNow = fixtures::baseNow();

// Gives a time as a fraction of a day, so it can be added to or subtracted from a date: kNow -
// hm(2, 0) is two hours earlier.
double hm(int h, int m) { return TimeSerial(h, m, 0); }

SongRow playableSong() { return fixtures::playableSong(kNow); }

// Builds a state in which nothing but the song itself should cause a refusal: an empty queue
// ending now, and a special count of 0 under a limit of 1. The stages used here are 0 for timed
// promos, 1 for requests, 3 for the normal rules and 10 for CDs.
Snv1State stateFor(int stage, int slot = 8) {
    Snv1State s;
    s.Qry_Mode = stage;
    s.Ply_Ld = slot;
    s.Snip_Max = 1;
    s.Snip_Cnt = 0;
    s.Q_Len = 0;
    s.Q_End = kNow;
    s.Sched_Time = kNow;
    s.Sel_Found = 0;
    return s;
}

// Returns the last edit for the column, so a later edit wins over an earlier one, or null if the
// column was not written. The pointer leads into out.edits and is valid only as long as the
// outcome lives.
const Value* editOf(const FilterOutcome& out, int ordinal) {
    const Value* found = nullptr;
    for (const auto& e : out.edits)
        if (e.ordinal == ordinal) found = &e.value;
    return found;
}

// ---- request stage ----

struct RequestCase {
    const char* name;
    std::function<void(SongRow&, Snv1State&)> setup;
    bool taken;
    // Differs from taken in one case only: with the playlist editor active, the request is counted
    // but neither taken nor reduced.
    bool counted;  // reached the request panel count
    int newSel;    // -1: Sel not written
    int reqCnt;    // Req_Cnt afterwards (starts at 7)
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestRule : public ::testing::TestWithParam<RequestCase> {};

// The defaults are one request made two hours ago. The case's setup runs after them and can
// override them, and the filter sees the result. Filter_It reports through two channels, the
// changed state and the returned outcome, and both are checked.
TEST_P(RequestRule, Case) {
    const RequestCase& c = GetParam();
    SongRow r = playableSong();
    r[song::Sel] = Value(1);
    r[song::AccessDate] = Value::date(kNow - hm(2, 0));
    Snv1State s = stateFor(1);
    s.Req_Cnt = 7;
    c.setup(r, s);
    const FilterOutcome out = Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, c.taken ? 1 : 0);
    EXPECT_EQ(out.countRequest, c.counted);
    const Value* sel = editOf(out, song::Sel);
    // A missing edit and an edit that writes 0 mean different things: a refused song must not have
    // its request count touched at all.
    if (c.newSel < 0) {
        EXPECT_EQ(sel, nullptr);
    } else {
        ASSERT_NE(sel, nullptr);
        EXPECT_EQ(sel->toInt(), c.newSel);
    }
    EXPECT_EQ(s.Req_Cnt, c.reqCnt);
    // Taken or not, the request stage must still be in force for the next candidate.
    EXPECT_EQ(s.Qry_Mode, 1);
}

// The gap is inclusive here: a song last played exactly one hour ago is taken, whereas the normal
// rules refuse it. An access date 29 minutes old still holds the request back, and one 31 minutes
// old does not. A normal take lowers Sel by one, so 3 becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestRule,
    ::testing::Values(
        RequestCase{"PlayedTenMinutesAgoWithOneHourGap",
                    [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value::date(kNow - hm(0, 10)); }, false, false,
                    -1, 7},
        RequestCase{"GapExactlyElapsedIsTaken",
                    [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value::date(kNow - hm(1, 0)); }, true, true, 0,
                    7},
        RequestCase{"AccessDate29MinutesOldWaits",
                    [](SongRow& r, Snv1State&) { r[song::AccessDate] = Value::date(kNow - hm(0, 29)); }, false, false,
                    -1, 7},
        RequestCase{"AccessDate31MinutesOldIsTaken",
                    [](SongRow& r, Snv1State&) { r[song::AccessDate] = Value::date(kNow - hm(0, 31)); }, true, true, 0,
                    7},
        RequestCase{"ThreeRequestsLoseOne", [](SongRow& r, Snv1State&) { r[song::Sel] = Value(3); }, true, true, 2, 7},
        RequestCase{"HotRequestDoesNotWait",
                    [](SongRow& r, Snv1State&) {
                        // A value of 50 is cleared to 0 in one go, not lowered to 49, and sets
                        // Req_Cnt to 1. The access date of one minute ago would hold back an
                        // ordinary request. The queued playlist song with 1003 ends the same way.
                        r[song::Sel] = Value(50);
                        r[song::AccessDate] = Value::date(kNow - hm(0, 1));
                    },
                    true, true, 0, 1},
        RequestCase{"QueuedPlaylistSong", [](SongRow& r, Snv1State&) { r[song::Sel] = Value(1003); }, true, true, 0, 1},
        RequestCase{"PlayedSixTimesTodayLosesAll",
                    [](SongRow& r, Snv1State&) {
                        r[song::Sel] = Value(4);
                        // Six plays today drop all four requests at once, where an ordinary take
                        // would leave three.
                        r[song::HowManyToday] = Value(6);
                    },
                    true, true, 0, 7},
        RequestCase{"EmptyHowManyTodayLosesOne",
                    [](SongRow& r, Snv1State&) {
                        r[song::Sel] = Value(4);
                        // An empty count does not reach that limit, so the usual single step
                        // applies and 4 becomes 3.
                        r[song::HowManyToday] = Value();
                    },
                    true, true, 3, 7},
        RequestCase{"EmptySelIsRefused", [](SongRow& r, Snv1State&) { r[song::Sel] = Value(); }, false, false, -1, 7},
        RequestCase{"EmptyAccessDateDoesNotHold",
                    [](SongRow& r, Snv1State&) {
                        r[song::Sel] = Value(2);
                        // With no access date there is nothing to wait for, so the request is
                        // taken and 2 becomes 1.
                        r[song::AccessDate] = Value();
                    },
                    true, true, 1, 7},
        RequestCase{"EmptyLastPlayedDoesNotRefuse", [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value(); }, true,
                    true, 0, 7},
        RequestCase{"PlaylistEditorActiveCountsButKeeps", [](SongRow&, Snv1State& s) { s.Pl_Mode = 1; }, false, true,
                    -1, 7},
        RequestCase{"NormalRulesDoNotApply",
                    [](SongRow& r, Snv1State& s) {
                        // Breaks several normal rules at once: the schedule flag, the weekday,
                        // both time windows and the daily limit. The request must still be taken,
                        // because none of these apply at this stage.
                        r[song::ScheduleSelect] = Value(0);
                        r[song::ValidWednesday] = Value(false);
                        r[song::ValidStartTime] = Value::date(hm(1, 0));
                        r[song::ValidEndTime] = Value::date(hm(2, 0));
                        r[song::ValidStartTime2] = Value::date(hm(1, 0));
                        r[song::ValidEndTime2] = Value::date(hm(2, 0));
                        r[song::MaxPlayDay] = Value(1);
                        r[song::HowManyToday] = Value(3);
                        s.Sched_Time = kNow;
                    },
                    true, true, 0, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestRuleMark, TakenRequestCarriesItsOwnChartMark) {
    // The mark a previous candidate left must not make a request charted.
    SongRow r = playableSong();
    r[song::Sel] = Value(1);
    Snv1State s = stateFor(1);
    // Hot_Dbl starts at 1, as if left by an earlier candidate. The song has no chart position set
    // here, so the filter has to write 0 rather than leave the old mark.
    s.TwoX_On = 1;
    s.Hot_Dbl = 1;
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 1);
    EXPECT_EQ(s.Hot_Dbl, 0);

    // The same request with a chart position, on a fresh state: now the mark must go from unset to
    // 1, provided TwoX_On is set.
    r[song::C40] = Value(4);
    s = stateFor(1);
    s.TwoX_On = 1;
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Hot_Dbl, 1);
}

TEST(RequestRuleStage, LeftOverPromoMarkDoesNotTurnRequestsIntoPromos) {
    // A timed promo judged earlier left TP_Now at 1; a request that is not
    // taken keeps the request stage.
    SongRow r = playableSong();
    r[song::Sel] = Value(2);
    Snv1State s = stateFor(1);
    s.TP_Now = 1;
    // A nonzero Pl_Mode is what keeps this request from being taken, which leads the filter down
    // the path where a stale TP_Now could change the stage.
    s.Pl_Mode = 10;
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_EQ(s.Qry_Mode, 1);
}

// ---- normal rules ----

struct NormalCase {
    const char* name;
    std::function<void(SongRow&, Snv1State&)> setup;
    bool taken;
};
void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class NormalRules : public ::testing::TestWithParam<NormalCase> {};

// Starts from a song that passes all the rules and changes one condition, so a refusal can be
// traced to that condition. The stage must still be 3 afterwards.
TEST_P(NormalRules, Case) {
    const NormalCase& c = GetParam();
    SongRow r = playableSong();
    Snv1State s = stateFor(3);
    c.setup(r, s);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, c.taken ? 1 : 0);
    EXPECT_EQ(s.Qry_Mode, 3);
}

// Sets both windows together because one open window is enough to let a song through. A case that
// tests one window has to close the other.
void windows(SongRow& r, double s1, double e1, double s2, double e2) {
    r[song::ValidStartTime] = Value::date(s1);
    r[song::ValidEndTime] = Value::date(e1);
    r[song::ValidStartTime2] = Value::date(s2);
    r[song::ValidEndTime2] = Value::date(e2);
}

// Both windows closed at 10:00 except where a case opens one.
const double kClosedS = hm(1, 0), kClosedE = hm(2, 0);

// The gap is strict at this stage: exactly one hour is refused, and one second more is accepted.
// Window bounds are strict as well, so 10:00 fails both 06:00 to 10:00 and 10:00 to 12:00. A
// window whose start equals its end is open all day.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalRules,
    ::testing::Values(
        NormalCase{"PlayableSong", [](SongRow&, Snv1State&) {}, true},
        NormalCase{"ScheduleSelectZero", [](SongRow& r, Snv1State&) { r[song::ScheduleSelect] = Value(0); }, false},
        NormalCase{"ScheduleSelectEmpty", [](SongRow& r, Snv1State&) { r[song::ScheduleSelect] = Value(); }, true},
        NormalCase{"GapExactlyElapsed", [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value::date(kNow - hm(1, 0)); }, false},
        NormalCase{"GapOneSecondMore",
                   [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value::date(kNow - hm(1, 0) - TimeSerial(0, 0, 1)); }, true},
        NormalCase{"EmptyLastPlayed", [](SongRow& r, Snv1State&) { r[song::LastPlayed] = Value(); }, false},
        NormalCase{"EmptyMinimumGap", [](SongRow& r, Snv1State&) { r[song::MinTimeBetweenPlays] = Value(); }, false},
        NormalCase{"WednesdayUnticked", [](SongRow& r, Snv1State&) { r[song::ValidWednesday] = Value(false); }, false},
        NormalCase{"WednesdayEmpty", [](SongRow& r, Snv1State&) { r[song::ValidWednesday] = Value(); }, true},
        NormalCase{"SundayAtSchedTime",
                   [](SongRow& r, Snv1State& s) {
                       // The weekday comes from Sched_Time, not from the current time: now is
                       // Wednesday, but the song is due on Sunday 16 June, so the Sunday tick
                       // decides.
                       s.Sched_Time = DateSerial(2024, 6, 16) + hm(9, 0);
                       r[song::ValidSunday] = Value(false);
                   },
                   false},
        NormalCase{"SchedTimeAlreadyThursday",
                   [](SongRow& r, Snv1State& s) {
                       // Five minutes past midnight is already Thursday, although now is still
                       // Wednesday.
                       s.Sched_Time = DateSerial(2024, 6, 13) + hm(0, 5);
                       r[song::ValidThursday] = Value(false);
                   },
                   false},
        NormalCase{"SaturdayUntickedOnWednesday", [](SongRow& r, Snv1State&) { r[song::ValidSaturday] = Value(false); }, true},
        NormalCase{"SecondWindowAlwaysOpen", [](SongRow& r, Snv1State&) { windows(r, hm(6, 0), hm(9, 0), 0, 0); }, true},
        NormalCase{"InsideFirstWindow", [](SongRow& r, Snv1State&) { windows(r, hm(6, 0), hm(11, 0), kClosedS, kClosedE); }, true},
        NormalCase{"AtWindowEnd", [](SongRow& r, Snv1State&) { windows(r, hm(6, 0), hm(10, 0), kClosedS, kClosedE); }, false},
        NormalCase{"AtWindowStart", [](SongRow& r, Snv1State&) { windows(r, hm(10, 0), hm(12, 0), kClosedS, kClosedE); }, false},
        NormalCase{"InsideSecondWindow", [](SongRow& r, Snv1State&) { windows(r, kClosedS, kClosedE, hm(9, 0), hm(11, 0)); }, true},
        NormalCase{"StartEqualsEnd", [](SongRow& r, Snv1State&) { windows(r, hm(10, 0), hm(10, 0), kClosedS, kClosedE); }, true},
        NormalCase{"OverMidnightLateEvening",
                   [](SongRow& r, Snv1State& s) {
                       // A start later than the end means the window runs over midnight: the time
                       // must be after 22:00 or before 02:00. With the queue added, 10:00 + 13:30
                       // = 23:30 meets the first condition.
                       windows(r, hm(22, 0), hm(2, 0), kClosedS, kClosedE);
                       s.Q_Len = hm(13, 30);  // T = 23:30
                   },
                   true},
        NormalCase{"OverMidnightEarlyMorning",
                   [](SongRow& r, Snv1State& s) {
                       windows(r, hm(22, 0), hm(2, 0), kClosedS, kClosedE);
                       // 10:00 + 15:00 = 25:00, which wraps to 01:00 and falls before the 02:00
                       // end.
                       s.Q_Len = hm(15, 0);  // T = 01:00
                   },
                   true},
        NormalCase{"OverMidnightAtStart",
                   [](SongRow& r, Snv1State& s) {
                       windows(r, hm(22, 0), hm(2, 0), kClosedS, kClosedE);
                       // Lands exactly on the start, which is outside here just as it is for a
                       // window within one day.
                       s.Q_Len = hm(12, 0);  // T = 22:00
                   },
                   false},
        NormalCase{"OverMidnightAtNoon", [](SongRow& r, Snv1State&) { windows(r, hm(22, 0), hm(2, 0), kClosedS, kClosedE); }, false},
        NormalCase{"QueueWrapsPastMidnight",
                   [](SongRow& r, Snv1State& s) {
                       windows(r, 0, hm(0, 30), kClosedS, kClosedE);
                       // 10:00 + 14:10 = 24:10. Without the wrap to 00:10 the time would lie past
                       // the 00:30 end and the song would be refused.
                       s.Q_Len = hm(14, 10);  // T = 00:10
                   },
                   true},
        NormalCase{"EmptyWindowBoundsNeverOpen",
                   [](SongRow& r, Snv1State&) {
                       // Empty bounds must not be read as 0, since a window from 0 to 0 counts as
                       // always open.
                       for (int o : {song::ValidStartTime, song::ValidEndTime, song::ValidStartTime2, song::ValidEndTime2}) r[o] = Value();
                   },
                   false},
        NormalCase{"OneEmptyBoundOtherWindowOpen",
                   [](SongRow& r, Snv1State&) {
                       windows(r, 0, 0, hm(9, 0), hm(11, 0));
                       // Emptying the end closes the first window, which 0 to 0 had left open. The
                       // song still plays through the second, so an empty bound affects only its
                       // own window.
                       r[song::ValidEndTime] = Value();
                   },
                   true},
        NormalCase{"SpecialLimitReached",
                   [](SongRow& r, Snv1State& s) {
                       r[song::Source] = Value("Snipit");
                       // The limit is reached when the count equals it: 3 of 3 refuses a special
                       // record, and 2 of 3 still lets one through.
                       s.Snip_Max = 3;
                       s.Snip_Cnt = 3;
                   },
                   false},
        NormalCase{"EmptySourceIsNormal",
                   [](SongRow& r, Snv1State& s) {
                       r[song::Source] = Value("");
                       s.Snip_Max = 3;
                       s.Snip_Cnt = 3;
                   },
                   true},
        NormalCase{"SpecialBelowLimit",
                   [](SongRow& r, Snv1State& s) {
                       r[song::Source] = Value("Snipit");
                       s.Snip_Max = 3;
                       s.Snip_Cnt = 2;
                   },
                   true},
        NormalCase{"CdRowOutsideCdStage", [](SongRow& r, Snv1State&) { r[song::LongTitle] = Value("CD Media - Disc"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalRulesAtMidnight, QueueTimeIsAddedToTheTimeOfDay) {
    // At 23:50 with 20 minutes queued the windows are judged at 00:10.
    const double lateNow = DateSerial(2024, 6, 12) + hm(23, 50);
    SongRow r = playableSong();
    // Played a full day earlier, so the one-hour gap is met and only the windows decide.
    r[song::LastPlayed] = Value::date(lateNow - 1);
    windows(r, hm(0, 5), hm(0, 15), kClosedS, kClosedE);
    Snv1State s = stateFor(3);
    s.Q_Len = hm(0, 20);
    Filter_It(r, s, lateNow);
    EXPECT_EQ(s.Sel_Found, 1);

    // This window contains the current 23:50 but not 00:10, so a filter that ignored the queue
    // would wrongly take the song.
    windows(r, hm(23, 45), hm(23, 59), kClosedS, kClosedE);
    s = stateFor(3);
    s.Q_Len = hm(0, 20);
    Filter_It(r, s, lateNow);
    EXPECT_EQ(s.Sel_Found, 0);
}

// ---- timed promos ----

TEST(TimedPromo, GapAtQueueEndAndStageRestored) {
    SongRow r = playableSong();
    r[song::Source] = Value("Timed Promo");
    r[song::MinTimeBetweenPlays] = Value::date(hm(2, 0));
    r[song::LastPlayed] = Value::date(kNow - hm(3, 0));
    r[song::ScheduleSelect] = Value(0);  // not a reason to refuse a promo

    Snv1State s = stateFor(0);
    // The queue ends 3.5 hours after the last play, and 3 hours have passed by now. Both exceed
    // the two-hour gap.
    s.Q_End = kNow + hm(0, 30);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 1);
    EXPECT_EQ(s.Qry_Mode, 0);
    EXPECT_EQ(s.TP_Now, 1);

    // The queue ends less than two hours after its last play: not taken.
    s = stateFor(0);
    // Only 1.5 hours lie between the last play and the queue end, so the promo is refused even
    // though three hours have passed by now.
    s.Q_End = kNow - hm(1, 30);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_EQ(s.Qry_Mode, 0);

    // An empty last play never refuses at the queue end, but fails the gap now.
    r[song::LastPlayed] = Value();
    s = stateFor(0);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_EQ(s.Qry_Mode, 0);
}

// TP_Now is still 1 from an earlier promo. A candidate of the normal stage must reset it, or it
// would go on being treated as a promo.
TEST(TimedPromo, RotationCandidateClearsThePromoMark) {
    SongRow r = playableSong();
    Snv1State s = stateFor(3);
    s.TP_Now = 1;
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.TP_Now, 0);
    EXPECT_EQ(s.Qry_Mode, 3);
}

// ---- same file type within a set ----

struct FileTypeCase {
    const char* name;
    int slot;
    int mfilter;
    const char* path;
    int stage;
    bool taken;
    const char* lastExtAfter;
};
void PrintTo(const FileTypeCase& c, std::ostream* os) { *os << c.name; }

class FileType : public ::testing::TestWithParam<FileTypeCase> {};

// The type recorded so far is mp3 in all cases. A candidate either has to match it or replaces it,
// depending on its slot, so Last_Ext is checked along with the result.
TEST_P(FileType, Case) {
    const FileTypeCase& c = GetParam();
    SongRow r = playableSong();
    r[song::LongTitle] = Value(c.path);
    Snv1State s = stateFor(c.stage, c.slot);
    s.MFilter_On = c.mfilter;
    s.Last_Ext = QStringLiteral("mp3");
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, c.taken ? 1 : 0);
    EXPECT_EQ(s.Last_Ext, QString::fromUtf8(c.lastExtAfter));
}

// Slots 1 and 7 begin a set: they accept another type and record it, even with the filter off.
// Slot 8 compares instead, so a wav after an mp3 is refused while the filter is on. The comparison
// is case-sensitive. CD rows and playlist headers skip it and leave Last_Ext alone, even in slot
// 7.
INSTANTIATE_TEST_SUITE_P(Cases, FileType,
                         ::testing::Values(FileTypeCase{"OtherTypeInSet", 8, 1, "C:\\m\\a.wav", 3, false, "mp3"},
                                           FileTypeCase{"SameTypeInSet", 8, 1, "C:\\m\\a.mp3", 3, true, "mp3"},
                                           FileTypeCase{"CapitalsAreAnotherType", 8, 1, "C:\\m\\a.MP3", 3, false,
                                                        "mp3"},
                                           FileTypeCase{"FirstSlotSetsType", 7, 1, "C:\\m\\a.wav", 3, true, "wav"},
                                           FileTypeCase{"FilterOffStillRecords", 1, 0, "C:\\m\\a.wav", 3, true, "wav"},
                                           FileTypeCase{"FilterOffOtherSlot", 8, 0, "C:\\m\\a.wav", 3, true, "mp3"},
                                           FileTypeCase{"CdRowNotTested", 7, 1, "CD Media - Disc", 10, true, "mp3"},
                                           FileTypeCase{"PlaylistHeaderNotTested", 8, 1, "DJPLRandom", 3, true, "mp3"},
                                           FileTypeCase{"RequestStageToo", 8, 1, "C:\\m\\a.wav", 1, false, "mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- CD stage ----

TEST(CdStage, CdTrackJudgedByNormalRulesAndStageRestored) {
    SongRow r = playableSong();
    r[song::LongTitle] = Value("CD Media - Disc");
    // Together with TwoX_On, a chart position would mark an ordinary song as charted. A CD track
    // must come out with Hot_Dbl at 0 all the same.
    r[song::C40] = Value(3);
    Snv1State s = stateFor(10, 15);
    s.TwoX_On = 1;
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 1);
    // The track is judged by the normal rules, but the stage must read 10 again on return. The two
    // refusals below check the same on their own paths.
    EXPECT_EQ(s.Qry_Mode, 10);
    EXPECT_EQ(s.CD_Qry, 1);
    EXPECT_EQ(s.Hot_Dbl, 0);  // CD tracks are never charted

    r[song::ScheduleSelect] = Value(0);
    s = stateFor(10, 15);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_EQ(s.Qry_Mode, 10);

    // The schedule flag is set again first, so that the weekday is the only reason left for this
    // refusal.
    r[song::ScheduleSelect] = Value(1);
    r[song::ValidWednesday] = Value(false);
    s = stateFor(10, 15);
    Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_EQ(s.Qry_Mode, 10);
}

TEST(CdStage, CdRowRefusedInRequestStage) {
    SongRow r = playableSong();
    r[song::LongTitle] = Value("CD Media - Disc");
    // Open requests would normally make this song a candidate, so the refusal comes from its being
    // a CD row.
    r[song::Sel] = Value(5);
    Snv1State s = stateFor(1);
    const FilterOutcome out = Filter_It(r, s, kNow);
    EXPECT_EQ(s.Sel_Found, 0);
    EXPECT_FALSE(out.countRequest);
    // The row is refused before it is counted or edited, so its five requests stay as they are.
    EXPECT_TRUE(out.edits.empty());
}

}  // namespace
}  // namespace snv::selection
