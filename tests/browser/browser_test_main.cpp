// Test entry of the tests that bring up the web engine: one QApplication for
// the whole run, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "player/startup/subsystem_hooks.h"
#include "tests/support/test_services.h"

// The engine's own code trips two sanitizer checks that this program cannot
// fix: it frees some objects through a base without a virtual destructor of
// the allocated size, and it keeps process-wide objects until the end. Only
// these two are switched off, only here; everything else stays checked.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The test run may be root, under which the engine refuses to start its
    // sandbox. Tests only: the program keeps the sandbox.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    snv::installTestGuards();
    snv::installSubsystemHooks();  // the windows' calls up the subsystems, as Main installs them
    return RUN_ALL_TESTS();
}
