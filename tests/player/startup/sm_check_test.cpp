// The break order poll of the main window: which files arm a break, and
// which stay on disk for a later poll.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/playout/breaks.h"
#include "player/startup/dj_main.h"
#include "shared/break_order.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

class SmCheckTest : public testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        state().Run_Mode = 0;
    }

    static QString orderFile() { return MapPath(BreakOrderPath()); }
    static bool orderOnDisk() { return QFile::exists(orderFile()); }

    // A restart break 12:30 to 12:45 today, block party with 3 songs.
    BreakOrder sampleOrder() const {
        BreakOrder o;
        o.Sm_Restart = true;
        o.Sm_NewDb = QStringLiteral("d:\\music\\new.mdb");
        o.Sm_BrkStart = TimeSerial(12, 30, 0);
        o.Sm_BrkEnd = TimeSerial(12, 45, 0);
        o.Sm_BrkDate = DatePart(clock.now());
        o.Sm_BlkPty = true;
        o.Sm_BlkSongs = 3;
        o.Sm_Fade = true;
        return o;
    }

    // The order's values as SM_Check leaves them in the state.
    static BreakOrder heldOrder() {
        const Snv1State& st = state();
        BreakOrder o;
        o.Sm_Boot = st.Sm_Boot;
        o.Sm_Restart = st.Sm_Restart;
        o.Sm_NewDb = st.Sm_NewDb;
        o.Sm_BrkStart = st.Sm_BrkStart;
        o.Sm_BrkEnd = st.Sm_BrkEnd;
        o.Sm_BrkDate = st.Sm_BrkDate;
        o.Sm_BlkPty = st.Sm_BlkPty;
        o.Sm_BlkSongs = st.Sm_BlkSongs;
        o.Sm_CD = st.Sm_CD;
        o.Sm_Fade = st.Sm_Fade;
        o.Sm_SelEnd = st.Sm_SelEnd;
        o.Sm_SetEnd = st.Sm_SetEnd;
        return o;
    }

    static void expectNotArmed() {
        const Snv1State& st = state();
        EXPECT_EQ(st.Sm_Loaded, 0);
        EXPECT_EQ(st.Brk_Phase, 0);
        EXPECT_EQ(st.Sm_BrkStart, 0.0);
        EXPECT_EQ(st.Sm_BrkEndAt, 0.0);
    }
};

TEST_F(SmCheckTest, ACompleteOrderArmsTheBreakAndIsDeleted) {
    const BreakOrder order = sampleOrder();
    ASSERT_TRUE(WriteBreakOrder(order));
    DJMain::instance().SM_Check();

    const Snv1State& st = state();
    EXPECT_EQ(st.Sm_Loaded, 1);
    EXPECT_EQ(st.Brk_Phase, 1);
    EXPECT_EQ(heldOrder(), order);
    EXPECT_DOUBLE_EQ(st.Sm_BrkStartAt, DatePart(clock.now()) + TimeSerial(12, 30, 0));
    EXPECT_DOUBLE_EQ(st.Sm_BrkEndAt, DatePart(clock.now()) + TimeSerial(12, 45, 0));
    EXPECT_FALSE(orderOnDisk());
    // The block party values wait for the break's start; requests are not held yet.
    EXPECT_FALSE(st.TwoFor_On);
    EXPECT_EQ(st.Blk_Songs, 2);
    EXPECT_EQ(st.Req_Hold, 0);
}

