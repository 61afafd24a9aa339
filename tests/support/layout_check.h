#pragma once
// A window's layout as the operator sees it: the visible controls that
// overlap a sibling, stick out of their container or sit on a frame's
// caption, and the captions that do not fit their control (a label's
// wrapped text, a button's or check box's caption, a frame's title with a
// blank's room after it), and the text boxes that cannot show the date,
// time or number they hold whole.
//
//     EXPECT_EQ(LayoutProblems(w.widget()), QStringList());
//
// Only the shown tab of a tab control is looked at; controls a layout
// places (the parts of a spinner) are left alone. A control placed wholly
// on a bar or frame beside it and drawn above it counts as shown on it (and
// must keep off the frame's caption); one set in the blanks of a label's
// one-line text hides none of its words.

#include <QStringList>

class QWidget;

namespace snv {

// One line per problem, naming the controls by their text or class.
QStringList LayoutProblems(QWidget* window);

}  // namespace snv
