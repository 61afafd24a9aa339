// The station manager's main window: load, tabs, close rules and the main tick.
#include "station/manager/frm_station_mgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/end.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/scheduler.h"
#include "shared/break_order.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/ftp_account.h"
#include "station/manager/main.h"
#include "station/manager/main_tick.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

using station::EncRep;
using station::frmStationMgr;
using station::state;

const char* const kPleaseWait = "PLEASE WAIT - Update in progress";
const char* const kEmergency = "Hey, I was still waiting to update the WEB!";
const char* const kCommas = "Commas and Quotes are not allowed -- ";

class StationWindowTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        state().Stn_Id = "FM53749";
    }
    // The settings row as a plain SQLite client would put it in.
    void settingsRow(bool webOn, const char* autoBroadcast, const char* hostPath) {
        Database db = stationDb();
        ASSERT_TRUE(
            db.executeNative("INSERT INTO \"Transfer\" (\"Name\", \"Power\", \"StartProgName\", \"HostPath\") "
                             "VALUES ('ftp.example', ?1, ?2, ?3)",
                             {Value(webOn), Value(autoBroadcast), Value(hostPath)}));
    }
    // The window loaded; the record it shows has a stop option, so that the
    // editor's refresh asks nothing of these tests.
    frmStationMgr& load() {
        frmStationMgr& w = frmStationMgr::instance();
        w.chkFields(15).setValue(1);
        return w;
    }
    bool barShown(frmStationMgr& w) {
        return w.cmdAdd.Visible() && w.cmdDelete.Visible() && w.cmdRefresh.Visible() && w.cmdUpdate.Visible() &&
               w.txtFields(2).Visible() && w.datPrimaryRS.Visible() && !w.Label13.Visible();
    }
    bool barHidden(frmStationMgr& w) {
        return !w.cmdAdd.Visible() && !w.cmdDelete.Visible() && !w.cmdRefresh.Visible() && !w.cmdUpdate.Visible() &&
               !w.txtFields(2).Visible() && !w.datPrimaryRS.Visible() && w.Label13.Visible();
    }
};

TEST_F(StationWindowTest, LoadOnEmptyTablesAddsOneRecordEach) {
    SkipLog log;
    frmStationMgr& w = load();
    const station::SnvstState& st = state();
    EXPECT_EQ(w.Caption(), "Station Manager / Orbalink Scheduler Sonvare Music System ");
    EXPECT_EQ(w.Timer2.Tag(), "15");
    EXPECT_EQ(st.Songs_Left, 1);
    EXPECT_EQ(st.Web_Tick, 1);
    EXPECT_EQ(st.Sch_Tick, 37);  // the first scan on the third tick
    EXPECT_EQ(st.Brk_Date, 45458);
    EXPECT_DOUBLE_EQ(st.Brk_End, 0.5);

    Database db = stationDb();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Schedule\"")->toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT \"Name\" FROM \"Schedule\"")->toText(), "Schedule 0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Transfer\"")->toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT \"Name\" FROM \"Transfer\"")->toText(), "none");
    EXPECT_TRUE(db.scalar("SELECT \"HostPath\" FROM \"Transfer\"")->isNull());  // the row stays as it is
    EXPECT_EQ(w.txtFields(2).Text(), "Schedule 0");

    // No install folder in the row: the install folder stands in, with a log line.
    EXPECT_EQ(st.Host_Path, "c:\\ktrvsnv\\");
    EXPECT_EQ(w.Label6.Caption(), "c:\\ktrvsnv\\");
    EXPECT_EQ(log.entries().filter("install folder").size(), 1);
    EXPECT_EQ(w.Label14.Caption(), "FM53749");
    EXPECT_EQ(w.Label20.Caption(), "FM53749");
    EXPECT_TRUE(st.Full_Upd);  // never published
    EXPECT_EQ(st.Web_On, 0);
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabBreakSched);
    EXPECT_TRUE(barShown(w));
    EXPECT_EQ(st.Auto_Bc, 0);  // an empty choice is no automatic broadcast
    EXPECT_FALSE(w.Label19.Visible());
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Interval(), 900);
    EXPECT_FALSE(w.Timer2.Enabled());
    EXPECT_FALSE(w.Timer3.Enabled());
}

