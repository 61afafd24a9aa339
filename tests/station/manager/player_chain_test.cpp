// The player files and station record chain on the simulated transfer
// control: the four steps and their success texts, a failed send sent
// again, the waiting and busy texts, and the failures of the builders.

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "station/broadcast/enc_rep.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;

const char* const kStationError =
    "Station Status Error! press the broadcast button - change your WEB PLAYER info - press the (U) button";

class PlayerChainTest : public testing::SimWebTest {
protected:
    void SetUp() override {
        SimWebTest::SetUp();
        settingsRow();
        writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                       "http://home.example/", "No", "http://outside.example/"}));
        writeFile(QStringLiteral("snvstat.txt"), statusList());
        loggedIn();
    }
    // The chain's step as the web cycle runs it, then the transfer to its end.
    void step(frmStationMgr& w) {
        station::SnvstState& st = state();
        if (st.Pl_Step == 1) w.playerChain().Make_Asx();
        if (st.Pl_Step == 2) w.playerChain().Make_Station();
        if (st.Pl_Step == 3) w.playerChain().Make_Mu();
        if (st.Pl_Step == 4) w.playerChain().Make_Ra();
        scheduler.runFor(1000);
    }
};

TEST_F(PlayerChainTest, TheFourStepsSendOverAccountBAndShowTheirTextsWhenSent) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Pl_Step = 1;
    w.playerChain().Make_Asx();
    // Sent, not yet complete: the step moved on, no success text yet.
    EXPECT_EQ(st.Pl_Step, 2);
    EXPECT_EQ(w.WPlyrLabel.Caption(), "");
    EXPECT_EQ(st.Ftp_Acct, 1);
    // The next step waits for the control.
    w.playerChain().Make_Station();
    EXPECT_EQ(w.Label10.Caption(), "Cannot Make Station file, Inet Still Executing");
    EXPECT_EQ(st.Pl_Step, 2);
    scheduler.runFor(1000);
    EXPECT_EQ(w.WPlyrLabel.Caption(), "Last Update: 6/15/2024 12:00:00 PM");
    for (int i = 0; i < 3; ++i) step(w);
    EXPECT_EQ(st.Pl_Step, 0);
    EXPECT_EQ(requests(), QStringList({"b send FM53749/snvmain.asx", "b send ../sgraph/FM53749.snv",
                                       "b send FM53749/snvmain.m3u", "b send FM53749/snvmain.ram"}));
    EXPECT_EQ(sim->requests[1].localPath, home.filePath("FM53749.snv"));
    EXPECT_EQ(st.Rmt_Dir, "FM53749/");
    EXPECT_EQ(st.Ftp_Acct, 1);
    EXPECT_EQ(st.Req_Mode, 1);
    EXPECT_TRUE(w.Label18.Caption().startsWith("Last Update: 6/15/2024"));
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last RAM File Update: 6/15/2024"));
    EXPECT_TRUE(w.Timer1.Enabled());
    // The files as the builders make them (plain record lines).
    EXPECT_EQ(testing::itemsOf(fileBytes(QStringLiteral("FM53749.snv"))).mid(0, 5),
              QStringList({"FM53749/snvmain.asx", "Off 12:00:01 PM", "n0", "Off", "Rock FM"}));
    EXPECT_TRUE(fileBytes(QStringLiteral("snvmain.asx")).startsWith("<ASX version = \"3.0\">\r\n"));
}

// Songs about a minute apart: nearly every status cycle (every second web
// cycle) finds a new song. Each song's station record still goes, queued
// behind what the cycle sent before it (the song's status page every third
// song, the player files the broadcaster asked for).
TEST_F(PlayerChainTest, TheStationRecordGoesForEverySong) {
    ASSERT_TRUE(stationDb().executeNative("UPDATE \"Transfer\" SET \"DOM1\" = 3"));
    writeFile(QStringLiteral("web/snvshdr.htm"), "<html><body>\r\n");
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Songs_Left = 3;
    const auto records = [this] { return requests().filter(QStringLiteral("b send ../sgraph/FM53749.snv")).size(); };
    int songs = 0, songsWithRecord = 0;
    for (int cycle = 0; cycle < 40 && songs < 10; ++cycle) {
        if (cycle == 4) st.Pl_Step = 1;  // the broadcaster started or stopped
        if (!exists(QStringLiteral("snvsrdy.txt"))) writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        const qsizetype before = records();
        w.Web_Check();
        scheduler.runFor(27 * 1000);
        if (exists(QStringLiteral("snvsrdy.txt"))) continue;
        ++songs;
        if (records() > before) ++songsWithRecord;
    }
    const QStringList sent = requests();
    ASSERT_EQ(songs, 10);
    EXPECT_EQ(songsWithRecord, 10) << sent.join('\n').toStdString();
    EXPECT_EQ(sent.filter(QStringLiteral("a send FM53749/cstats.htm")).size(), 3) << sent.join('\n').toStdString();
    EXPECT_EQ(sent.filter(QStringLiteral("b send FM53749/snvmain.asx")).size(), 1) << sent.join('\n').toStdString();
}

