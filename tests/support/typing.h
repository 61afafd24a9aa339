#pragma once
// Typing into a text box as the operator does, so the handlers of the
// operator's typing run (a text set by code runs only those of any change).

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/controls.h"

namespace snv::testing {

// Its text selected and the new text typed over it in one key event.
inline void typeOver(TextBox& box, const QString& text) {
    auto* edit = static_cast<QLineEdit*>(box.widget());
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

// Typing key by key at the end of what the edit field holds: one key event
// for each character, so the handlers of the operator's typing run after
// every key.
inline void typeKeysInto(QLineEdit* edit, const QString& text) {
    edit->end(false);
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &release);
    }
}
inline void typeKeys(TextBox& box, const QString& text) { typeKeysInto(static_cast<QLineEdit*>(box.widget()), text); }
// Into the edit field of a combo box (one with an edit field).
inline void typeKeys(ComboBox& box, const QString& text) {
    typeKeysInto(static_cast<QComboBox*>(box.widget())->lineEdit(), text);
}

}  // namespace snv::testing
