#pragma once
// A button of a data-bound editor pressed while a time box holds a text its
// field cannot take: the one "Not Saved" box, one log line (the data
// control's, nothing of the handler's), and the text left as typed.

#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/controls.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {

inline void expectTimeRefusedOnce(ScriptedDialogs& boxes, CommandButton& button, ComboBox& box, const QString& field,
                                  const QString& typed) {
    box.setText(typed);
    const QString said = QStringLiteral("%1: '%2' is not a time (h:mm:ss AM)").arg(field, typed);
    boxes.answerMsgBox(vbOK, said);
    LogCapture log;
    static_cast<QPushButton*>(button.widget())->click();
    boxes.verifyDone();
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines()[0].contains(said));
    EXPECT_EQ(box.Text(), typed);
}

}  // namespace snv::testing
