/*
 * Fails the running test when code starts or ends a program unprepared, and lets a test put its
 * own double in place for the double's lifetime.
 */
#include "tests/support/test_services.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_dialogs.h"

namespace snv {

namespace {
class GuardLauncher : public Launcher {
public:
    bool start(const QString& program, const QStringList& arguments) override {
        ADD_FAILURE() << "program start without a TestLauncher: " << program.toStdString() << " "
                      << arguments.join(QLatin1Char(' ')).toStdString();
        return false;
    }
};

class GuardProgramEnd : public ProgramEnd {
public:
    void end(int exitCode) override { ADD_FAILURE() << "EndProgram(" << exitCode << ") without a TestProgramEnd"; }
};
}  // namespace

void installTestGuards() {
    static ScriptedDialogs dialogsGuard;  // expects no box at all
    // Static because the setters below take its address, which must outlive this call.
    static GuardLauncher launcherGuard;
    static GuardProgramEnd endGuard;
    setLauncher(&launcherGuard);
    setProgramEnd(&endGuard);
}

// previous_ is read before the body installs this object; afterwards it would point to itself.
// Overlapping doubles must be destroyed in reverse order, or a dead one is reinstalled.
TestLauncher::TestLauncher() : previous_(&launcher()) { setLauncher(this); }
TestLauncher::~TestLauncher() { setLauncher(previous_); }

TestProgramEnd::TestProgramEnd() : previous_(&programEnd()) { setProgramEnd(this); }
TestProgramEnd::~TestProgramEnd() { setProgramEnd(previous_); }

TestReboot::TestReboot() : previous_(&systemReboot()) { setSystemReboot(this); }
TestReboot::~TestReboot() { setSystemReboot(previous_); }

}  // namespace snv
