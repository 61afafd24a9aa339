#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include "platform/database.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/wav.h"
#include "player/library/demo_library.h"
#include "player/library/schema.h"
#include "player/playout/next_set.h"

namespace snv {

TEST(DemoLibrary, SongsHaveTheirOwnTitlesAndVariedArtistsAndCategories) {
    const auto songs = DemoSongs(140);
    QSet<QString> titles, artists, categories;
    for (const DemoSong& s : songs) {
        titles.insert(s.title);
        artists.insert(s.artist);
        categories.insert(s.category);
        // Long enough that the playout fills the next set while it plays.
        EXPECT_GT(s.seconds, kShortItemSeconds);
        EXPECT_LE(s.seconds, 90);
        EXPECT_TRUE(builtInCategories().contains(s.category)) << s.category.toStdString();
    }
    EXPECT_EQ(titles.size(), 140);
    EXPECT_GT(artists.size(), 5);
    EXPECT_GT(categories.size(), 2);
}

TEST(DemoLibrary, RowsPointAtTheirToneFilesInANewDatabase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath("dj1.mdb");
    const auto songs = DemoSongs(60);
    QString error;
    ASSERT_EQ(MakeDemoLibrary(db, dir.filePath("demo"), songs, &error), 60) << error.toStdString();

    Database d = Database::open(db);
    Recordset rs;
    ASSERT_TRUE(rs.open(d, "Recordings1"));
    ASSERT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.AbsolutePosition(), 59);
    ASSERT_TRUE(rs.MoveFirst());
    EXPECT_EQ(rs.value(song::Title).toText(), songs[0].title);
    EXPECT_EQ(rs.value(song::Artist).toText(), songs[0].artist);
    // Category "Always" is met by the installed schedule; the genre goes to Type.
    EXPECT_EQ(rs.value(song::Category).toText(), "Always");
    EXPECT_EQ(rs.value(song::Type).toText(), songs[0].category);
    EXPECT_EQ(rs.value(song::ScheduleSelect).toInt(), 1);
    // The file in its stored form, as every other producer of song rows stores it.
    const QString file = rs.value(song::LongTitle).toText();
    EXPECT_EQ(file, ProgramPath(dir.filePath("demo/demo001.wav")));
    EXPECT_TRUE(file.startsWith("c:\\")) << file.toStdString();
    EXPECT_DOUBLE_EQ(wavLengthSeconds(MapPath(file)), songs[0].seconds);
    EXPECT_NEAR(rs.value(song::Length).toDouble() * 86400.0, songs[0].seconds, 1e-6);
}

}  // namespace snv