TEST_F(StationWindowTest, TheStoredSwitchChoosesTheOpeningTab) {
    struct Case {
        bool webOn;
        int tab;
    };
    for (const Case c : {Case{true, frmStationMgr::kTabFtpSetup}, Case{false, frmStationMgr::kTabBreakSched}}) {
        SCOPED_TRACE(c.webOn);
        station::resetState();  // as the start procedure leaves it
        Database db = stationDb();
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Transfer\""));
        settingsRow(c.webOn, "0", "c:\\ktrvsnv\\");
        frmStationMgr& w = load();
        EXPECT_EQ(state().Web_On, c.webOn ? 1 : 0);
        EXPECT_EQ(w.SSTab1.Tab(), c.tab);
        EXPECT_TRUE(c.webOn ? barHidden(w) : barShown(w));
        resetAllForms();
    }
}

TEST_F(StationWindowTest, EveryTabChangeShowsOrHidesTheBar) {
    settingsRow(false, "0", "c:\\ktrvsnv\\");
    frmStationMgr& w = load();
    for (int tab : {4, 1, 2, 0, 3}) {
        w.SSTab1.setTab(tab);
        EXPECT_TRUE(tab > 1 ? barHidden(w) : barShown(w)) << tab;
    }
}

TEST_F(StationWindowTest, AnAutomaticBroadcastChoiceIsNotedWithItsLabel) {
    settingsRow(false, "2", "c:\\ktrvsnv\\");
    writeFile("station/fload274.txt", "Complete\r\n");
    SkipLog log;
    frmStationMgr& w = load();
    EXPECT_EQ(state().Auto_Bc, 1);
    EXPECT_TRUE(w.Label19.Visible());
    EXPECT_EQ(w.Label19.Caption(), "AutoStart In Progress... Please Stand By");
    EXPECT_FALSE(state().Full_Upd);  // published before
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(StationWindowTest, AMissingDatabaseStopsTheLoadAtTheScheduleStepWithALogLine) {
    ASSERT_TRUE(RemoveDatabaseFile(home.filePath("snvmgr.mdb")));
    SkipLog log;
    ScriptedDialogs boxes;  // no box
    station::Main();
    ASSERT_TRUE(frmStationMgr::isLoaded());
    frmStationMgr& w = frmStationMgr::instance();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(state().Brk_Date, 45458);        // set before the failing step
    EXPECT_TRUE(state().Host_Path.isEmpty());  // never reached
    ASSERT_FALSE(log.entries().filter("snvmgr.mdb").isEmpty());
    EXPECT_FALSE(exists("snvmgr.mdb"));
    // The scan fails quietly and the ticks go on.
    log.clear();
    {
        station::ScopedMainTickHooks hooks({.Web_Check = {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = [] {
                                                Fail("the schedules cannot be read");
                                            }});
        for (int i = 0; i < 43; ++i) w.Timer1.fire();
    }
    EXPECT_EQ(log.entries().size(), 2);  // the scans of the 3rd and the 43rd tick
    EXPECT_EQ(state().Sch_Tick, 0);
    EXPECT_TRUE(boxes.shown().empty());
}

// --- closing ---

TEST_F(StationWindowTest, ClosingWhileBroadcastingBringsTheBroadcasterForward) {
    load();
    struct Case {
        bool encoderShown;
        double Enc_On;
    };
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        if (c.encoderShown) EncRep::instance().setVisible(true);
        state().Enc_On = c.Enc_On;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "You must close the Stop Broadcasting and close the encoder window first");
        frmStationMgr::instance().cmdClose_Click();
        EXPECT_TRUE(frmStationMgr::isLoaded());
        EXPECT_TRUE(EncRep::instance().Visible());
        EXPECT_FALSE(state().Close_Req);
        EXPECT_EQ(end.calls, 0);
        Forms::unload<EncRep>();
    }
}

