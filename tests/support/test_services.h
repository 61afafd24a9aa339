#pragma once
// Services for tests. The test program installs guards for the whole run
// (installTestGuards, from main): a message box, a program start or a program
// end that no test set up fails the running test instead of blocking on a
// modal box, starting a real program or ending the test run. A test that
// expects them installs its own double: ScriptedDialogs (scripted_dialogs.h),
// TestLauncher, TestProgramEnd; each puts back the service before it when it goes.

#include "platform/end.h"
#include "platform/launcher.h"
#include "platform/reboot.h"

namespace snv {

void installTestGuards();

class TestLauncher : public RecordingLauncher {
public:
    TestLauncher();
    ~TestLauncher() override;
    TestLauncher(const TestLauncher&) = delete;
    TestLauncher& operator=(const TestLauncher&) = delete;

private:
    Launcher* previous_;
};

// Also clears programEnded() on the way in and out.
class TestProgramEnd : public RecordingProgramEnd {
public:
    TestProgramEnd();
    ~TestProgramEnd() override;
    TestProgramEnd(const TestProgramEnd&) = delete;
    TestProgramEnd& operator=(const TestProgramEnd&) = delete;

private:
    ProgramEnd* previous_;
};

// A reboot that only counts its requests (the real one would go through the launcher).
class TestReboot : public RecordingReboot {
public:
    TestReboot();
    ~TestReboot() override;
    TestReboot(const TestReboot&) = delete;
    TestReboot& operator=(const TestReboot&) = delete;

private:
    SystemReboot* previous_;
};

}  // namespace snv
