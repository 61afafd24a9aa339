// The station manager.
#include <QApplication>

#include "platform/end.h"
#include "platform/form.h"
#include "platform/logging.h"
#include "platform/memory.h"
#include "station/manager/main.h"

int main(int argc, char** argv) {
    snv::LimitAllocationAreas();
    QApplication app(argc, argv);
    snv::StartReturningFreeMemory();
    snv::StartLogFile();  // SNV_LOG_FILE: the log also goes to that file in the install folder
    // The program ends through EndProgram only, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // SIGTERM, SIGINT, SIGHUP and the display gone: the encoders stop, then File > Exit.
    snv::station::closeProgramOnTerminationSignals();
    snv::station::Main();
    const int rc = snv::programEnded() ? 0 : QApplication::exec();
    snv::resetAllForms();
    return rc;
}
