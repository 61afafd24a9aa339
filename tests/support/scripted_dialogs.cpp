/*
 * Answers the program's dialog boxes from a queue filled by the test, so that no real box waits
 * for a user. Each box shown is recorded first, then take() matches it against the front of the
 * queue, then the whileOpen action runs, and last the answer goes back to the caller. A mismatch
 * fails the test without stopping it: the box gives its escape answer or a null string.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/end.h"

namespace snv {

namespace {
const char* kindName(ScriptedDialogs::Kind k) {
    switch (k) {
    case ScriptedDialogs::Kind::MsgBox: return "message box";
    case ScriptedDialogs::Kind::InputBox: return "input box";
    case ScriptedDialogs::Kind::OpenFile: return "open file box";
    case ScriptedDialogs::Kind::SaveFile: return "save file box";
    }
    return "box";
}
}  // namespace

ScriptedDialogs::ScriptedDialogs() : previous_(&dialogs()) { setDialogs(this); }

// Leftover answers are reported before the dialogs found at construction go back, so nested
// objects must end in reverse order.
ScriptedDialogs::~ScriptedDialogs() {
    verifyDone();
    setDialogs(previous_ == this ? nullptr : previous_);
}

ScriptedDialogs& ScriptedDialogs::answerMsgBox(MsgBoxResult answer, const QString& part) {
    queue_.push_back({Kind::MsgBox, part, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInputBox(const QString& answer, const QString& part) {
    queue_.push_back({Kind::InputBox, part, vbOK, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerOpen(const QString& path, const QString& part) {
    queue_.push_back({Kind::OpenFile, part, vbOK, path});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerSave(const QString& path, const QString& part) {
    queue_.push_back({Kind::SaveFile, part, vbOK, path});
    return *this;
}

void ScriptedDialogs::verifyDone() {
    for (const Answer& a : queue_) {
        ADD_FAILURE() << "expected " << kindName(a.kind) << " was never shown"
                      << (a.part.isEmpty() ? std::string() : " (\"" + a.part.toStdString() + "\")");
    }
    // Emptied so that a later call, such as the destructor's, does not report the same answers
    // again.
    queue_.clear();
}

// The caller must have pushed the box onto shown_ already. The result points at current_, which
// the next matched box overwrites.
const ScriptedDialogs::Answer* ScriptedDialogs::take(Kind kind) {
    const Box& box = shown_.back();
    const std::string what = std::string(kindName(kind)) + " \"" + box.title.toStdString() + "\": \"" +
                             box.text.toStdString() + "\"";
    if (programEnded()) ADD_FAILURE() << what << " shown after EndProgram()";
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return nullptr;
    }
    // The answer is spent even when it does not fit. With a message box and an input box queued,
    // showing them in the opposite order gives two failures and leaves the queue empty.
    current_ = queue_.front();
    queue_.pop_front();
    if (current_.kind != kind) {
        ADD_FAILURE() << "expected " << kindName(current_.kind) << ", got " << what;
        return nullptr;
    }
    // An empty part fits every box of its kind; otherwise the text or the title must contain it,
    // case included.
    if (!current_.part.isEmpty() && !box.text.contains(current_.part) && !box.title.contains(current_.part)) {
        ADD_FAILURE() << "expected a " << kindName(kind) << " with \"" << current_.part.toStdString() << "\", got "
                      << what;
        return nullptr;
    }
    return &current_;
}

MsgBoxResult ScriptedDialogs::msgBox(const QString& text, int style, const QString& title) {
    shown_.push_back({Kind::MsgBox, title, text, style, {}});
    const Answer* a = take(Kind::MsgBox);
    MsgBoxResult answer = msgBoxEscape(style);
    if (a) {
        const std::vector<MsgBoxResult> buttons = msgBoxButtons(style);
        if (std::find(buttons.begin(), buttons.end(), a->button) == buttons.end())
            ADD_FAILURE() << "answer " << a->button << " is not a button of message box \"" << text.toStdString()
                          << "\"";
        else answer = a->button;
    }
    runWhileOpen();
    return answer;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    shown_.push_back({Kind::InputBox, title, prompt, 0, defaultText});
    const Answer* a = take(Kind::InputBox);
    // Copied before runWhileOpen(), whose action may raise another box and so replace current_.
    const QString answer = a ? a->text : QString();
    runWhileOpen();
    return answer;
}

QString ScriptedDialogs::openFile(const FileBox& box) {
    // The filter is recorded as the text, so a part can match the title or filter but not the file
    // name.
    shown_.push_back({Kind::OpenFile, box.DialogTitle, box.Filter, 0, box.FileName, box.InitDir});
    const Answer* a = take(Kind::OpenFile);
    const QString answer = a ? a->text : QString();
    runWhileOpen();
    return answer;
}

QString ScriptedDialogs::saveFile(const FileBox& box) {
    shown_.push_back({Kind::SaveFile, box.DialogTitle, box.Filter, 0, box.FileName, box.InitDir});
    const Answer* a = take(Kind::SaveFile);
    const QString answer = a ? a->text : QString();
    runWhileOpen();
    return answer;
}

ScriptedDialogs& ScriptedDialogs::whileOpen(std::function<void(const Box&)> action) {
    whileOpen_ = std::move(action);
    return *this;
}

void ScriptedDialogs::runWhileOpen() {
    if (!whileOpen_) return;
    // Both are copies: the action may show further boxes, growing shown_, or call whileOpen() and
    // replace itself while running.
    const Box box = shown_.back();
    const std::function<void(const Box&)> action = whileOpen_;
    action(box);
}

}  // namespace snv
