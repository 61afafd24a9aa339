#include <gtest/gtest.h>

#include "player/selection/selection_call.h"
#include "player/state.h"

namespace snv {

namespace {
struct EngineGuard {
    ~EngineGuard() { setAutoRun({}); }
};
}  // namespace

// A playlist header fills no slot and sets Sel_Retry: the slot is asked for
// again at once, and an engine that keeps answering so is asked a bounded
// number of times.
TEST(SelectionCall, PlaylistPickIsAskedAgainBoundedly) {
    resetState();
    EngineGuard guard;
    Snv1State& st = state();
    st.Ply_Ld = 4;
    int calls = 0;
    setAutoRun([&] {
        ++calls;
        if (calls == 1) {
            st.Sel_Retry = 1;
        } else {
            st.Sl_Table.Sl_File[st.Ply_Ld] = QStringLiteral("/music/a.wav");
            st.Sl_Table.Sl_State[st.Ply_Ld] = 1;
        }
    });
    FillSlot();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Sl_Table.Sl_State[4], 1);

    calls = 0;
    setAutoRun([&] {
        ++calls;
        st.Sel_Retry = 1;
    });
    FillSlot();
    EXPECT_EQ(calls, 1 + kSelRetries);
    EXPECT_EQ(st.Sel_Retry, 0);
}

}  // namespace snv
