#pragma once
// A test of the station manager: its own install folder, fresh start values,
// the virtual clock and timers, a launcher and a program end that only
// record, and no window or lock left afterwards.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "shared/station_files.h"
#include "station/manager/main.h"
#include "station/state.h"
#include "tests/support/text_lines.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_services.h"

namespace snv::testing {

class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setClock(&clock);
        Timer::useVirtualDriver(true);
        station::resetState();
    }
    void TearDown() override {
        resetAllForms();
        station::releaseStationLock();
        Timer::useVirtualDriver(false);
        setClock(nullptr);
        station::resetState();
        setProgramTitle(title_);
    }
    // The install folder as the installer leaves it: stid.txt and an empty snvmgr.mdb.
    void install() { ASSERT_TRUE(EnsureNewInstallStationFiles()); }
    // A database handle of snvmgr.mdb of its own, to set up and read rows.
    Database stationDb() const {
        return Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
    }
    QByteArray fileBytes(const QString& name) const { return FileBytes(home.filePath(name)); }
    void writeFile(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(WriteBytes(home.filePath(name), bytes)) << name.toStdString();
    }
    bool exists(const QString& name) const { return QFileInfo::exists(home.filePath(name)); }

    TempHome home;
    VirtualClock clock{45458.5};  // 15 June 2024, 12:00:00
    TestLauncher launcher;
    TestProgramEnd end;

private:
    QString title_ = programTitle();
};

}  // namespace snv::testing
