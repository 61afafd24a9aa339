// The station manager's text check.
#include "station/manager/text_check.h"

#include <gtest/gtest.h>

#include "station/state.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

// Runs each text through Tex_Check, which edits it in place, and checks the result, the boxes
// shown and Chk_Bad. Three commas still give one box; empty text becomes "-" without any.
TEST(TexCheckTest, CommasAndQuotesAreRefusedOnce) {
    struct Case {
        const char* text;
        const char* after;
        int bad;
    };
    const Case cases[] = {
        {"All Hits", "All Hits", 0},
        {"", "-", 0},
        {"Hits, Hits, Hits", "-", 1},
        {"say \"hi\"", "-", 1},
    };
    for (const Case& c : cases) {
        ScriptedDialogs boxes;
        if (c.bad) boxes.answerMsgBox(vbOK, QString("Commas and Quotes are not allowed -- ") + c.text);
        QString text = c.text;
        station::Tex_Check(text);
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), c.bad ? 1u : 0u);
        EXPECT_EQ(text, c.after);
        // State isn't reset between cases: 1 after two refusals in a row means a flag, not a
        // count.
        EXPECT_EQ(station::state().Chk_Bad, c.bad);
    }
    // The last case leaves Chk_Bad at 1, which later tests would otherwise inherit.
    station::resetState();
}

}  // namespace
}  // namespace snv
