#pragma once
// A test of the request page on a real music database (c:\ktrvsnv\dj1.mdb of
// the test's install folder), with simulated players.

#include <gtest/gtest.h>

#include <functional>

#include "platform/database.h"
#include "player/library/song_table.h"
#include "player/requests/request.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv::testing {

class RequestDbTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        QString error;
        db = selection::fixtures::newMusicDatabase(home.filePath("dj1.mdb"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    }
    void TearDown() override {
        db.close();
        PlayerTest::TearDown();
    }
    static Request& page() { return Request::instance(); }
    static void press(CommandButton& b) { b.setValue(true); }
    // A column of a song row ("<none>" when there is no such row).
    Value fieldValue(long long id, const char* column) {
        auto v = db.scalar(QStringLiteral("SELECT \"%1\" FROM Recordings1 WHERE RecID = ?1").arg(QLatin1String(column)),
                           {Value(id)});
        return v ? *v : Value(QStringLiteral("<none>"));
    }
    QString field(long long id, const char* column) { return fieldValue(id, column).toText(); }
    // A playable song with its artist and a category in Category, added a
    // moment ago and not requested this month; `edit` changes the row last.
    long long add(const QString& title, const QString& artist, const QString& category,
                  const std::function<void(selection::SongRow&)>& edit = {}) {
        selection::SongRow r = selection::fixtures::playableSong(clock.now() - 100, title, artist);
        r[song::Category] = Value(category);
        r[song::CreationDate] = Value::date(clock.now() - 100);
        r[song::RequestThisMonth] = Value(0);
        if (edit) edit(r);
        const long long id = selection::fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }

    Database db;
};

}  // namespace snv::testing