TEST_F(SmCheckTest, OrdersWrittenByTheSharedWriterAreHeldAsWritten) {
    struct Case {
        const char* name;
        bool boot, restart, useEnd, blk, cd, fade, selEnd, setEnd;
        int songs;
        double start, end, date;
        // The full moments, relative to today.
        double startAt, endAt;
    };
    const double today = DatePart(clock.now());  // 15 June 2024, clock at 12:00
    const Case cases[] = {
        {"all off", false, false, false, false, false, false, false, false, 2, TimeSerial(12, 10, 0),
         TimeSerial(12, 20, 0), today, TimeSerial(12, 10, 0), TimeSerial(12, 20, 0)},
        {"all on", true, true, true, true, true, true, true, true, 9, TimeSerial(12, 30, 0), TimeSerial(13, 0, 0),
         today + 2, TimeSerial(12, 30, 0), 2 + TimeSerial(13, 0, 0)},
        {"over midnight", false, false, false, false, true, false, false, true, 4, TimeSerial(23, 0, 0),
         TimeSerial(1, 0, 0), today, TimeSerial(23, 0, 0), 1 + TimeSerial(1, 0, 0)},
        {"ends 23:59:59", false, true, false, true, false, false, true, false, 2, TimeSerial(22, 0, 0),
         TimeSerial(23, 59, 59), today, TimeSerial(22, 0, 0), TimeSerial(23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BreakOrder o;
        o.Sm_Boot = c.boot;
        o.Sm_Restart = c.restart;
        o.UseEndDate = c.useEnd;
        o.Sm_BlkPty = c.blk;
        o.Sm_CD = c.cd;
        o.Sm_Fade = c.fade;
        o.Sm_SelEnd = c.selEnd;
        o.Sm_SetEnd = c.setEnd;
        o.Sm_BlkSongs = c.songs;
        o.Sm_BrkStart = c.start;
        o.Sm_BrkEnd = c.end;
        o.Sm_BrkDate = c.date;
        ASSERT_TRUE(WriteBreakOrder(o));
        ReleaseHeldBreak();  // the one before
        DJMain::instance().SM_Check();
        EXPECT_EQ(state().Sm_Loaded, 1);
        // The use-end-date switch is not held: the full moments carry its meaning.
        BreakOrder expected = o;
        expected.UseEndDate = false;
        EXPECT_EQ(heldOrder(), expected);
        EXPECT_DOUBLE_EQ(DateToLinear(state().Sm_BrkStartAt), DateToLinear(today) + c.startAt);
        EXPECT_DOUBLE_EQ(DateToLinear(state().Sm_BrkEndAt), DateToLinear(today) + c.endAt);
        EXPECT_FALSE(orderOnDisk());
    }
}

TEST_F(SmCheckTest, AnIncompleteOrInvalidFileArmsNothingAndStaysOnDisk) {
    const QStringList lines = BreakOrderLines(sampleOrder());
    const auto bytesOf = [](const QStringList& l) { return (l.join(QStringLiteral("\r\n"))).toUtf8(); };
    QStringList badTime = lines;
    badTime[10] = QStringLiteral("[soon]");
    QStringList badSwitch = lines;
    badSwitch[19] = QStringLiteral("Yes");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty, just created", QByteArray()},
        {"cut within line 11", bytesOf(lines.mid(0, 10)) + "\r\n[12:4"},
        {"line 24 without its line end", bytesOf(lines.mid(0, 24))},
        {"end time not a time", bytesOf(badTime)},
        {"fade switch neither True nor False", bytesOf(badSwitch)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("djsm.ini"), c.bytes);
        DJMain::instance().SM_Check();
        expectNotArmed();
        EXPECT_EQ(fileBytes(QStringLiteral("djsm.ini")), c.bytes);
    }
}

TEST_F(SmCheckTest, AFileCaughtMidWriteIsTakenWhenComplete) {
    const QByteArray whole =
        (BreakOrderLines(sampleOrder()).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    writeFile(QStringLiteral("djsm.ini"), whole.left(whole.indexOf("[Break End]")));
    DJMain::instance().SM_Check();
    expectNotArmed();
    ASSERT_TRUE(orderOnDisk());

    // The writer finishes before the next poll.
    writeFile(QStringLiteral("djsm.ini"), whole);
    DJMain::instance().SM_Check();
    EXPECT_EQ(state().Sm_Loaded, 1);
    EXPECT_EQ(state().Sm_BrkEnd, TimeSerial(12, 45, 0));
    EXPECT_FALSE(orderOnDisk());
}

TEST_F(SmCheckTest, RemoteUseNeverReadsNorDeletesAnOrder) {
    state().Run_Mode = 1;
    ASSERT_TRUE(WriteBreakOrder(sampleOrder()));
    const QByteArray before = fileBytes(QStringLiteral("djsm.ini"));
    DJMain::instance().SM_Check();
    expectNotArmed();
    EXPECT_EQ(fileBytes(QStringLiteral("djsm.ini")), before);
}

TEST_F(SmCheckTest, ANewerOrderWaitsUntilTheHeldOneIsReleased) {
    ASSERT_TRUE(WriteBreakOrder(sampleOrder()));
    DJMain::instance().SM_Check();
    ASSERT_EQ(state().Sm_Loaded, 1);

    BreakOrder next = sampleOrder();
    next.Sm_BrkStart = TimeSerial(14, 0, 0);
    next.Sm_BrkEnd = TimeSerial(14, 5, 0);
    ASSERT_TRUE(WriteBreakOrder(next));
    // Over, but not yet released: the phase is 3 and the order still held.
    state().Brk_Phase = 3;
    DJMain::instance().SM_Check();
    EXPECT_EQ(state().Sm_BrkStart, TimeSerial(12, 30, 0));
    EXPECT_EQ(state().Brk_Phase, 3);
    EXPECT_TRUE(orderOnDisk());

    // Released (Resume): the waiting order is taken at the next poll.
    ReleaseHeldBreak();
    state().Brk_Phase = 0;
    DJMain::instance().SM_Check();
    EXPECT_EQ(state().Sm_BrkStart, TimeSerial(14, 0, 0));
    EXPECT_EQ(state().Brk_Phase, 1);
    EXPECT_FALSE(orderOnDisk());
}

// An order whose break has reached its end would break and resume at once:
// it arms nothing, is deleted and logged.
TEST_F(SmCheckTest, AnOrderWhoseEndHasComeIsDroppedWithALogLine) {
    const double today = DatePart(clock.now());  // clock at 12:00
    const struct {
        const char* name;
        double start, end, date;
        bool dropped;
    } cases[] = {
        {"ended an hour ago", TimeSerial(10, 30, 0), TimeSerial(11, 0, 0), today, true},
        {"ending now", TimeSerial(11, 0, 0), TimeSerial(12, 0, 0), today, true},
        {"written yesterday, 23:00 to 01:00", TimeSerial(23, 0, 0), TimeSerial(1, 0, 0), today - 1, true},
        {"a second left", TimeSerial(11, 0, 0), TimeSerial(12, 0, 1), today, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state().Sm_Loaded = 0;
        state().Brk_Phase = 0;
        BreakOrder o = sampleOrder();
        o.Sm_BrkStart = c.start;
        o.Sm_BrkEnd = c.end;
        o.Sm_BrkDate = c.date;
        ASSERT_TRUE(WriteBreakOrder(o));
        SkipLog log;
        DJMain::instance().SM_Check();
        EXPECT_EQ(state().Sm_Loaded, c.dropped ? 0 : 1);
        EXPECT_EQ(state().Brk_Phase, c.dropped ? 0 : 1);
        EXPECT_FALSE(orderOnDisk());
        EXPECT_EQ(log.entries().filter("came after its end; it is dropped").size(), c.dropped ? 1 : 0)
            << log.entries().join('\n').toStdString();
    }
}

// The break taken is kept in the held-break file until it is released. A
// start finds it there (the program ended inside it): held again while its
// end has not come, said in the log, the order of the next waiting behind
// it; one whose end has come is let go, logged, and the next order taken.
TEST_F(SmCheckTest, TheBreakHeldWhenTheProgramEndedIsHeldAgainAtItsNextStart) {
    const QString held = MapPath(HeldBreakPath());
    const BreakOrder news = sampleOrder();  // 12:30 to 12:45
    ASSERT_TRUE(WriteBreakOrder(news));
    DJMain::instance().SM_Check();
    EXPECT_EQ(ParseBreakOrder(FileBytes(held)), news);

    // The program ends (killed) at 12:35, in the break; the next order is
    // written meanwhile; the program starts again.
    BreakOrder ads = news;
    ads.Sm_BrkStart = TimeSerial(12, 45, 0);
    ads.Sm_BrkEnd = TimeSerial(13, 0, 0);
    ASSERT_TRUE(WriteBreakOrder(ads));
    clock.set(DatePart(clock.now()) + TimeSerial(12, 35, 0));
    resetState();
    state().Run_Mode = 0;
    SkipLog log;
    DJMain::instance().SM_Check();
    EXPECT_EQ(state().Sm_Loaded, 1);
    EXPECT_EQ(state().Brk_Phase, 1);
    EXPECT_EQ(heldOrder(), news);
    EXPECT_EQ(log.entries().filter("was held when the program ended; it holds again").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_TRUE(orderOnDisk()) << "the next waits behind it";

    // Released at its end: the file goes, and the next order is taken (and held).
    ReleaseHeldBreak();
    EXPECT_FALSE(QFile::exists(held));
    DJMain::instance().SM_Check();
    EXPECT_EQ(heldOrder(), ads);
    EXPECT_EQ(ParseBreakOrder(FileBytes(held)), ads);

    // Ended again, started after that break's end: nothing held, the file gone.
    clock.set(DatePart(clock.now()) + TimeSerial(13, 0, 0));
    resetState();
    state().Run_Mode = 0;
    log.clear();
    DJMain::instance().SM_Check();
    expectNotArmed();
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_EQ(log.entries().filter("held when the program ended is over").size(), 1)
        << log.entries().join('\n').toStdString();
}

// Every take, and every order dropped because its end had come, leaves a
// record for the station manager (the order, the outcome, the moment on the
// program's clock), which stays after the break is released.
TEST_F(SmCheckTest, EveryTakeAndEveryDropIsRecordedAndTheRecordOutlivesTheBreak) {
    const double today = DatePart(clock.now());  // clock at 12:00
    const struct {
        const char* name;
        double start, end;
        bool dropped;
    } cases[] = {
        {"taken ahead of its start", TimeSerial(12, 30, 0), TimeSerial(12, 45, 0), false},
        {"taken inside its break", TimeSerial(11, 59, 0), TimeSerial(12, 0, 5), false},
        {"dropped: its end has come", TimeSerial(11, 0, 0), TimeSerial(11, 30, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseHeldBreak();
        state().Brk_Phase = 0;
        clock.set(today + TimeSerial(12, 0, 0) + 0.4 / kDaySeconds);
        BreakOrder o = sampleOrder();
        o.Sm_BrkStart = c.start;
        o.Sm_BrkEnd = c.end;
        ASSERT_TRUE(WriteBreakOrder(o));
        DJMain::instance().SM_Check();
        EXPECT_FALSE(orderOnDisk());
        ReleaseHeldBreak();
        EXPECT_EQ(ReadBreakTake(), (BreakTake{o, c.dropped, today + TimeSerial(12, 0, 0)}));
    }
}

TEST_F(SmCheckTest, NoFileChangesNothing) {
    DJMain::instance().SM_Check();
    expectNotArmed();
}

}  // namespace
}  // namespace snv