TEST_F(StationWindowTest, ClosingWhilePublishingAsksAndDefers) {
    struct Case {
        const char* what;
        bool onAir;
        double Pl_Step;
        std::vector<MsgBoxResult> answers;
        bool ended;
    };
    const Case cases[] = {
        {"on the air, OK", true, 0, {vbOK}, false},
        {"publishing, Cancel then OK", false, 2, {vbCancel, vbOK}, false},
        {"Cancel twice", true, 1, {vbCancel, vbCancel}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmStationMgr& w = load();
        w.Label21.setVisible(c.onAir);
        state().Pl_Step = c.Pl_Step;
        state().Close_Req = false;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(c.answers[0], kPleaseWait);
        if (c.answers.size() > 1) boxes.answerMsgBox(c.answers[1], kEmergency);
        w.cmdClose_Click();
        EXPECT_EQ(end.calls, c.ended ? 1 : 0);
        EXPECT_TRUE(frmStationMgr::isLoaded());
        EXPECT_TRUE(state().Close_Req);
        EXPECT_EQ(w.Label19.Caption(), "STAND BY -- PROGRAM CLOSE IN PROCESS");
        if (!c.ended) {
            EXPECT_EQ(w.WindowState(), vbMinimized);
        }
        for (const auto& box : boxes.shown()) EXPECT_EQ(box.style, vbOKCancel);
        resetAllForms();
        end.calls = 0;
    }
}

TEST_F(StationWindowTest, ClosingOtherwiseEndsTheProgram) {
    ScriptedDialogs boxes;  // no box
    load().cmdClose_Click();
    EXPECT_EQ(end.calls, 1);
}

TEST_F(StationWindowTest, ExitEndsAtOnceEvenWhileBroadcasting) {
    frmStationMgr& w = load();
    state().Enc_On = 1;
    w.Label21.setVisible(true);
    ScriptedDialogs boxes;  // no box
    w.Exit.Click();
    EXPECT_EQ(end.calls, 1);
    EXPECT_TRUE(frmStationMgr::isLoaded());
}

TEST_F(StationWindowTest, TheDeferredCloseWaitsForTheQuestionsAndTheLabel) {
    frmStationMgr& w = load();
    w.Label21.setVisible(true);
    int ticksUnderBox = 0;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, kPleaseWait).whileOpen([&](const ScriptedDialogs::Box&) {
        // The label goes while the question is open: the tick must still not close.
        w.Label21.setVisible(false);
        w.Timer1.fire();
        ++ticksUnderBox;
    });
    w.cmdClose_Click();
    EXPECT_EQ(ticksUnderBox, 1);
    EXPECT_EQ(end.calls, 0);
    ASSERT_TRUE(frmStationMgr::isLoaded());
    EXPECT_TRUE(state().Close_Req);

    // The next tick closes: the unload handler decides again and ends the program.
    boxes.whileOpen({});
    w.Timer1.fire();
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(frmStationMgr::isLoaded());
}

TEST_F(StationWindowTest, TheDeferredCloseWaitsWhileThePlayerFilesArePublished) {
    frmStationMgr& w = load();
    state().Close_Req = true;
    state().Pl_Step = 2;
    ScriptedDialogs boxes;  // no box while it waits
    station::ScopedMainTickHooks quiet({.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}});
    for (int i = 0; i < 5; ++i) w.Timer1.fire();
    EXPECT_TRUE(frmStationMgr::isLoaded());
    state().Pl_Step = 0;
    w.Timer1.fire();
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(frmStationMgr::isLoaded());
}

