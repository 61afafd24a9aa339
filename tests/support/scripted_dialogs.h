#pragma once
// The dialog service for tests. While it lives it is the service in use.
// A test queues the boxes it expects, in order, each with its answer:
//
//     ScriptedDialogs boxes;
//     boxes.answerMsgBox(vbOK, "UNLOAD WARNING")          // expected text or title part
//          .answerInputBox("c:\\ktrvsnv\\dj1.mdb");        // "" answers Cancel
//     ... code under test ...
//     EXPECT_EQ(boxes.shown()[0].title, "UNLOAD WARNING");
//
// Every box shown is recorded. The running test fails (ADD_FAILURE) when a box
// comes that nobody expected, when it is of another kind or does not hold the
// expected text, when the queued answer is not one of the box's buttons, when a
// box is shown after EndProgram(), and when answers are left unused at
// verifyDone() or when the ScriptedDialogs goes. An unexpected message box is
// answered as if closed (Cancel, else No, else its only button); other boxes
// as cancelled.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/dialogs.h"

namespace snv {

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { MsgBox, InputBox, OpenFile, SaveFile };
    struct Box {
        Kind kind;
        QString title;
        QString text;         // message or prompt; the filter of a file box
        int style = 0;        // message boxes
        QString defaultText;  // input boxes; the proposed name of a file box
        QString folder;       // the folder a file box opens in, as given
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Expects a box whose text or title contains `part` (any box of the kind when empty).
    ScriptedDialogs& answerMsgBox(MsgBoxResult answer, const QString& part = {});
    ScriptedDialogs& answerInputBox(const QString& answer, const QString& part = {});
    ScriptedDialogs& answerOpen(const QString& path, const QString& part = {});
    ScriptedDialogs& answerSave(const QString& path, const QString& part = {});

    // Runs action while each box is open (its answer is already taken from
    // the queue, it is not yet returned): the platform keeps delivering timer
    // events under a modal box, so a test fires timers here. Boxes that the
    // action opens are answered from the queue in turn (and run it too).
    ScriptedDialogs& whileOpen(std::function<void(const Box&)> action);

    const std::vector<Box>& shown() const { return shown_; }
    int pending() const { return static_cast<int>(queue_.size()); }
    // Fails the test for every answer not used yet and drops them.
    void verifyDone();

    MsgBoxResult msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString openFile(const FileBox& box) override;
    QString saveFile(const FileBox& box) override;

private:
    struct Answer {
        Kind kind;
        QString part;
        MsgBoxResult button = vbOK;
        QString text;
    };
    // The answer for the box just recorded, or nullptr after reporting the failure.
    const Answer* take(Kind kind);

    void runWhileOpen();

    std::deque<Answer> queue_;
    std::function<void(const Box&)> whileOpen_;
    Answer current_;
    std::vector<Box> shown_;
    Dialogs* previous_;
};

}  // namespace snv
