// A small program for the window-manager tests (tests/platform/window_stack_test.cpp):
// on the display in DISPLAY it shows a main window filling the screen, with a
// menu bar, and two other windows of the program's kind beside its top-left
// corner, as the jukebox page and the playout window stand. It writes the
// windows' X11 ids to its output ("main <id>", "child <id>" twice, then
// "ready") and runs until it is ended.
//
// Started with "focus", the first of the two holds a text box for the
// operator's typing (each change written out as "text <what it holds>") and
// the second is not shown; a line "show" on its input shows it as an
// unattended path does (Form::showWithoutFocus), then says "shown <id>".
#include <QApplication>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTextStream>
#include <unistd.h>

#include "platform/controls.h"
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
    ProbePage() {
        setCaption(QStringLiteral("Probe page"));
        Text1.Move(0, 0, 3800, 2400);
    }
    snv::TextBox Text1{this};
};

class ProbePlayout : public snv::FormOf<ProbePlayout> {
public:
    ProbePlayout() { setCaption(QStringLiteral("Probe playout")); }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool focus = argc > 1 && QLatin1String(argv[1]) == QLatin1String("focus");
    QTextStream out(stdout);
    ProbeMain& main = ProbeMain::instance();
    main.Move(0, 0, 12000, 9000);
    main.Show();
    main.setWindowState(snv::vbMaximized);
    ProbePage& page = ProbePage::instance();
    page.Move(0, 0, 4000, 3000);
    page.Show();
    ProbePlayout& playout = ProbePlayout::instance();
    playout.Move(4500, 0, 3000, 2000);
    if (focus) {
        page.Text1.Change = [&out, &page] {
            out << "text " << page.Text1.Text() << "\n";
            out.flush();
        };
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, [&out, &playout] {
            char bytes[64];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0 || !QByteArray(bytes, static_cast<int>(n)).contains("show")) return;
            playout.showWithoutFocus();
            out << "shown " << playout.widget()->winId() << "\n";
            out.flush();
        });
    } else {
        playout.Show();
    }
    out << "main " << main.widget()->winId() << "\n";
    out << "child " << page.widget()->winId() << "\n";
    out << "child " << playout.widget()->winId() << "\n";
    out << "ready\n";
    out.flush();
    const int code = QApplication::exec();
    snv::resetAllForms();
    return code;
}
