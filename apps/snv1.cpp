// The main program.
#include <QApplication>

#include "platform/end.h"
#include "platform/form.h"
#include "platform/paths.h"

namespace {
// Stands in for the main window until it is built: closing it ends the program.
class StartWindow : public snv::FormOf<StartWindow> {
public:
    StartWindow() {
        setCaption("Sonvare Music System");
        Move(210, 525, 11565, 7950);
    }
    void Form_Unload(int& Cancel) override { snv::EndProgram(); }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    snv::EnsureInstallFolder();
    // The program ends through EndProgram only, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    StartWindow::instance().Show();
    const int rc = QApplication::exec();
    snv::resetAllForms();
    return rc;
}
