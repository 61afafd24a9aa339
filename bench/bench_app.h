#pragma once
// The application object the window benchmarks need, made once, offscreen
// unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>

inline void benchApplication() {
    static QApplication* app = [] {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "snv_bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}
