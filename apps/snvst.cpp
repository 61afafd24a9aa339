// The station manager.
#include <QApplication>

#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/form.h"
#include "platform/logging.h"

namespace {
// Stands in for the station manager's window until it is built: closing it ends the program.
class StartWindow : public snv::FormOf<StartWindow> {
public:
    StartWindow() {
        setCaption("Sonvare Station Manager");
        Move(210, 525, 9600, 7200);
    }
    void Form_Unload(int& Cancel) override { snv::EndProgram(); }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    snv::StartLogFile();  // SNV_LOG_FILE: the log also goes to that file in the install folder
    QApplication::setQuitOnLastWindowClosed(false);
    snv::setProgramTitle("Sonvare Music System Station Manager");
    StartWindow::instance().Show();
    const int rc = QApplication::exec();
    snv::resetAllForms();
    return rc;
}
