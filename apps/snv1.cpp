// The main program.
#include <QApplication>

#include "platform/form.h"
#include "platform/paths.h"
#include "player/startup/db_files.h"
#include "player/startup/dj_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    snv::EnsureInstallFolder();
    // A fresh install folder gets the settings database and an empty music database.
    snv::EnsureInstallDatabases();
    // The program ends through EndProgram only, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    snv::DJMain::instance().Show();
    const int rc = QApplication::exec();
    snv::resetAllForms();
    return rc;
}