TEST_F(StationWindowTest, ADeferredCloseThatFindsABroadcastLogsOnceInsteadOfAsking) {
    frmStationMgr& w = load();
    state().Close_Req = true;
    state().Enc_On = 1;  // the automatic broadcast started meanwhile
    SkipLog log;
    ScriptedDialogs boxes;  // no box from the tick
    for (int i = 0; i < 3; ++i) w.Timer1.fire();
    EXPECT_TRUE(frmStationMgr::isLoaded());
    EXPECT_TRUE(EncRep::instance().Visible());
    EXPECT_EQ(log.entries().filter("encoder window").size(), 1);
    EXPECT_EQ(state().Sch_Tick, 0);  // the ticks went on: the first scan came on the third
    EXPECT_EQ(end.calls, 0);
}

// --- the status page header ---

// The operator types the header key by key: no box comes while the keys come
// (a box would take those that follow) and every key lands in the box. The
// check says its box once for what was typed, when the operator leaves the
// box; left again untouched, or holding a header set by code, it says
// nothing. Typed and not left, the check comes before the settings row is
// written at the close, and no box outlives the window.
TEST_F(StationWindowTest, ACommaInTheHeaderIsSaidOnceWhenTheBoxIsLeftAndTakesNoKeys) {
    settingsRow(false, "0", "c:\\ktrvsnv\\");
    frmStationMgr& w = load();
    w.SSTab1.setTab(frmStationMgr::kTabWebSchedule);
    QApplication::setActiveWindow(w.widget());
    const auto focusOn = [](TextBox& box) {
        box.SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), box.widget());
    };
    ScriptedDialogs boxes;
    focusOn(w.Text5);
    testing::typeKeys(w.Text5, "Hits, and more");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w.Text5.Text(), "Hits, and more");

    boxes.answerMsgBox(vbOK, QString(kCommas) + "Hits, and more");
    focusOn(w.Text4);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(state().Chk_Bad, 1);
    EXPECT_EQ(w.Text5.Text(), "Hits, and more");

    // Left again untouched; a header set by code (a settings read) left: nothing.
    focusOn(w.Text5);
    focusOn(w.Text4);
    w.Text5.setText("A, \"B\"");
    focusOn(w.Text5);
    focusOn(w.Text4);
    EXPECT_EQ(boxes.shown().size(), 1u);

    // Typed and closed by the close box without leaving: once, before the row is written.
    focusOn(w.Text5);
    testing::typeKeys(w.Text5, "!");
    boxes.answerMsgBox(vbOK, QString(kCommas) + "A, \"B\"!");
    w.widget()->close();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(stationDb().scalar("SELECT \"Type1\" FROM \"Transfer\"")->toText(), "A, \"B\"!");
    for (const QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && qobject_cast<const QMessageBox*>(top)) << top->windowTitle().toStdString();
}

// --- the edits standing at the way out ---

class StandingEditsTest : public StationWindowTest {
protected:
    void SetUp() override {
        StationWindowTest::SetUp();
        settingsRow(false, "0", "c:\\ktrvsnv\\");
    }
    // The window on the screen on its last tab, and what is stored only when
    // it is left or saved typed into each of its editors: the break editor's
    // name, the web settings' server path, account B's host and the first
    // station information field, each ending in `mark`.
    frmStationMgr& typeEdits(const QString& mark) {
        frmStationMgr& w = load();
        w.Show();
        w.SSTab1.setTab(frmStationMgr::kTabWebSchedule);
        testing::typeOver(w.txtFields(1), "Evening " + mark);
        testing::typeOver(w.Text4, "/radio" + mark + "/");
        testing::typeOver(w.Text1, "ftp" + mark + ".example");
        testing::typeOver(w.TxStInf(0), "Welcome " + mark);
        return w;
    }
    // Which of those are stored, in that order, joined by commas.
    std::string stored(const QString& mark) {
        QStringList out;
        Database db = stationDb();
        if (db.scalar("SELECT COUNT(*) FROM Schedule WHERE Name = ?1", {Value("Evening " + mark)})->toInt() == 1)
            out << "break editor";
        if (db.scalar("SELECT \"EndClipName\" FROM \"Transfer\"")->toText() == "/radio" + mark + "/")
            out << "web settings";
        if (station::ReadFtpAccount().HostB == "ftp" + mark + ".example") out << "account";
        if (fileBytes("station/wbinfo.txt").startsWith(("Welcome " + mark + "\r\n").toUtf8())) out << "station info";
        return out.join(", ").toStdString();
    }
    const std::string all = "break editor, web settings, account, station info";
};

