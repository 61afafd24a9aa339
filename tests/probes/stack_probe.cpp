// A small program for the window-manager test (tests/platform/window_stack_test.cpp):
// on the display in DISPLAY it shows a main window filling the screen, with a
// menu bar, and two other windows of the program's kind beside its top-left
// corner, as the jukebox page and the playout window stand. It writes the
// windows' X11 ids to its output ("main <id>", "child <id>" twice, then
// "ready") and runs until it is ended.
#include <QApplication>
#include <QMenuBar>
#include <QTextStream>

#include "platform/form.h"

namespace {

class ProbeMain : public snv::FormOf<ProbeMain> {
public:
    ProbeMain() {
        setCaption(QStringLiteral("Probe main window"));
        menuBar()->addMenu(QStringLiteral("&File"));
        snv::Forms::setMainWindow(this);
    }
};

class ProbePage : public snv::FormOf<ProbePage> {
public:
    ProbePage() { setCaption(QStringLiteral("Probe page")); }
};

class ProbePlayout : public snv::FormOf<ProbePlayout> {
public:
    ProbePlayout() { setCaption(QStringLiteral("Probe playout")); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ProbeMain& main = ProbeMain::instance();
    main.Move(0, 0, 12000, 9000);
    main.Show();
    main.setWindowState(snv::vbMaximized);
    ProbePage& page = ProbePage::instance();
    page.Move(0, 0, 4000, 3000);
    page.Show();
    ProbePlayout& playout = ProbePlayout::instance();
    playout.Move(4500, 0, 3000, 2000);
    playout.Show();
    QTextStream out(stdout);
    out << "main " << main.widget()->winId() << "\n";
    out << "child " << page.widget()->winId() << "\n";
    out << "child " << playout.widget()->winId() << "\n";
    out << "ready\n";
    out.flush();
    const int code = QApplication::exec();
    snv::resetAllForms();
    return code;
}