TEST_F(PlayerChainTest, AFailedSendIsSentAgainAndANewerRequestWins) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Pl_Step = 3;
    sim->script.push_back({550, QStringLiteral("No such folder")});
    step(w);
    EXPECT_EQ(st.Pl_Step, 3);
    EXPECT_EQ(w.WPlyrLabel.Caption(), "");
    step(w);
    EXPECT_EQ(st.Pl_Step, 4);
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last M3U Update: "));
    EXPECT_EQ(requests(), QStringList({"b send FM53749/snvmain.m3u", "b send FM53749/snvmain.m3u"}));

    // The broadcaster asks for the whole chain while the .ram goes out: its 1 stays.
    sim->script.push_back({550, QStringLiteral("No such folder")});
    w.playerChain().Make_Ra();
    EXPECT_EQ(st.Pl_Step, 0);
    st.Pl_Step = 1;
    scheduler.runFor(1000);
    EXPECT_EQ(st.Pl_Step, 1);

    // While a close waits, a failed step ends the chain.
    st.Close_Req = true;
    st.Pl_Step = 3;
    sim->script.push_back({550, QStringLiteral("No such folder")});
    step(w);
    EXPECT_EQ(st.Pl_Step, 0);
}

TEST_F(PlayerChainTest, TheWebUpdateRunningKeepsTheStepAndTheBuiltFiles) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Pl_Step = 1;
    w.Timer2.setEnabled(true);
    w.playerChain().Make_Asx();
    EXPECT_EQ(st.Pl_Step, 1);
    EXPECT_EQ(w.Label18.Caption(), "Busy, No Update: 6/15/2024 12:00:00 PM");
    EXPECT_TRUE(exists(QStringLiteral("snvmain.asx")));
    EXPECT_TRUE(exists(QStringLiteral("snvmain.ram")));
    // The station record outside the chain: it is due again afterwards, the chain stays idle.
    st.Pl_Step = 0;
    st.Stn_Upd = 1;
    w.playerChain().Make_Station();
    EXPECT_EQ(st.Pl_Step, 0);
    EXPECT_EQ(st.Stn_Upd, 1);
    EXPECT_TRUE(exists(QStringLiteral("FM53749.snv")));
    EXPECT_TRUE(sim->requests.empty());
}

TEST_F(PlayerChainTest, BuildersThatFail) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    // No station fields: the chain stays at step 1.
    QFile::remove(home.filePath(QStringLiteral("snvmain.txt")));
    st.Pl_Step = 1;
    w.playerChain().Make_Asx();
    EXPECT_EQ(st.Pl_Step, 1);
    EXPECT_EQ(w.Label10.Caption(), "Cannot Make ASX file");
    EXPECT_TRUE(sim->requests.empty());

    // A short status list, as the tick meets it: no box, the label says it
    // and the log notes the reason once until it changes. The chain goes on
    // with the playlists; the record is due again.
    writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example", "http://h/"}));
    writeFile(QStringLiteral("snvstat.txt"), crlf({"Playing", "Song 1 - A"}));
    st.Pl_Step = 2;
    st.Stn_Upd = 0;
    {
        ScriptedDialogs none;
        SkipLog log;
        w.playerChain().Make_Station();
        EXPECT_EQ(st.Pl_Step, 3);
        EXPECT_EQ(st.Stn_Upd, 1);
        w.playerChain().Make_Station();  // the record of its own, at the next status cycle
        none.verifyDone();
        EXPECT_EQ(st.Stn_Upd, 0);
        EXPECT_EQ(st.Pl_Step, 3);
        EXPECT_EQ(w.Label18.Caption(), kStationError);
        EXPECT_EQ(log.entries().join('\n').count("snvstat.txt is missing or short"), 1);
        EXPECT_TRUE(sim->requests.empty());
    }
    // The operator's choice of a station number shows the box.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QLatin1String(kStationError));
        w.playerChain().Make_Station(true);
        boxes.verifyDone();
    }
    // A record that succeeds; the next failure is logged again.
    writeFile(QStringLiteral("snvstat.txt"), statusList());
    st.Pl_Step = 2;
    w.playerChain().Make_Station();
    EXPECT_EQ(st.Pl_Step, 3);
    scheduler.runFor(1000);
    writeFile(QStringLiteral("snvstat.txt"), "");
    st.Close_Req = true;
    st.Pl_Step = 2;
    ScriptedDialogs none;
    SkipLog log;
    w.playerChain().Make_Station();
    none.verifyDone();
    EXPECT_TRUE(log.entries().join('\n').contains("snvstat.txt is missing or short"));
    // A waiting close still sends the playlists after it.
    EXPECT_EQ(st.Pl_Step, 3);
}