// File > Exit, the window's close box and its Close button store what is
// typed in every editor of the window before the program ends, the log
// saying how it closed.
TEST_F(StandingEditsTest, EveryWayOutOfTheWindowStoresItsEditorsEditsFirst) {
    const struct {
        const char* way;
        const char* mark;
        std::function<void(frmStationMgr&)> run;
        const char* logged;
    } ways[] = {
        {"File > Exit", "exit", [](frmStationMgr& w) { w.Exit.action()->trigger(); },
         "End: File > Exit: the program closes"},
        {"the close box", "box", [](frmStationMgr& w) { w.widget()->close(); },
         "End: the station manager's window closed: the program closes"},
        {"Close", "close", [](frmStationMgr& w) { static_cast<QPushButton*>(w.cmdClose.widget())->click(); },
         "End: the station manager's window closed: the program closes"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        TestProgramEnd ended;
        const QString mark = QString::fromLatin1(way.mark);
        frmStationMgr& w = typeEdits(mark);
        ScriptedDialogs none;
        SkipLog log;
        way.run(w);
        EXPECT_TRUE(none.shown().empty());
        EXPECT_EQ(ended.calls, 1);
        EXPECT_EQ(stored(mark), all);
        EXPECT_EQ(log.entries().filter(QString::fromLatin1(way.logged)).size(), 1)
            << log.entries().join("\n").toStdString();
        resetAllForms();
    }
}

// An end time the break editor cannot store, with the operator at the
// program: one "Not Saved" box, nothing of the record stored, the program
// stays with the editor in front as typed; corrected, the way out stores it
// and ends the program.
TEST_F(StandingEditsTest, ARecordTheBreakEditorCannotStoreKeepsTheProgramWithTheEditorInFront) {
    const struct {
        const char* way;
        const char* mark;
        std::function<void(frmStationMgr&)> run;
    } ways[] = {
        {"File > Exit", "exit", [](frmStationMgr& w) { w.Exit.action()->trigger(); }},
        {"the close box", "box", [](frmStationMgr& w) { w.widget()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        TestProgramEnd ended;
        const QString mark = QString::fromLatin1(way.mark);
        frmStationMgr& w = typeEdits(mark);
        w.Combo5.setText("half past two");
        {
            // While the box is up: the tab it names in front, and closing
            // again adds nothing.
            int tabUnderTheBox = -1;
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbOK, "ETime: 'half past two' is not a time (h:mm:ss AM)")
                .whileOpen([&w, &tabUnderTheBox](const auto&) {
                    tabUnderTheBox = w.SSTab1.Tab();
                    w.Exit.action()->trigger();
                    w.widget()->close();
                });
            way.run(w);
            boxes.verifyDone();
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].title, "Not Saved");
            EXPECT_EQ(tabUnderTheBox, frmStationMgr::kTabBreakSched);
        }
        EXPECT_EQ(ended.calls, 0);
        ASSERT_TRUE(frmStationMgr::isLoaded());
        EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabBreakSched);
        EXPECT_EQ(w.txtFields(1).Text(), "Evening " + mark);
        EXPECT_EQ(w.Combo5.Text(), "half past two");
        EXPECT_EQ(stored(mark).find("break editor"), std::string::npos);

        w.Combo5.setText("2:30 PM");
        ScriptedDialogs none;
        way.run(w);
        EXPECT_TRUE(none.shown().empty());
        EXPECT_EQ(ended.calls, 1);
        EXPECT_EQ(stored(mark), all);
        resetAllForms();
    }
}

