#pragma once
// The program director window's tests: a new music database with the stored
// query catalogue in the install folder as c:\ktrvsnv\dj1.mdb (its own
// connection in `db`), normal use and simulated media.

#include <memory>

#include "platform/database.h"
#include "platform/form.h"
#include "platform/media.h"
#include "platform/media_sim.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/startup_fixture.h"

namespace snv::testing {

class LibraryEditorTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        state().Run_Mode = 0;
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
    }
    void TearDown() override {
        resetAllForms();
        setMediaPlayerFactory({});
        db.close();
        StartupTest::TearDown();
    }
    Database db;
};

}  // namespace snv::testing
