/*
 * Checks what resetState leaves in the shared state() and how SlotTable empties a single slot. The
 * reset stamps dates and times from the installed clock, so the tests run it under a VirtualClock
 * and can expect exact values. That clock is a local of the test, hence the order: setClock(&vc),
 * resetState, setClock(nullptr), then the checks.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "player/state.h"

namespace snv {

TEST(StateTest, StartValues) {
    VirtualClock vc(DateSerial(2024, 6, 15) + TimeSerial(14, 30, 0));
    setClock(&vc);
    // Both fields get values other than their start values, so the checks for 2 and 0 below show
    // that resetState writes them.
    state().Log_Mode = 0;
    state().Sl_Table.Sl_State[3] = 2;
    resetState();
    const Snv1State& st = state();
    setClock(nullptr);

    for (int slot = 1; slot <= SlotTable::kSlots; ++slot) {
        EXPECT_EQ(st.Sl_Table.Sl_Done[slot], 1) << slot;
        EXPECT_EQ(st.Sl_Table.Sl_State[slot], 0) << slot;
        EXPECT_EQ(st.Sl_Table.Sl_End[slot], -1) << slot;
        EXPECT_TRUE(st.Sl_Table.Sl_File[slot].isEmpty()) << slot;
    }
    EXPECT_EQ(st.Log_Path, QStringLiteral("C:\\ktrvsnv\\djl 6 15.log"));
    EXPECT_EQ(st.Log_Mode, 2);
    EXPECT_EQ(st.Ply_Now, 6);
    EXPECT_EQ(st.Snip_Max, 1);
    EXPECT_EQ(st.Run_Mode, 1);
    EXPECT_TRUE(st.Ply7_Mode);
    EXPECT_TRUE(st.Mq_Show);
    EXPECT_EQ(st.Act_Cat[1], QStringLiteral("NONE"));
    EXPECT_EQ(st.Act_Cat[100], QStringLiteral("NONE"));
    EXPECT_EQ(st.Blk_Titles[0], QStringLiteral("a"));
    EXPECT_EQ(st.Blk_Prev[4], QStringLiteral("a"));
    EXPECT_EQ(st.Blk_Artist, QStringLiteral("a"));
    EXPECT_EQ(st.Hist_Lines[1], QStringLiteral("None"));
    EXPECT_EQ(st.Hist_Lines[11], QStringLiteral("None"));
    EXPECT_EQ(st.Dir_Recent[5], QStringLiteral("None"));
    EXPECT_EQ(st.Mq_Path, QStringLiteral("c:\\ktrvsnv\\manual\\snvhead1.htm"));
    EXPECT_TRUE(st.Dir_Name.isEmpty());
    EXPECT_NEAR(st.Ovr_Delay, TimeSerial(0, 5, 0), 1e-12);
    EXPECT_DOUBLE_EQ(st.Q_Len, vc.now());
    EXPECT_DOUBLE_EQ(st.Ovr_Until, vc.now());
    EXPECT_DOUBLE_EQ(st.Dir_LastTime, vc.now());
    // The date alone, without the 14:30 that vc.now() carries into Q_Len above.
    EXPECT_EQ(st.Q_End, DateSerial(2024, 6, 15));
    EXPECT_EQ(st.Sched_Time, DateSerial(2024, 6, 15));
}

TEST(StateTest, LogNameOfAOneDigitDayAndTwoDigitMonth) {
    // 0.99 of a day is 23:45:36, so the name must take the day from the whole part: rounding would
    // give 4 instead of 3.
    VirtualClock vc(DateSerial(2024, 12, 3) + 0.99);
    setClock(&vc);
    resetState();
    setClock(nullptr);
    EXPECT_EQ(state().Log_Path, QStringLiteral("C:\\ktrvsnv\\djl 12 3.log"));
}

TEST(StateTest, ClearEmptiesOneSlot) {
    SlotTable t;
    t.clearAll();
    t.Sl_File[4] = "a.mp3";
    t.Sl_State[4] = 3;
    t.Sl_Done[4] = 0;
    t.Sl_End[4] = 200;
    t.Sl_FadeOut[4] = true;
    // A neighbour with content, to show that clearing slot 4 leaves it alone.
    t.Sl_File[5] = "b.mp3";
    t.clear(4);
    t.clear(0);  // out of range: ignored
    t.clear(16);
    EXPECT_TRUE(t.Sl_File[4].isEmpty());
    EXPECT_EQ(t.Sl_State[4], 0);
    EXPECT_EQ(t.Sl_Done[4], 1);
    EXPECT_EQ(t.Sl_End[4], -1);
    EXPECT_FALSE(t.Sl_FadeOut[4]);
    EXPECT_EQ(t.Sl_File[5], QStringLiteral("b.mp3"));
}

}  // namespace snv
