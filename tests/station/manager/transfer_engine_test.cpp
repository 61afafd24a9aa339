// The transfer engine's queue: each request's completion runs when that
// request ends, with its own outcome; a request submitted while one runs
// waits for it; a cancelled request never completes; a station folder made
// in place of a send tells its sender so.

#include <gtest/gtest.h>

#include "station/manager/frm_station_mgr.h"
#include "station/manager/transfer_engine.h"
#include "station/state.h"
#include "tests/station/manager/web_fixture.h"

namespace snv {
namespace {

using testing::SimWebTest;

TransferRequest sendOf(const char* remote) {
    return {{QStringLiteral("b.example")}, TransferVerb::Send, {}, QLatin1String(remote), {}, {}};
}

TEST_F(SimWebTest, EachCompletionGetsItsOwnRequestsOutcomeInTurn) {
    settingsRow();
    station::TransferEngine& t = load().transfer();
    sim->script.push_back({0, {}, inet_state::Receiving, 100});
    sim->script.push_back({550, QStringLiteral("No such file"), inet_state::Receiving, 1000});
    std::vector<std::pair<std::string, station::TransferOutcome>> ended;
    const auto record = [&ended](const char* name) {
        return [&ended, name](const station::TransferOutcome& o) { ended.emplace_back(name, o); };
    };
    t.submit(sendOf("FM53749/one.htm"), record("one"));
    t.submit(sendOf("FM53749/two.htm"), record("two"));
    // The second waits for the first.
    EXPECT_EQ(requests(), QStringList({"b send FM53749/one.htm"}));
    scheduler.runFor(500);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].first, "one");
    EXPECT_TRUE(ended[0].second.ok);
    EXPECT_EQ(requests(), QStringList({"b send FM53749/one.htm", "b send FM53749/two.htm"}));
    scheduler.runFor(1000);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1].first, "two");
    EXPECT_FALSE(ended[1].second.ok);
    EXPECT_EQ(ended[1].second.code, 550);
    EXPECT_EQ(ended[1].second.text, "No such file");
    EXPECT_FALSE(ended[1].second.unreachable);  // the server answered
}

// The completion label names the file of the request that completed: a send
// queued meanwhile has set the shared remote name for its own file, and the
// request exchange's download never sets it.
TEST_F(SimWebTest, TheCompletionLabelNamesTheFileThatCompleted) {
    settingsRow();
    station::frmStationMgr& w = load();
    station::SnvstState& st = station::state();
    loggedIn();
    writeFile(QStringLiteral("web/cstats.htm"), "page");
    writeFile(QStringLiteral("snvmain.asx"), "asx");
    sim->script.push_back({0, {}, inet_state::Receiving, 500});
    sim->script.push_back({0, {}, inet_state::Receiving, 1000});
    st.Snd_File = QStringLiteral("web\\cstats.htm");
    st.Rmt_Name = QStringLiteral("cstats.htm");
    w.transfer().Snd_Stat();
    st.Ftp_Acct = station::SnvstState::kAccountB;
    st.Snd_File = QStringLiteral("snvmain.asx");
    st.Rmt_Name = QStringLiteral("snvmain.asx");
    EXPECT_EQ(w.transfer().Snd_Stat({}, true), station::TransferEngine::Started::File);
    st.Ftp_Acct = 1;
    scheduler.runFor(600);
    EXPECT_TRUE(w.Label10.Caption().startsWith("cstats.htm Transfer Complete!")) << w.Label10.Caption().toStdString();
    scheduler.runFor(1000);
    EXPECT_TRUE(w.Label10.Caption().startsWith("snvmain.asx Transfer Complete!")) << w.Label10.Caption().toStdString();
    w.transfer().submit({{QStringLiteral("b.example")},
                         TransferVerb::Get,
                         home.filePath("got.txt"),
                         QStringLiteral("FM53749/newreq.txt"),
                         {},
                         {}},
                        {});
    scheduler.runFor(1000);
    EXPECT_TRUE(w.Label10.Caption().startsWith("newreq.txt Transfer Complete!")) << w.Label10.Caption().toStdString();
}

TEST_F(SimWebTest, ACancelledRequestNeverCompletesAndAFolderMadeInsteadSaysSo) {
    settingsRow();
    station::TransferEngine& t = load().transfer();
    station::SnvstState& st = station::state();
    int completions = 0;
    t.submit(sendOf("FM53749/one.htm"), [&](const station::TransferOutcome&) { ++completions; });
    t.cancel();
    scheduler.runFor(1000);
    EXPECT_EQ(completions, 0);

    // Account B's folder is still to be made: the send asked for makes it instead.
    st.Mk_Dir = 2;
    st.Ftp_Acct = station::SnvstState::kAccountB;
    st.Snd_File = QStringLiteral("snvmain.asx");
    st.Rmt_Name = QStringLiteral("snvmain.asx");
    std::optional<station::TransferOutcome> outcome;
    EXPECT_EQ(t.Snd_Stat([&](const station::TransferOutcome& o) { outcome = o; }),
              station::TransferEngine::Started::Folder);
    scheduler.runFor(1000);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->ok);
    EXPECT_TRUE(outcome->madeDir);
    EXPECT_EQ(st.Mk_Dir, 1);
}

}  // namespace
}  // namespace snv
