// The main program.
#include <QApplication>

#include "platform/end.h"
#include "platform/form.h"
#include "platform/logging.h"
#include "platform/memory.h"
#include "player/startup/startup.h"

int main(int argc, char** argv) {
    snv::LimitAllocationAreas();
    QApplication app(argc, argv);
    snv::StartReturningFreeMemory();
    snv::StartLogFile();  // SNV_LOG_FILE: the log also goes to that file in the install folder
    // The program ends through EndProgram only, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGTERM, SIGINT, SIGHUP, a restart break and the display gone: the encoders stop, then File > Exit.
    snv::closeProgramOnTerminationSignals();
    snv::Main();
    const int rc = snv::programEnded() ? 0 : QApplication::exec();
    snv::resetAllForms();
    return rc;
}