// With nobody at the program (the close a termination signal runs, the main
// tick's deferred close): everything else is stored, the record the break
// editor cannot store is logged by editor and field, no box, and the
// program ends.
TEST_F(StandingEditsTest, WithNobodyAtTheProgramWhatCanBeStoredIsAndTheRestIsLogged) {
    station::closeProgramOnTerminationSignals();
    station::ScopedMainTickHooks quiet({.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}});
    const struct {
        const char* way;
        const char* mark;
        std::function<void(frmStationMgr&)> run;
    } ways[] = {
        {"a signal's close", "signal", [](frmStationMgr&) { exitUnattended(QStringLiteral("a test's end")); }},
        {"the deferred close", "tick",
         [](frmStationMgr& w) {
             state().Close_Req = true;
             w.Timer1.fire();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        TestProgramEnd ended;
        const QString mark = QString::fromLatin1(way.mark);
        frmStationMgr& w = typeEdits(mark);
        w.Combo5.setText("half past two");
        SkipLog log;
        ScriptedDialogs none;
        way.run(w);
        EXPECT_TRUE(none.shown().empty());
        EXPECT_EQ(ended.calls, 1);
        EXPECT_EQ(stored(mark), "web settings, account, station info");
        EXPECT_EQ(log.entries()
                      .filter("Exit: the edit standing in the break schedule editor was not stored: ETime: 'half "
                              "past two'")
                      .size(),
                  1)
            << log.entries().join("\n").toStdString();
        resetAllForms();
        state().Close_Req = false;
    }
}

// --- the main tick ---

class MainTickTest : public StationWindowTest {
protected:
    void SetUp() override {
        StationWindowTest::SetUp();
        settingsRow(false, "0", "c:\\ktrvsnv\\");
        window = &load();
    }
    station::MainTickHooks recording() {
        return {.Web_Check = [this] { calls << QString("web %1").arg(tick); },
                .Brk_EndCheck = [this] { calls << QString("break %1").arg(tick); },
                .Edit_Refresh = [this] { ++refreshes; },
                .Sch_Scan = [this] { calls << QString("scan %1").arg(tick); }};
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ++tick;
            window->Timer1.fire();
        }
    }
    frmStationMgr* window = nullptr;
    QStringList calls;
    int refreshes = 0;
    int tick = 0;
};

TEST_F(MainTickTest, TheWebCycleRunsOnTheFirstTickThenEveryThirtiethAndTheScanOnTheThirdThenEveryFortieth) {
    station::ScopedMainTickHooks hooks(recording());
    ticks(90);
    EXPECT_EQ(calls, QStringList({"web 1", "scan 3", "web 31", "scan 43", "web 61", "scan 83"}));
    EXPECT_EQ(refreshes, 90);
}

TEST_F(MainTickTest, TheCountersHoldWhileTimer1IsOff) {
    station::ScopedMainTickHooks hooks(recording());
    VirtualScheduler scheduler(clock);
    scheduler.runFor(900 * 20);
    EXPECT_EQ(state().Sch_Tick, 17);   // scanned on the third tick
    window->Timer1.setEnabled(false);  // a web update runs
    scheduler.runFor(900 * 100);
    EXPECT_EQ(state().Sch_Tick, 17);
    EXPECT_EQ(state().Web_Tick, 11);
    window->Timer1.setEnabled(true);
    scheduler.runFor(900 * 22 + 10);
    EXPECT_EQ(state().Sch_Tick, 39);
    scheduler.runFor(900);
    EXPECT_EQ(state().Sch_Tick, 0);
    EXPECT_EQ(calls.filter("scan").size(), 2);
}

TEST_F(MainTickTest, DuePlayerFilesRunTheWebCycleOnEveryTickAndOnlyOnce) {
    station::ScopedMainTickHooks hooks(recording());
    state().Pl_Step = 1;  // the cycle leaves it at 1 (the transfer control was busy)
    ticks(3);
    EXPECT_EQ(calls, QStringList({"web 1", "web 2", "web 3", "scan 3"}));
    EXPECT_EQ(state().Web_Tick, 30);
    state().Pl_Step = 0;
    ticks(30);
    EXPECT_EQ(calls.last(), "web 33");
}

