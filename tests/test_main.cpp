// Test entry: one QApplication for the whole run, on the offscreen platform.
// Under --snv_fork_each every test gets a process, and a QApplication, of its
// own (tests/support/test_processes.h).
#include <gtest/gtest.h>

#include <QApplication>

#include "player/startup/subsystem_hooks.h"
#include "tests/support/marquee_standin.h"
#include "tests/support/test_processes.h"
#include "tests/support/test_services.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    const snv::TestProcessMode mode = snv::takeTestProcessFlags(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!mode.ctestFile.empty()) return snv::writeCtestGroups(mode.ctestFile);
    const auto run = [&] {
        QApplication app(argc, argv);
        snv::installTestGuards();
        snv::installSubsystemHooks();  // the windows' calls up the subsystems, as Main installs them
        snv::installMarqueeStandIn();
        return RUN_ALL_TESTS();
    };
    return mode.forkEach ? snv::runEachTestInItsOwnProcess(run) : snv::noTestSelectedFails(run());
}
