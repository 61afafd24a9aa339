#pragma once
// A test of the main program's windows: its own install folder, fresh start
// values, the virtual clock and timers, and no window left loaded afterwards.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/form.h"
#include "platform/prev_instance.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "player/selection/selection_host.h"
#include "player/startup/startup.h"
#include "player/state.h"
#include "tests/support/text_lines.h"

namespace snv::testing {

// The bytes of a file with these lines, each ended by CR LF.
inline QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray b;
    for (const char* l : lines) b += QByteArray(l) + "\r\n";
    return b;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        hadHome_ = qEnvironmentVariableIsSet("SNV_HOME");
        oldHome_ = qgetenv("SNV_HOME");
        qputenv("SNV_HOME", home.path().toUtf8());
        setClock(&clock);
        Timer::useVirtualDriver(true);
        resetState();
    }
    void TearDown() override {
        resetAllForms();
        Timer::useVirtualDriver(false);
        setClock(nullptr);
        resetState();
        if (hadHome_) {
            qputenv("SNV_HOME", oldHome_);
        } else {
            qunsetenv("SNV_HOME");
        }
    }
    // Lets go of what a run of Main() took: the start-up lock, the second-copy
    // flag, the selection engine's database and services, the busy pointer.
    void endMainRun() {
        releaseStartupLock();
        setPrevInstance(false);
        selection::selectionHost().useOwnServices();
        selection::selectionHost().setDatabase(QString());
        Screen::SetBusy(false);
    }
    QByteArray fileBytes(const QString& name) const { return FileBytes(home.filePath(name)); }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(WriteBytes(home.filePath(name), bytes)) << name.toStdString();
    }
    QTemporaryDir home;
    VirtualClock clock{45458.5};  // 15 June 2024, 12:00:00

private:
    QByteArray oldHome_;
    bool hadHome_ = false;
};

}  // namespace snv::testing