// The record refused (the host has no listing folder): the chain goes on
// with the playlists at once, the record is due at the next status cycle,
// and the refusal is said once however often the record is refused between
// playlists that are sent.
TEST_F(PlayerChainTest, ARefusedRecordHoldsNothingBackAndIsSaidOnce) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    SkipLog log;
    for (int round = 0; round < 3; ++round) {
        st.Pl_Step = 2;
        st.Stn_Upd = 0;
        sim->script.push_back({550, QStringLiteral("No such file or directory")});
        step(w);
        EXPECT_EQ(st.Pl_Step, 3);
        EXPECT_EQ(st.Stn_Upd, 1);
        step(w);
        step(w);
        EXPECT_EQ(st.Pl_Step, 0);
        EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last RAM File Update: "));
    }
    EXPECT_EQ(requests().filter("b send FM53749/snvmain.m3u").size(), 3);
    EXPECT_EQ(requests().filter("b send FM53749/snvmain.ram").size(), 3);
    EXPECT_EQ(log.entries().filter("FM53749.snv").size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("../sgraph/").size(), 1) << log.entries().join('\n').toStdString();
    // Sent at last: a later refusal is said again.
    st.Stn_Upd = 0;
    w.playerChain().Make_Station();
    scheduler.runFor(1000);
    sim->script.push_back({550, QStringLiteral("No such file or directory")});
    w.playerChain().Make_Station();
    scheduler.runFor(1000);
    EXPECT_EQ(log.entries().filter("FM53749.snv").size(), 2) << log.entries().join('\n').toStdString();
}

TEST_F(PlayerChainTest, OnTheAirTheRecordCountsListenersAgainstTheMaximum) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    station::EncRep& enc = station::EncRep::instance();
    st.Enc_On = 1;
    st.Enc_Name = QStringLiteral("56K");
    w.Combo4.setText(QStringLiteral("3"));
    struct Case {
        const char* listeners;
        const char* line3;
    };
    for (const Case& c : {Case{"3", "n3"}, Case{"4", "M4"}}) {
        enc.showListeners(QLatin1String(c.listeners));
        w.playerChain().Make_Station();
        scheduler.runFor(1000);
        const QStringList record = testing::itemsOf(fileBytes(QStringLiteral("FM53749.snv")));
        EXPECT_TRUE(record[1].startsWith("On  12:00:0")) << record[1].toStdString();
        EXPECT_EQ(record.mid(2, 2), QStringList({c.line3, "n56K"})) << c.listeners;
    }
    // The outside streaming mode: the record's link is the .m3u one.
    st.Enc_Speed = station::SnvstState::kSpeed3rdParty;
    w.playerChain().Make_Station();
    EXPECT_EQ(testing::itemsOf(fileBytes(QStringLiteral("FM53749.snv")))[0], "FM53749/snvmain.m3u");
}

TEST_F(PlayerChainTest, WithoutAnAccountAFailedStepWaitsForTheWebCycleAndARepeatedFailureIsLoggedOnce) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    int cycles = 0;
    // The main tick with its own web cycle.
    station::ScopedMainTickHooks ticking{{[&] {
                                              ++cycles;
                                              w.Web_Check();
                                          },
                                          [] {}, [] {}, [] {}}};
    accounts({}, {});
    st.Enc_On = 1;
    st.Pl_Step = 1;  // the broadcaster started
    SkipLog log;
    const auto ticks = [&](int n) { scheduler.runFor(900LL * n); };
    // A minute of ticks: the first runs the cycle at once, then only the cycle's own runs retry.
    ticks(66);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(st.Pl_Step, 1);
    EXPECT_TRUE(sim->requests.empty());
    EXPECT_EQ(log.entries().size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_TRUE(log.entries().value(0).contains("no FTP account")) << log.entries().join('\n').toStdString();

    // An account that refuses the login: a new failure, logged once, still retried by the cycle only.
    accounts({}, {QStringLiteral("b.example"), QStringLiteral("ub"), QStringLiteral("wrong")});
    log.clear();
    for (int i = 0; i < 3; ++i) sim->script.push_back({530, QStringLiteral("Login incorrect")});
    cycles = 0;
    ticks(66);
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(sim->requests.size(), 2u);
    EXPECT_EQ(st.Pl_Step, 1);
    EXPECT_EQ(log.entries().filter("snvmain.asx not sent").size(), 1) << log.entries().join('\n').toStdString();

    // The server takes it again: the chain goes on at once to its next step.
    sim->script.clear();
    ticks(33);
    EXPECT_GE(st.Pl_Step, 2);
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last Update: "));
}

}  // namespace
}  // namespace snv
