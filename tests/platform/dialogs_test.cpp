/*
 * Tests the message, input and file boxes at two levels. ScriptedDialogs answers the free
 * functions MsgBox, InputBox, ShowOpen and ShowSave from a queue and keeps a record of what was
 * shown, failing the test when box and answer do not fit. QtDialogs opens the real Qt boxes, which
 * block in a modal loop until closed; whenModal must therefore be called before the box is opened,
 * and its action looks at the box and closes it. The scripted failures are caught with the macros
 * of gtest-spi. The program title is shared state, set back after each fixture test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/dialogs.h"
#include "platform/end.h"
#include "tests/support/layout_check.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

TEST(MsgBoxStyleTest, ButtonsDefaultAndEscapeOfEachStyle) {
    struct Case {
        int style;
        std::vector<MsgBoxResult> buttons;
        // The button chosen beforehand, and the answer Escape gives: Cancel where there is one, No
        // in a yes/no box, OK when it stands alone.
        MsgBoxResult preselected, escape;
    };
    const Case cases[] = {
        {vbOKOnly | vbInformation, {vbOK}, vbOK, vbOK},
        {vbOKCancel | vbExclamation | vbDefaultButton2, {vbOK, vbCancel}, vbCancel, vbCancel},
        {vbYesNo | vbCritical, {vbYes, vbNo}, vbYes, vbNo},
        {vbYesNoCancel | vbQuestion | vbDefaultButton3, {vbYes, vbNo, vbCancel}, vbCancel, vbCancel},
        {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, vbYes, vbNo},  // no third button: the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(msgBoxButtons(c.style), c.buttons) << c.style;
        EXPECT_EQ(msgBoxDefault(c.style), c.preselected) << c.style;
        EXPECT_EQ(msgBoxEscape(c.style), c.escape) << c.style;
    }
}

TEST(FileFilterTest, PairsAndPatternsMatchedWithoutRegardToCase) {
    // Descriptions and patterns alternate between the bars; patterns are split at semicolons and
    // the blank before *.asf is dropped. Six parts give three filters.
    const auto filters = parseFilter("Databases (*.mdb)|*.mdb|Media|*.mp3;*.WAV; *.asf|All Files (*.*)|*.*");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "Databases (*.mdb)");
    EXPECT_EQ(filters[1].patterns, (QStringList{"*.mp3", "*.WAV", "*.asf"}));
    // Each letter becomes a bracket holding both cases; the star and the dot stay as they are.
    EXPECT_EQ(caselessPattern("*.mdb"), "*.[mM][dD][bB]");

    struct Case {
        const char* name;
        int filter;
        bool matches;
    };
    const Case cases[] = {
        {"DJ1.MDB", 0, true},  {"dj1.mdb", 0, true},   {"dj1.mdb.txt", 0, false}, {"Song.wav", 1, true},
        {"SONG.Mp3", 1, true}, {"song.wma", 1, false}, {"readme", 2, false},      {"a.b", 2, true},
    };
    for (const Case& c : cases) {
        // The whole name must fit a pattern: dj1.mdb.txt fails *.mdb, and readme fails *.* because
        // it has no dot.
        EXPECT_EQ(matchesFilter(c.name, filters[static_cast<std::size_t>(c.filter)].patterns), c.matches) << c.name;
    }
}

class DialogsTest : public ::testing::Test {
protected:
    // The title outlives a test, and one test here changes it; putting it back keeps the others
    // from depending on the order they run in.
    void TearDown() override { setProgramTitle("Sonvare Music System"); }
};

TEST_F(DialogsTest, ScriptedBoxesAreAnsweredInOrderAndRecorded) {
    ScriptedDialogs boxes;
    // Answers are taken in the order queued. The optional text must appear in the box; here it is
    // found in the title, since the message does not contain it in that form.
    boxes.answerMsgBox(vbCancel, "UNLOAD WARNING")
        .answerMsgBox(vbOK)
        .answerInputBox("c:\\ktrvsnv\\dj2.mdb")
        .answerInputBox("");
    EXPECT_EQ(MsgBox("This Will unload and STOP the Wave Players! Are You Sure you want to do this?",
                     vbOKCancel | vbExclamation | vbDefaultButton2, "UNLOAD WARNING"),
              vbCancel);
    EXPECT_EQ(MsgBox("Sorry, Not Yet"), vbOK);
    EXPECT_EQ(InputBox("Where is the database?", "", "c:\\ktrvsnv\\dj1.mdb"), "c:\\ktrvsnv\\dj2.mdb");
    EXPECT_EQ(InputBox("Title?"), "");  // cancelled

    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].style, vbOKCancel | vbExclamation | vbDefaultButton2);
    EXPECT_EQ(boxes.shown()[1].title, "Sonvare Music System");  // no title of its own
    EXPECT_EQ(boxes.shown()[2].title, "Sonvare Music System");
    EXPECT_EQ(boxes.shown()[2].defaultText, "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(boxes.pending(), 0);

    // Changed after the earlier boxes, to show that the title is looked up when a box is shown.
    setProgramTitle("Sonvare Music System Station Manager");
    boxes.answerMsgBox(vbOK);
    MsgBox("Completed!");
    EXPECT_EQ(boxes.shown().back().title, "Sonvare Music System Station Manager");
}

TEST_F(DialogsTest, ScriptedFileBoxes) {
    ScriptedDialogs boxes;
    boxes.answerOpen("/data/dj1.mdb").answerSave("");
    FileBox box;
    box.DialogTitle = "Select Database";
    box.Filter = "Databases (*.mdb)|*.mdb";
    EXPECT_EQ(ShowOpen(box), "/data/dj1.mdb");
    EXPECT_EQ(ShowSave(box), "");
    EXPECT_EQ(boxes.shown()[0].kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(boxes.shown()[1].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(boxes.shown()[0].text, "Databases (*.mdb)|*.mdb");
}

TEST_F(DialogsTest, UnscriptedOrMismatchedBoxesFailTheTest) {
    ScriptedDialogs boxes;
    MsgBoxResult r = vbOK;
    // With nothing queued the box still returns, with the answer Escape would give: No for a
    // yes/no box.
    EXPECT_NONFATAL_FAILURE(r = MsgBox("Are You Sure you want to SKIP this song?", vbYesNo | vbQuestion),
                            "unexpected message box");
    EXPECT_EQ(r, vbNo);  // as if closed

    boxes.answerInputBox("x");
    EXPECT_NONFATAL_FAILURE(MsgBox("Sorry, Not Yet"), "expected input box");

    boxes.answerMsgBox(vbYes, "SKIP");
    EXPECT_NONFATAL_FAILURE(MsgBox("Sorry, Not Yet"), "with \"SKIP\"");

    boxes.answerMsgBox(vbYes);
    // Yes cannot be given to an OK/Cancel box, so the failure is followed by that box's Escape
    // answer, Cancel.
    EXPECT_NONFATAL_FAILURE(r = MsgBox("Remove?", vbOKCancel), "is not a button");
    EXPECT_EQ(r, vbCancel);
}

TEST_F(DialogsTest, UnusedAnswersFailTheTest) {
    // The unused answer is reported when ScriptedDialogs is destroyed, so its whole life has to
    // lie inside the checked statement.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbYes, "EXIT this instance");
        },
        "was never shown (\"EXIT this instance\")");
}

TEST_F(DialogsTest, ABoxAfterTheProgramEndedFailsTheTest) {
    // Lets EndProgram return to the test, which can then try one more box; that box fails although
    // an answer is waiting.
    TestProgramEnd end;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK);
    EndProgram();
    EXPECT_NONFATAL_FAILURE(MsgBox("Completed!"), "after EndProgram()");
}

// The Qt boxes, answered by a click once their modal loop runs.
void whenModal(std::function<void(QWidget*)> act) {
    // A zero timer fires when the event loop next runs, which here is the loop of the box opened
    // afterwards. The action is copied into the timer because whenModal has returned by then. It
    // gets a null pointer when no modal widget is open.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

TEST_F(DialogsTest, QtMessageBoxShowsTheStyleAndReturnsTheButton) {
    QtDialogs qt;
    // A failed ASSERT leaves the lambda only, not the test, and a lambda that did not run would
    // fail nothing; the flag shows that the checks were reached to the end.
    bool checked = false;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Remove Cued Selection");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        checked = true;
        // Yes is not the default button, so getting vbYes back shows that the click decided.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(qt.msgBox("Are you sure you want to remove Song?", vbYesNo | vbCritical | vbDefaultButton2,
                        "Remove Cued Selection"),
              vbYes);
    EXPECT_TRUE(checked);
}

// The caption of a message box shows whole in its title bar, also beside a
// short text (the program's title, the station manager's questions).
TEST_F(DialogsTest, QtMessageBoxShowsItsCaptionWhole) {
    QtDialogs qt;
    for (const QString& caption : {QStringLiteral("Sonvare Music System Station Manager"),
                                   QStringLiteral("Station Manager NOTICE. Connect to the Internet?"),
                                   QStringLiteral("Station Manager Question. Use The Wizard?")}) {
        SCOPED_TRACE(caption.toStdString());
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen = true;
            // Wide enough for the caption, but no wider than the usable part of the screen.
            EXPECT_GE(box->width(), titleBarWidth(caption));
            EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(qt.msgBox("Done!", vbOKOnly, caption), vbOK);
        EXPECT_TRUE(seen);
    }
}

// A box stands over the window it was asked from: the active window, and
// just after another box closed (no window is active until the window
// manager gives the focus back) the window that box stood over.
TEST_F(DialogsTest, QtBoxesStandOverTheWindowTheyWereAskedFrom) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Station Manager"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    QtDialogs qt;
    for (const char* question : {"Connect to the Internet?", "Use The Wizard?"}) {
        SCOPED_TRACE(question);
        QWidget* owner = nullptr;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            owner = box->parentWidget();
            box->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(qt.msgBox(QString::fromLatin1(question), vbYesNo, {}), vbYes);
        EXPECT_EQ(owner, &window);
        // Takes the active window away, so the second box has to find its owner from the first
        // one.
        QApplication::setActiveWindow(nullptr);
    }
    // Gone from the screen, the window no longer holds the boxes.
    window.hide();
    // Starts as the window, so the null expected at the end must come from the box itself.
    QWidget* owner = &window;
    whenModal([&](QWidget* w) {
        owner = w->parentWidget();
        static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    qt.msgBox(QStringLiteral("Completed!"), vbOKOnly, {});
    EXPECT_EQ(owner, nullptr);
}

TEST_F(DialogsTest, QtInputBoxCancelGivesEmptyText) {
    QtDialogs qt;
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->textValue(), "None");
        // Rejecting leaves the prefilled None in the field, yet the result is empty, not that
        // text.
        dlg->reject();
    });
    EXPECT_EQ(qt.inputBox("Name?", "Title", "None"), "");
}

// The questions for a song's, a recording's, a disc's and a playlist's name:
// the prompt shows whole (wrapped when it is wider than the screen allows)
// and the box is wide enough for its caption in the title bar.
TEST_F(DialogsTest, QtInputBoxShowsItsPromptAndCaptionWhole) {
    const QString note = QStringLiteral(
        "NOTE: Next Time use the format: title - artist.xxx for your files -- Please Enter The Artist For This "
        "Selection");
    // The last prompt repeats the long note three times to force wrapping; the playlist case takes
    // the program title as its caption.
    const struct {
        QString prompt;
        QString caption;
    } cases[] = {
        {"File name format not recognized -- Please Enter Title For This Selection", "Enter Title"},
        {note, "Enter Artist"},
        {"Enter Title for this Recording", "New Selection Title"},
        {"Enter Artist for this Recording", "New Selection Artist"},
        {"Enter Title For This CD", "Enter Title"},
        {"Enter Title For Track# 3", "Enter Title"},
        {"Enter New Playlist name", programTitle()},
        {note + " " + note + " " + note, "Enter Artist"},
    };
    QtDialogs qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<QInputDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            EXPECT_EQ(dlg->labelText(), c.prompt);
            EXPECT_EQ(dlg->windowTitle(), c.caption);
            EXPECT_EQ(LayoutProblems(dlg).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_GE(dlg->width(), titleBarWidth(c.caption));
            EXPECT_LE(dlg->width(), dlg->screen()->availableGeometry().width());
            dlg->reject();
        });
        EXPECT_EQ(qt.inputBox(c.prompt, c.caption, "Song"), "");
        EXPECT_TRUE(seen);
    }
}

TEST_F(DialogsTest, QtOpenBoxOffersTheFilterAndReturnsThePath) {
    QTemporaryDir dir;
    QFile f(dir.filePath("DJ1.MDB"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QtDialogs qt;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // The caseless pattern is added after the description, which keeps its own brackets; All
        // is followed by *.* alone, having no letters to double.
        EXPECT_EQ(dlg->nameFilters(), (QStringList{"Databases (*.mdb) (*.[mM][dD][bB])", "All (*.*)"}));
        EXPECT_EQ(dlg->selectedNameFilter(), "All");  // the patterns are not shown
        EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile);
        dlg->selectFile(dir.filePath("DJ1.MDB"));
        // QFileDialog makes accept protected, while QDialog has it public.
        static_cast<QDialog*>(dlg)->accept();
    });
    FileBox box;
    box.DialogTitle = "Open";
    box.Filter = "Databases (*.mdb)|*.mdb|All|*.*";
    // Counts from one: 2 selects All, the second pair.
    box.FilterIndex = 2;
    box.InitDir = dir.path();
    box.Flags = cdlOFNFileMustExist;
    EXPECT_EQ(qt.openFile(box), dir.filePath("DJ1.MDB"));
}

// A pattern made from a song title reaches the file dialog whole: its blanks,
// apostrophes and accented letters do not split it or make it match nothing.
TEST_F(DialogsTest, QtOpenBoxKeepsATitlePatternWhole) {
    for (const char* title : {"My Song", "Don't Stop (Live)", "Caf\u00e9 Noir", "One"}) {
        QTemporaryDir dir;
        const QString wanted = QString::fromUtf8(title) + " - Band.mp3";
        // Two decoys share a word with My Song and must stay out of the listing.
        for (const QString& name : {wanted, QStringLiteral("My.mp3"), QStringLiteral("Other Song.mp3")}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QStringList patterns;
        QtDialogs qt;
        whenModal([&](QWidget* w) {
            // The file system model holds the name filters the dialog really applies, which the
            // visible filter list would not prove.
            auto* model = w->findChild<QFileSystemModel*>();
            ASSERT_NE(model, nullptr);
            patterns = model->nameFilters();
            static_cast<QDialog*>(w)->reject();
        });
        FileBox box;
        // For My Song the pattern is My Song*.*, one pattern with a blank in it; it must arrive as
        // one entry, not two.
        box.Filter = "Title (" + QString::fromUtf8(title) + "*)|" + QString::fromUtf8(title) + "*.*|All files|*.*";
        box.InitDir = dir.path();
        EXPECT_EQ(qt.openFile(box), QString());
        EXPECT_EQ(patterns.size(), 1) << title;
        EXPECT_EQ(QDir(dir.path()).entryList(patterns, QDir::Files), QStringList{wanted}) << title;
    }
}

}  // namespace
}  // namespace snv
