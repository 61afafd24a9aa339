#pragma once
// What the benchmark programs share: the application object the window
// benchmarks need, made once (offscreen unless QT_QPA_PLATFORM says
// otherwise) and kept to the end of the process, since destroying it among
// the exit handlers would outlive the statics its windows use; and the
// folder the benchmarks keep their libraries in. The windows reach those
// above them as in the program (startup/subsystem_hooks.h).

#include <QApplication>
#include <QDir>
#include <QString>

#include "player/startup/subsystem_hooks.h"

inline void benchApplication() {
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "snv_bench";
        static char* argv[] = {name, nullptr};
        // The windows' calls up the subsystems, as the program's start-up installs them.
        snv::installSubsystemHooks();
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// $TMPDIR/snv_bench (/tmp/snv_bench without TMPDIR), made when missing.
inline QString benchDir() {
    const QString base = qEnvironmentVariableIsSet("TMPDIR") ? qEnvironmentVariable("TMPDIR") : QStringLiteral("/tmp");
    QDir().mkpath(base + QStringLiteral("/snv_bench"));
    return base + QStringLiteral("/snv_bench");
}
