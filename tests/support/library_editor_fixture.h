#pragma once
// The library windows' tests: a new music database with the stored query
// catalogue in the install folder as c:\ktrvsnv\dj1.mdb (its own connection
// in `db`); the program director's also in normal use with simulated media.

#include <memory>

#include "platform/database.h"
#include "platform/form.h"
#include "platform/media.h"
#include "platform/media_sim.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/startup_fixture.h"

namespace snv::testing {

// A fresh install's music database with the stored query catalogue as
// c:\ktrvsnv\dj1.mdb of the test's install folder, its own connection in `db`.
class InstalledLibraryTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    }
    void TearDown() override {
        db.close();
        StartupTest::TearDown();
    }
    Database db;
};

class LibraryEditorTest : public InstalledLibraryTest {
protected:
    void SetUp() override {
        InstalledLibraryTest::SetUp();
        state().Run_Mode = 0;
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
    }
    void TearDown() override {
        resetAllForms();
        setMediaPlayerFactory({});
        InstalledLibraryTest::TearDown();
    }
};

}  // namespace snv::testing
