#pragma once
// Typing into a text box as the operator does: its text selected and the
// new text typed over it in one key event, so the handlers of the operator's
// typing run (a text set by code runs only those of any change).

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/controls.h"

namespace snv::testing {

inline void typeOver(TextBox& box, const QString& text) {
    auto* edit = static_cast<QLineEdit*>(box.widget());
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

}  // namespace snv::testing
