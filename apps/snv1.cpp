// The main program.
#include <QApplication>

#include "platform/form.h"
#include "platform/paths.h"
#include "player/startup/dj_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    snv::EnsureInstallFolder();
    // The program ends through EndProgram only, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    snv::DJMain::instance().Show();
    const int rc = QApplication::exec();
    snv::resetAllForms();
    return rc;
}
