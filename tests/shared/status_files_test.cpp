/*
 * Checks that the station's status list survives being written and read back. WriteStatusFiles
 * puts the list in snvstat.txt, one item to a line, and the given time in snvsrdy.txt as the sign
 * that the list is ready; ReadStatusItems turns the list file back into items. The status line is
 * item 0, followed by the played titles, the current title, the time of day and a fixed note. The
 * sign must not appear when the list could not be written.
 */
#include "shared/status_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/temp_home.h"
#include "tests/support/text_lines.h"

namespace snv {

namespace {

StatusList sample() {
    StatusList list;
    list.statusLine = QStringLiteral("Wait For Next Request Is: 00:03:00 ** We have  3 Requests in our cue.");
    for (int i = 0; i < kStatusPlayed; ++i) list.played[static_cast<size_t>(i)] = QStringLiteral("None");
    // This title has both a comma and double quotes, the characters that could break a line into
    // wrong items. The status line comes first, so played[9] is read back as item 10.
    list.played[9] = QStringLiteral("Love, Peace - The \"Band\"");
    list.nowPlaying = QStringLiteral("Now, Then - Artist");
    list.timeOfDay = QStringLiteral("2:30:00 PM");
    return list;
}

TEST(StatusFiles, TitlesWithCommasAndQuotesReadBackAsFourteenItems) {
    TempHome home;
    ASSERT_TRUE(home.isValid());
    QString error;
    ASSERT_TRUE(WriteStatusFiles(sample(), QStringLiteral("6/15/2024 2:30:00 PM"), &error)) << error.toStdString();

    const std::optional<QStringList> items = ReadStatusItems();
    ASSERT_TRUE(items);
    // The size is asserted before any indexing, since an index past the end of a QStringList is
    // not allowed.
    ASSERT_EQ(items->size(), kStatusLines);
    EXPECT_EQ((*items)[0], "Wait For Next Request Is: 00:03:00 ** We have  3 Requests in our cue.");
    EXPECT_EQ((*items)[1], "None");
    EXPECT_EQ((*items)[10], "Love, Peace - The 'Band'") << "a double quote becomes an apostrophe";
    EXPECT_EQ((*items)[11], "Now, Then - Artist");
    EXPECT_EQ((*items)[12], "Orbalink Plays All The Hits! Current Time: 2:30:00 PM");
    EXPECT_EQ((*items)[13],
              "Web requests play no sooner than 30 minutes after they arrive; a song played recently waits its own "
              "minimum time between plays");

    const QByteArray bytes = FileBytes(home.filePath("snvstat.txt"));
    EXPECT_TRUE(bytes.startsWith("Wait For Next Request Is: 00:03:00 ** We have  3 Requests in our cue.\r\nNone\r\n"));
    // On disk the title with a comma stands in quotes, while lines without one are bare; reading
    // has to take those quotes off again.
    EXPECT_TRUE(
        bytes.endsWith("\"Now, Then - Artist\"\r\nOrbalink Plays All The Hits! Current Time: 2:30:00 PM\r\n"
                       "Web requests play no sooner than 30 minutes after they arrive; a song played recently waits "
                       "its own minimum time between plays\r\n"));
    EXPECT_EQ(FileBytes(home.filePath("snvsrdy.txt")), "6/15/2024 2:30:00 PM\r\n");
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"snvsrdy.txt", "snvstat.txt"}));
}

TEST(StatusFiles, AnEmptyStatusLineIsAnEmptyFirstItem) {
    TempHome home;
    StatusList list = sample();
    list.statusLine.clear();
    ASSERT_TRUE(WriteStatusFiles(list, QStringLiteral("x")));
    const auto items = ReadStatusItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), kStatusLines);
    EXPECT_EQ((*items)[0], "");
    // The empty line must still be written as a bare CRLF; if it were dropped, each later item
    // would move up by one.
    EXPECT_TRUE(FileBytes(home.filePath("snvstat.txt")).startsWith("\r\nNone\r\n"));
}

TEST(StatusFiles, AListThatCannotBeWrittenLeavesBothFilesAsTheyWere) {
    TempHome home;
    // snvstat.txt is a folder here: it cannot be replaced.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("snvstat.txt")));
    QString error;
    EXPECT_FALSE(WriteStatusFiles(sample(), QStringLiteral("x"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("snvstat.txt")));
    EXPECT_FALSE(QFile::exists(home.filePath("snvsrdy.txt"))) << "no ready sign for a list that is not there";
    // With a folder in place of the list file, reading gives no value at all rather than an empty
    // list.
    EXPECT_FALSE(ReadStatusItems());
}

}  // namespace

}  // namespace snv