TEST_F(MainTickTest, ATickDoesTheBreakEndCheckOnlyWhileABreakIsPending) {
    station::ScopedMainTickHooks hooks(recording());
    ticks(1);
    state().Brk_State = 1;
    ticks(2);
    EXPECT_EQ(calls, QStringList({"web 1", "break 2", "break 3", "scan 3"}));
}

// The order written last is looked for on every tick: once snv1 has taken
// it (the file gone), the scan comes on that tick, not at the 40th; so it
// does when its break's end comes with it still waiting.
TEST_F(MainTickTest, TheScanComesAtOnceWhenTheOrderWrittenLastIsTakenOrItsEndHasCome) {
    station::ScopedMainTickHooks hooks(recording());
    ticks(5);
    station::SnvstState& st = state();
    st.Brk_Name = "news";
    st.Brk_Until = clock.now() + 60.0 / kDaySeconds;
    st.Brk_Seen = clock.now();
    ASSERT_TRUE(WriteBreakOrder(BreakOrder{}, MapPath(BreakOrderPath())));
    ticks(4);
    ASSERT_TRUE(RemoveBreakOrder(MapPath(BreakOrderPath())));
    ticks(3);
    EXPECT_EQ(calls, QStringList({"web 1", "scan 3", "scan 10"}));
    EXPECT_DOUBLE_EQ(st.Brk_Taken, clock.now());

    // Waiting still at its end: the scan on the tick that finds it so.
    calls.clear();
    st.Brk_Taken = 0;
    st.Brk_Seen = clock.now();
    st.Brk_Until = clock.now() + 1.0 / kDaySeconds;
    ASSERT_TRUE(WriteBreakOrder(BreakOrder{}, MapPath(BreakOrderPath())));
    ticks(1);
    clock.advanceMs(1000);
    ticks(1);
    EXPECT_EQ(calls, QStringList({"scan 14"}));
}

TEST_F(MainTickTest, ATickFiredWhileAnEarlierTickHoldsABoxDoesNothing) {
    ScriptedDialogs boxes;
    int cycles = 0;
    station::ScopedMainTickHooks hooks({.Web_Check =
                                            [&] {
                                                ++cycles;
                                                MsgBox("Connect to the web servers now?", vbYesNo);
                                            },
                                        .Brk_EndCheck = {},
                                        .Edit_Refresh = {},
                                        .Sch_Scan = {}});
    boxes.answerMsgBox(vbYes).whileOpen([&](const ScriptedDialogs::Box&) {
        for (int i = 0; i < 5; ++i) window->Timer1.fire();
    });
    window->Timer1.fire();
    EXPECT_EQ(cycles, 1);
    EXPECT_EQ(state().Sch_Tick, 38);
    EXPECT_EQ(state().Web_Tick, 30);
    boxes.whileOpen({});
    window->Timer1.fire();  // the next tick runs again
    EXPECT_EQ(state().Sch_Tick, 39);
}

TEST_F(MainTickTest, AFailingStatementBeforeTheScanIsSkippedAndAFailingScanEndsTheTick) {
    SkipLog log;
    QStringList order;
    station::ScopedMainTickHooks hooks({.Web_Check = [&] { Fail("no connection"); },
                                        .Brk_EndCheck = {},
                                        .Edit_Refresh = [&] { order << "refresh"; },
                                        .Sch_Scan = [&] { Fail("damaged"); }});
    ticks(43);
    EXPECT_EQ(order.size(), 43);         // the failing web cycle did not stop the refresh
    EXPECT_EQ(log.entries().size(), 4);  // web cycle at 1 and 31, the scans at 3 and 43
    EXPECT_EQ(state().Sch_Tick, 0);
}

}  // namespace
}  // namespace snv
