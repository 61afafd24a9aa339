// A web host slow to answer, on the simulated control and virtual time: a
// request whose slowest reply took over 5 s is said once when it ends, in the
// web status line and the log, with the command's kind and its seconds;
// nothing is said for a reply of 5 s or less.

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/transfer_engine.h"
#include "tests/station/manager/web_fixture.h"

namespace snv {
namespace {

class SlowHostSimTest : public testing::SimWebTest {};

TEST_F(SlowHostSimTest, AReplySlowerThanFiveSecondsIsSaidOnceWithItsKindAndSeconds) {
    struct Case {
        const char* command;  // the command whose reply the request waited for
        long long ms;
        long code;         // how the request ended
        const char* said;  // nullptr: nothing
    };
    const Case cases[] = {
        {"RNTO", 20000, 0, "The web host took 20 s to answer a rename"},
        {"DELE", 7400, 0, "The web host took 7 s to answer a delete"},
        {"RNFR", 12000, 550, "The web host took 12 s to answer a rename"},
        {"STOR", 9600, 0, "The web host took 10 s to answer an upload"},
        {"RNTO", 5000, 0, nullptr},
        {"DELE", 1200, 0, nullptr},
    };
    settingsRow();
    station::frmStationMgr& w = load();
    station::TransferEngine& t = w.transfer();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.ms));
        w.Label12.setCaption(QStringLiteral("Waiting"));
        SimTransferStep step{c.code, c.code ? QStringLiteral("Refused") : QString(), inet_state::Receiving, c.ms};
        step.replyTo = QLatin1String(c.command);
        sim->script.push_back(step);
        SkipLog log;
        int ended = 0;
        t.submit({{QStringLiteral("b.example")},
                  TransferVerb::Rename,
                  {},
                  QStringLiteral("FM53749/newreq.txt"),
                  {},
                  QStringLiteral("newreq.hld")},
                 [&](const station::TransferOutcome&) { ++ended; });
        // The request's whole wait, and a while after it.
        scheduler.runFor(c.ms + 30000);
        ASSERT_EQ(ended, 1);
        const QStringList lines = log.entries().filter(QStringLiteral("to answer"));
        if (!c.said) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            EXPECT_EQ(w.Label12.Caption(), "Waiting");
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << log.entries().join('\n').toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.said))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("b.example, FM53749/newreq.txt"))) << lines[0].toStdString();
        EXPECT_EQ(w.Label12.Caption(), QLatin1String(c.said));
    }
}

}  // namespace
}  // namespace snv
