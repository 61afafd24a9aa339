/*
 * Checks a multi-line text box on a hosting form: text and change events are compared through the
 * box's own calls, line count and font through the Qt widget beneath it.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPlainTextEdit>

#include "platform/form.h"
#include "platform/multiline_textbox.h"

namespace snv {

namespace {
class TextHost : public FormOf<TextHost> {
public:
    TextHost() {
        // Set in the constructor body, when both members are already initialised, so the count
        // starts from 0.
        Text1.Change = [this] { ++changes; };
    }
    MultiLineTextBox Text1{this};
    int changes = 0;
};
}  // namespace

TEST(MultiLineTextBoxTest, KeepsTheTextAsSetAndShowsItsLines) {
    TextHost& w = TextHost::instance();
    w.Text1.setText("a = 1\r\n\r\nb = 2\r\n");
    EXPECT_EQ(w.Text1.Text(), "a = 1\r\n\r\nb = 2\r\n");
    EXPECT_EQ(w.changes, 1);
    w.Text1.setText("a = 1\r\n\r\nb = 2\r\n");  // no change, no event
    EXPECT_EQ(w.changes, 1);
    auto* edit = qobject_cast<QPlainTextEdit*>(w.Text1.widget());
    // The last CR LF opens an empty fourth block after "a = 1", the blank line and "b = 2".
    EXPECT_EQ(edit->document()->blockCount(), 4);

    // The operator's edit reads back with CR LF line ends.
    edit->appendPlainText("c");
    // The append starts a new block after that empty one, hence two line ends before "c".
    EXPECT_EQ(w.Text1.Text(), "a = 1\r\n\r\nb = 2\r\n\r\nc");
    EXPECT_EQ(w.changes, 2);
    resetAllForms();
}

TEST(MultiLineTextBoxTest, CourierNewGivesAFixedPitchFont) {
    TextHost& w = TextHost::instance();
    w.Text1.setFontName("Courier New");
    EXPECT_EQ(w.Text1.FontName(), "Courier New");
    // QFontInfo describes the font Qt really matched, so a substitute for Courier New passes if it
    // is fixed pitch.
    EXPECT_TRUE(QFontInfo(w.Text1.widget()->font()).fixedPitch());
    resetAllForms();
}

}  // namespace snv
