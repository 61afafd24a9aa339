// The request exchange's state file: its lines read back, a copy cut short
// is refused, and an earlier version's shorter form reads with what it lacks
// as nothing known.

#include <gtest/gtest.h>

#include <QList>

#include "station/manager/request_state_file.h"

namespace snv {
namespace {

using station::ReqExchangeState;
namespace req_phase = station::req_phase;

TEST(RequestStateFile, ItsLinesReadBackAndACopyCutShortIsRefused) {
    ReqExchangeState s;
    s.phase = req_phase::Drain;
    s.taken = 42;
    s.takenHash = "abc";
    s.fresh = true;
    s.applyBase = 7;
    const QByteArray bytes = station::FormatReqState(s);
    const auto back = station::ParseReqState(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->phase, s.phase);
    EXPECT_EQ(back->taken, 42);
    EXPECT_EQ(back->takenHash, "abc");
    EXPECT_TRUE(back->fresh);
    EXPECT_EQ(back->applyBase, 7);
    EXPECT_FALSE(station::ParseReqState(bytes.left(bytes.size() - 2)));
    EXPECT_FALSE(station::ParseReqState("9\r\n0\r\n-\r\nFalse\r\n-1\r\n"));
    // The previous form's eighteen lines read, with nothing known of what the last swap put.
    s.putLen = 6;
    s.putHash = "def";
    QList<QByteArray> lines = station::FormatReqState(s).split('\n');
    const auto previous = station::ParseReqState(lines.mid(0, 18).join('\n') + '\n');
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->taken, 42);
    EXPECT_EQ(previous->putLen, -1);
    EXPECT_TRUE(previous->putHash.isEmpty());
    // The previous form's twenty lines: no drain by adoption under way.
    s.adopting = true;
    lines = station::FormatReqState(s).split('\n');
    const auto twenty = station::ParseReqState(lines.mid(0, 20).join('\n') + '\n');
    ASSERT_TRUE(twenty);
    EXPECT_EQ(twenty->putLen, 6);
    EXPECT_FALSE(twenty->adopting);
    // The previous form's twenty-one lines: a drain by adoption whose place in newreq.snf is not known.
    s.adoptNext = 12;
    s.adoptLive = 2;
    s.adoptEnd = 300;
    lines = station::FormatReqState(s).split('\n');
    const auto twentyOne = station::ParseReqState(lines.mid(0, 21).join('\n') + '\n');
    ASSERT_TRUE(twentyOne);
    EXPECT_TRUE(twentyOne->adopting);
    EXPECT_EQ(twentyOne->adoptNext, -1);
    EXPECT_EQ(twentyOne->adoptLive, 0);
    EXPECT_EQ(twentyOne->adoptEnd, -1);
    const auto now = station::ParseReqState(station::FormatReqState(s));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->putLen, 6);
    EXPECT_EQ(now->putHash, "def");
    EXPECT_TRUE(now->adopting);
    EXPECT_EQ(now->adoptNext, 12);
    EXPECT_EQ(now->adoptLive, 2);
    EXPECT_EQ(now->adoptEnd, 300);
}

}  // namespace
}  // namespace snv
