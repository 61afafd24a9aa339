// Test entry: one QApplication for the whole run, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "player/startup/subsystem_hooks.h"
#include "tests/support/marquee_standin.h"
#include "tests/support/test_services.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    snv::installTestGuards();
    snv::installSubsystemHooks();  // the windows' calls up the subsystems, as Main installs them
    snv::installMarqueeStandIn();
    return RUN_ALL_TESTS();
}
