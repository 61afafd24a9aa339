/*
 * Checks the text file that carries a break order from the station manager to the main program,
 * from its exact bytes to the moments at which the break starts and ends. An order is written as
 * 26 lines and read back, where a file that is absent is told apart from one that is not yet
 * whole. Take records reuse the first 24 of those lines and put an outcome and a moment in the
 * last two. BreakTimes turns an order and the moment it was taken into a start and an end, which
 * the due tests compare with the clock. kSample and sampleOrder are the same order in two forms
 * and must be changed together.
 */
#include "shared/break_order.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/datetime.h"
#include "tests/support/text_lines.h"

namespace snv {

namespace {

// A file that cannot be opened gives the text "<missing>", so a failed comparison tells it apart
// from an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file is closed when f goes out of scope, so all the bytes are on disk once the helper
// returns. A failed ASSERT leaves this helper only, not the test.
void putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const double kDay = DateSerial(2024, 6, 15);

// Dates count days and times are fractions of a day, so the two are simply added: at(kDay, 12, 0,
// 0) is kDay + 0.5. Hours past midnight are written with the next day, as in at(d + 1, 1, 0, 0).
double at(double day, int h, int m, int s) { return day + TimeSerial(h, m, s); }

// An order file as the station manager writes it: restart break 21:00 to
// 23:30 on 12/24/2001, block party with 3 songs, fade and set end on.
const QByteArray kSample = crlf({"[SysBoot]",
                                 "False",
                                 "[Pgm Restart]",
                                 "True",
                                 "[Load NewDB]",
                                 "",
                                 "",
                                 "[Break Start]",
                                 "[9:00:00 PM]",
                                 "[Break End]",
                                 "[11:30:00 PM]",
                                 "False",
                                 "[12/24/2001]",
                                 "[BlockPty]",
                                 "True",
                                 " 3 ",
                                 "[CD]",
                                 "False",
                                 "[Fade]",
                                 "True",
                                 "[Selection End]",
                                 "False",
                                 "[Set End]",
                                 "True",
                                 "",
                                 ""});

// The same order as kSample. The fields not set here rely on their defaults, which have to match
// the sample's "False" lines (2, 12, 18 and 22) and its two empty database lines (6 and 7).
BreakOrder sampleOrder() {
    BreakOrder o;
    o.Sm_Restart = true;
    o.Sm_BrkStart = TimeSerial(21, 0, 0);
    o.Sm_BrkEnd = TimeSerial(23, 30, 0);
    o.Sm_BrkDate = DateSerial(2001, 12, 24);
    o.Sm_BlkPty = true;
    o.Sm_BlkSongs = 3;
    o.Sm_Fade = true;
    o.Sm_SetEnd = true;
    return o;
}

// kSample with line n (1-based) replaced.
QByteArray withLine(int n, const QByteArray& text) {
    // Splitting at the LF leaves the CR on every line, so the new text needs its own CR. The
    // file's last LF gives an empty last piece, and the join puts that line end back.
    QList<QByteArray> lines = kSample.split('\n');
    lines[n - 1] = text + "\r";
    return lines.join('\n');
}

}  // namespace

TEST(BreakOrderTest, WriterWritesTheStationManagersBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djsm.ini");
    ASSERT_TRUE(WriteBreakOrder(sampleOrder(), path));
    EXPECT_EQ(fileBytes(path), kSample);
    // Only the order file remains: the temporary file was renamed over it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"djsm.ini"});
}

TEST(BreakOrderTest, WriterCutsTimesAndDatesToTheirPart) {
    BreakOrder o = sampleOrder();
    o.Sm_BrkStart = DateSerial(2024, 1, 2) + TimeSerial(0, 0, 0);  // midnight of some day
    o.Sm_BrkEnd = DateSerial(2024, 1, 2) + TimeSerial(12, 0, 0);   // noon of some day
    o.Sm_BrkDate = DateSerial(2024, 1, 2) + TimeSerial(15, 0, 0);  // a date with a time
    const QStringList lines = BreakOrderLines(o);
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[8], "[12:00:00 AM]");
    EXPECT_EQ(lines[10], "[12:00:00 PM]");
    EXPECT_EQ(lines[12], "[1/2/2024]");
    o.Sm_BrkDate = 0;  // the zero date still prints as a date
    // The date is a day count whose day 0 is 12/30/1899, so a field that was never set is written
    // as a real date, not as an empty line.
    EXPECT_EQ(BreakOrderLines(o)[12], "[12/30/1899]");
}

TEST(BreakOrderTest, RoundTripThroughTheFile) {
    struct Case {
        const char* name;
        bool boot, restart, useEnd, blk, cd, fade, selEnd, setEnd;
        int songs;
        int sh, sm, ss, eh, em, es;
        double date;
        const char *newDb, *newDb2;
    };
    // The rows cover the values that are easily lost on the way: no songs at all, an end earlier
    // than its start, a leap day, and texts with a comma or with leading spaces. The file holds
    // bare times, so an order over midnight comes back just as it was given.
    const Case cases[] = {
        {"all off", false, false, false, false, false, false, false, false, 2, 10, 0, 0, 10, 5, 0, kDay, "", ""},
        {"all on", true, true, true, true, true, true, true, true, 20, 9, 15, 0, 9, 45, 30, kDay, "a", "b"},
        {"over midnight", false, true, false, false, true, false, false, false, 2, 23, 0, 0, 1, 0, 0, kDay, "", ""},
        {"ends 23:59:59", false, false, false, true, false, true, false, true, 5, 22, 0, 0, 23, 59, 59, kDay, "", ""},
        {"midnight start", true, false, true, false, false, false, true, false, 0, 0, 0, 0, 0, 30, 0, kDay + 3, "", ""},
        {"noon to 12:59", false, false, true, false, false, false, false, false, 2, 12, 0, 0, 12, 59, 59,
         DateSerial(2031, 1, 1), "", ""},
        {"pair with comma", false, false, false, false, false, false, false, false, 2, 1, 2, 3, 4, 5, 6, kDay,
         "d:\\music\\a, b.mdb", "  lead"},
        {"leap day", false, false, true, false, false, false, false, false, 2, 6, 0, 0, 7, 0, 0,
         DateSerial(2028, 2, 29), "", ""},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("djsm.ini");
    for (const Case& c : cases) {
        BreakOrder o;
        o.Sm_Boot = c.boot;
        o.Sm_Restart = c.restart;
        o.Sm_NewDb = QString::fromUtf8(c.newDb);
        o.NewDB2 = QString::fromUtf8(c.newDb2);
        o.Sm_BrkStart = TimeSerial(c.sh, c.sm, c.ss);
        o.Sm_BrkEnd = TimeSerial(c.eh, c.em, c.es);
        o.UseEndDate = c.useEnd;
        o.Sm_BrkDate = c.date;
        o.Sm_BlkPty = c.blk;
        o.Sm_BlkSongs = c.songs;
        o.Sm_CD = c.cd;
        o.Sm_Fade = c.fade;
        o.Sm_SelEnd = c.selEnd;
        o.Sm_SetEnd = c.setEnd;
        ASSERT_TRUE(WriteBreakOrder(o, path)) << c.name;
        const BreakOrderRead r = ReadBreakOrder(path);
        ASSERT_EQ(r.status, BreakOrderStatus::Ready) << c.name << ": " << r.problem.toStdString();
        // Compares the whole order, times included: a time read from its text has to give the very
        // same number as TimeSerial gave.
        EXPECT_EQ(r.order, o) << c.name;
        // The count of lines is fixed whatever the values are. The reader finds values by their
        // line, so a text that added a line would move everything after it.
        EXPECT_EQ(fileBytes(path).count("\r\n"), 26) << c.name;
    }
}

// The record of a take: the order's 24 lines as in the order file (a reader
// of orders takes it as the order), the outcome and the moment, cut to its
// second; read back only whole.
TEST(BreakOrderTest, TheTakeRecordCarriesTheOrderTheOutcomeAndTheMomentToTheSecond) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djtaken.ini");
    // Nine tenths into a second, to tell cutting from rounding: the record must say 8:59:59 PM,
    // where rounding would give 9:00:00 PM.
    const double moment = kDay + TimeSerial(20, 59, 59) + 0.9 / kDaySeconds;  // 20:59:59.9
    const struct {
        bool dropped, restartLetGo;
        QByteArray outcome;
    } outcomes[] = {{false, false, "Taken"}, {true, false, "Dropped"}, {false, true, "Ran"}};
    for (const auto& c : outcomes) {
        SCOPED_TRACE(c.outcome.toStdString());
        // WriteBreakTake puts a new record before those already in the file, so without this the
        // byte comparison below would meet two or three records.
        QFile::remove(path);
        ASSERT_TRUE(WriteBreakTake(BreakTake{sampleOrder(), c.dropped, moment, c.restartLetGo}, path));
        const QByteArray bytes = fileBytes(path);
        // The last four bytes of kSample are the line ends of its two empty lines. Cutting them
        // leaves 24 lines, and the outcome and the moment make it 26 again.
        EXPECT_EQ(bytes, kSample.left(kSample.size() - 4) + c.outcome + "\r\n[6/15/2024 8:59:59 PM]\r\n");
        EXPECT_EQ(ParseBreakOrder(bytes), sampleOrder());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"djtaken.ini"});
        const std::optional<BreakTake> back = ReadBreakTake(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->order, sampleOrder());
        EXPECT_EQ(back->dropped, c.dropped);
        EXPECT_EQ(back->restartLetGo, c.restartLetGo);
        EXPECT_DOUBLE_EQ(back->at, kDay + TimeSerial(20, 59, 59));
    }
    // Not whole, or not a record: nothing.
    const QByteArray whole = fileBytes(path);
    // whole is the record of the last round, so its outcome is "Ran". Among the texts refused are
    // a record that ends before its moment, a plain order file with empty lines in place of
    // outcome and moment, an outcome that is not known, and a moment with a time but no date.
    for (const QByteArray& bytes : {whole.left(whole.lastIndexOf("[6/15")), kSample,
                                    withLine(24, "Maybe") + "Taken\r\n[6/15/2024 8:59:59 PM]\r\n",
                                    whole.left(whole.indexOf("Ran")) + "Held\r\n[6/15/2024 8:59:59 PM]\r\n",
                                    whole.left(whole.indexOf("[6/15")) + "[8:59:59 PM]\r\n"}) {
        putBytes(path, bytes);
        EXPECT_FALSE(ReadBreakTake(path)) << bytes.toStdString();
    }
    EXPECT_FALSE(ReadBreakTake(dir.filePath("none.ini")));
}

// Each take or drop goes before the records there, the newest first, the
// last eight kept; a reader of the first record reads the newest; reading
// stops at a record that is not whole.
TEST(BreakOrderTest, TheTakeRecordsKeepTheLastEightEventsNewestFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djtaken.ini");
    std::vector<BreakTake> written;
    for (int i = 0; i < 10; ++i) {
        BreakOrder o = sampleOrder();
        // i / 2 is a whole-number division, so the events come in pairs with the same order: 0 and
        // 1 start at 10:00, 2 and 3 at 11:00, up to 8 and 9 at 14:00. The odd one of each pair is
        // the drop.
        o.Sm_BrkStart = TimeSerial(10 + i / 2, 0, 0);  // each order taken, then dropped
        written.push_back(BreakTake{o, i % 2 == 1, kDay + TimeSerial(9, 0, i)});
        ASSERT_TRUE(WriteBreakTake(written.back(), path));
    }
    const std::vector<BreakTake> back = ReadBreakTakes(path);
    ASSERT_EQ(back.size(), 8u);
    // The file runs backwards against written: back[0] is event 9 and back[7] is event 2. Events 0
    // and 1 have fallen out.
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_EQ(back[k], written[written.size() - 1 - k]) << k;
    EXPECT_EQ(ReadBreakTake(path), written.back());
    EXPECT_EQ(ParseBreakOrder(fileBytes(path)), written.back().order);

    // The third record cut short: the two before it are read.
    const QByteArray bytes = fileBytes(path);
    qsizetype cut = 0;
    // Steps over 62 line ends: two whole records of 26 lines and ten lines of the third. The text
    // added after the cut then stands where the third record's end time belongs.
    for (int line = 0; line < 2 * 26 + 10; ++line) cut = bytes.indexOf("\r\n", cut) + 2;
    putBytes(path, bytes.left(cut) + "[Fade");
    EXPECT_EQ(ReadBreakTakes(path).size(), 2u);
}

TEST(BreakOrderTest, PairTextsTheFileCannotCarryAreCleaned) {
    BreakOrder o;
    // A double quote or a line break inside the text would end the item early and shift the lines
    // after it. The writer turns double quotes into single ones and drops the line break, so the
    // value comes back changed but in one piece.
    o.Sm_NewDb = "say \"hi\"\r\nthere";
    const std::optional<BreakOrder> back = ParseBreakOrder((BreakOrderLines(o).join("\r\n") + "\r\n").toUtf8());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Sm_NewDb, "say 'hi'there");
}

TEST(BreakOrderTest, ReaderAcceptsTheFormsAReaderOfItemsAccepts) {
    struct Case {
        int line;
        QByteArray text;
    };
    // Each row changes one line of the sample: letter case, blanks around a value, 24-hour times
    // with or without seconds, a plus sign, and a quoted text whose comma does not split it. Only
    // acceptance is checked here, not the value read.
    const Case cases[] = {
        {2, "true"},           {2, "  FALSE  "}, {9, "[21:00]"}, {9, " [9:00:00 pm]"}, {11, "[23:30:00]"},
        {13, "[12/24/2001] "}, {16, "3"},        {16, "+3"},     {1, " [sysboot] "},   {6, "\"x, y\""},
    };
    for (const Case& c : cases) {
        QString problem;
        EXPECT_TRUE(ParseBreakOrder(withLine(c.line, c.text), &problem))
            << c.text.toStdString() << ": " << problem.toStdString();
    }
    // LF-only line ends read as well.
    QByteArray lf = kSample;
    lf.replace("\r\n", "\n");
    const std::optional<BreakOrder> o = ParseBreakOrder(lf);
    ASSERT_TRUE(o);
    EXPECT_EQ(*o, sampleOrder());
}

TEST(BreakOrderTest, GarbageLinesAreRefusedWithTheirLine) {
    struct Case {
        int line;
        QByteArray text;
        int faultLine;
    };
    const Case cases[] = {
        {2, "Yes", 2},
        {2, "1", 2},
        {4, "", 4},
        {2, "True,False", 3},  // a comma splits the item, every later item moves
        {1, "[SysBoot", 1},
        {3, "[Pgm]", 3},
        {23, "[Set Start]", 23},
        {9, "9:00:00 PM", 9},
        {9, "[25:00:00]", 9},
        {9, "[9:00:00 PM", 9},
        {9, "[]", 9},
        {11, "[12/24/2001]", 11},
        {11, "[12/24/2001 9:00:00 PM]", 11},
        {13, "[9:00:00 PM]", 13},
        {13, "[2/30/2001]", 13},
        {13, "[12/24/2001 9:00:00 PM]", 13},
        {16, "two", 16},
        {16, " 2.5 ", 16},
        {16, "", 16},
        {24, "Tru", 24},
        {22, "\x01\xff\xfe", 22},
    };
    for (const Case& c : cases) {
        QString problem;
        EXPECT_FALSE(ParseBreakOrder(withLine(c.line, c.text), &problem)) << c.text.toStdString();
        EXPECT_TRUE(problem.startsWith(QStringLiteral("line %1:").arg(c.faultLine)))
            << c.text.toStdString() << " gave " << problem.toStdString();
    }
    EXPECT_FALSE(ParseBreakOrder(QByteArray()));
    // The length is given because the first byte is zero; taken as a C string, these bytes would
    // be an empty text and repeat the check above.
    EXPECT_FALSE(ParseBreakOrder(QByteArray("\x00\x01\x02garbage\r\n", 12)));
}

TEST(BreakOrderTest, EveryCutOfTheFileBeforeLine24IsEndedIsNotReady) {
    // A file read while a plain writer is still writing it ends somewhere;
    // up to the line end of line 24 every such cut is refused.
    // (A CR alone already ends a line.)
    const QByteArray tail = "[Set End]\r\nTrue\r";
    const qsizetype complete = kSample.indexOf(tail + "\n") + tail.size();
    for (qsizetype n = 0; n < complete; ++n) {
        // Includes the cut right after the last "True": without its line end the reader cannot
        // know that the value is finished.
        EXPECT_FALSE(ParseBreakOrder(kSample.left(n))) << "cut at " << n;
    }
    for (qsizetype n = complete; n <= kSample.size(); ++n) {
        const std::optional<BreakOrder> o = ParseBreakOrder(kSample.left(n));
        ASSERT_TRUE(o) << "cut at " << n;
        EXPECT_EQ(*o, sampleOrder());
    }
}

TEST(BreakOrderTest, ReadingLeavesTheFileAndRemovingDeletesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djsm.ini");
    EXPECT_EQ(ReadBreakOrder(path).status, BreakOrderStatus::Missing);

    // Caught mid-write: a writer that has put the first 13 lines down.
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    const qsizetype half = kSample.indexOf("[BlockPty]");
    writer.write(kSample.left(half));
    // Pushes the buffered bytes out while the writer keeps the file open, so the read below meets
    // exactly the first 13 lines.
    writer.flush();
    BreakOrderRead r = ReadBreakOrder(path);
    EXPECT_EQ(r.status, BreakOrderStatus::NotReady);
    // Names the first line that is not there: 13 lines are written, so the reader stops at 14.
    EXPECT_TRUE(r.problem.startsWith("line 14:")) << r.problem.toStdString();
    // Nothing of the lines already read is handed out; the caller gets a default order until the
    // whole file can be read.
    EXPECT_EQ(r.order, BreakOrder{});
    EXPECT_EQ(fileBytes(path), kSample.left(half));  // untouched, for the next poll

    writer.write(kSample.mid(half));
    writer.close();
    r = ReadBreakOrder(path);
    EXPECT_EQ(r.status, BreakOrderStatus::Ready);
    EXPECT_EQ(r.order, sampleOrder());
    EXPECT_TRUE(QFile::exists(path));

    EXPECT_TRUE(RemoveBreakOrder(path));
    EXPECT_FALSE(QFile::exists(path));
    // Removing counts as done when no file is there, so a second call is not an error.
    EXPECT_TRUE(RemoveBreakOrder(path));  // nothing left to remove
    EXPECT_EQ(ReadBreakOrder(path).status, BreakOrderStatus::Missing);
}

TEST(BreakOrderTest, WriterReplacesAnUnfinishedFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djsm.ini");
    // These 540 bytes are longer than the order itself. A writer that wrote over them without
    // cutting the file would leave a tail of x behind the new lines, and the byte comparison would
    // show it.
    putBytes(path, kSample.left(40) + QByteArray(500, 'x'));
    ASSERT_EQ(ReadBreakOrder(path).status, BreakOrderStatus::NotReady);
    ASSERT_TRUE(WriteBreakOrder(sampleOrder(), path));
    EXPECT_EQ(fileBytes(path), kSample);
}

TEST(BreakOrderTest, WriterFailsCleanlyWhereNoFileCanBe) {
    // /dev/null is not a directory, so no file can be made below it, whatever rights the test runs
    // with. The writer has to report this by returning false.
    EXPECT_FALSE(WriteBreakOrder(sampleOrder(), "/dev/null/djsm.ini"));
}

TEST(BreakOrderTest, BreakTimesPlaceStartAndEnd) {
    struct Case {
        const char* name;
        bool useEnd;
        double dateLine;
        int sh, sm, ss, eh, em, es;
        double takenAt;
        double start, end;
    };
    const double d = kDay;
    // Without an end date, the date line is the day of the start, whenever the order is taken.
    // With one, it is the day of the end, and the start falls on the day that brings it nearest to
    // the taking: 23:59:50 taken at 00:00:20 belongs to the day before, 00:10 taken at 23:31 to
    // the day after. An end that would come before the start moves to the first such time after
    // it, so 23:00 to 01:00 ends on the next day. Equal times stay on one day.
    const Case cases[] = {
        {"same day", false, d, 10, 0, 0, 10, 5, 0, at(d, 9, 59, 30), at(d, 10, 0, 0), at(d, 10, 5, 0)},
        {"over midnight", false, d, 23, 0, 0, 1, 0, 0, at(d, 22, 30, 0), at(d, 23, 0, 0), at(d + 1, 1, 0, 0)},
        {"ends 23:59:59", false, d, 22, 0, 0, 23, 59, 59, at(d, 21, 30, 0), at(d, 22, 0, 0), at(d, 23, 59, 59)},
        {"starts midnight", false, d, 0, 0, 0, 0, 30, 0, at(d, 0, 0, 5), at(d, 0, 0, 0), at(d, 0, 30, 0)},
        {"end equals start", false, d, 10, 0, 0, 10, 0, 0, at(d, 9, 30, 0), at(d, 10, 0, 0), at(d, 10, 0, 0)},
        {"fired late", false, d, 21, 0, 0, 23, 0, 0, at(d, 22, 0, 30), at(d, 21, 0, 0), at(d, 23, 0, 0)},
        {"written yesterday, taken after midnight", false, d, 23, 59, 50, 0, 20, 0, at(d + 1, 0, 0, 20),
         at(d, 23, 59, 50), at(d + 1, 0, 20, 0)},
        {"stale order", false, d - 3, 10, 0, 0, 11, 0, 0, at(d, 15, 0, 0), at(d - 3, 10, 0, 0), at(d - 3, 11, 0, 0)},
        {"end date days ahead", true, d + 3, 22, 0, 0, 6, 0, 0, at(d, 21, 30, 0), at(d, 22, 0, 0), at(d + 3, 6, 0, 0)},
        {"end date today", true, d, 10, 0, 0, 11, 0, 0, at(d, 9, 59, 30), at(d, 10, 0, 0), at(d, 11, 0, 0)},
        {"end date today, over midnight", true, d, 23, 0, 0, 1, 0, 0, at(d, 22, 50, 0), at(d, 23, 0, 0),
         at(d + 1, 1, 0, 0)},
        {"end date tomorrow, over midnight", true, d + 1, 23, 0, 0, 1, 0, 0, at(d, 22, 50, 0), at(d, 23, 0, 0),
         at(d + 1, 1, 0, 0)},
        {"end date past", true, d - 5, 10, 0, 0, 11, 0, 0, at(d, 9, 30, 0), at(d, 10, 0, 0), at(d, 11, 0, 0)},
        {"end date, start passed", true, d, 21, 0, 0, 23, 0, 0, at(d, 22, 0, 0), at(d, 21, 0, 0), at(d, 23, 0, 0)},
        {"end date, taken after midnight", true, d + 2, 23, 59, 50, 6, 0, 0, at(d + 1, 0, 0, 20), at(d, 23, 59, 50),
         at(d + 2, 6, 0, 0)},
        {"end date, taken 40 min ahead", true, d, 0, 10, 0, 1, 0, 0, at(d - 1, 23, 31, 0), at(d, 0, 10, 0),
         at(d, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        BreakOrder o;
        o.UseEndDate = c.useEnd;
        o.Sm_BrkDate = c.dateLine;
        o.Sm_BrkStart = TimeSerial(c.sh, c.sm, c.ss);
        o.Sm_BrkEnd = TimeSerial(c.eh, c.em, c.es);
        const BreakWindow w = BreakTimes(o, c.takenAt);
        // The tolerance is in days, a bit under a tenth of a millisecond. It allows for rounding
        // where a day and a fraction are added in a different order.
        EXPECT_NEAR(w.start, c.start, 1e-9) << c.name << ": start " << CDateText(w.start).toStdString();
        EXPECT_NEAR(w.end, c.end, 1e-9) << c.name << ": end " << CDateText(w.end).toStdString();
    }
}

TEST(BreakOrderTest, StartAndEndTestsFromAWrittenOrder) {
    // The whole path: the station manager writes, the main program reads,
    // and the break starts after its start and ends more than 1 s after its end.
    struct Case {
        const char* name;
        int sh, sm, ss, eh, em, es;
        double lastNotOver, firstOver;
    };
    const double d = kDay;
    // An end is over only when more than one second has passed: for 10:05:00, the moment 10:05:01
    // is not over yet and half a second later is. For 23:59:59 that second ends at midnight, so
    // the comparison has to use full dates; a time of day alone would start again at 0.
    const Case cases[] = {
        {"10:00 to 10:05", 10, 0, 0, 10, 5, 0, at(d, 10, 5, 1), at(d, 10, 5, 1) + 0.5 * kOneSecond},
        {"23:00 to 01:00", 23, 0, 0, 1, 0, 0, at(d + 1, 1, 0, 1), at(d + 1, 1, 0, 2)},
        {"22:00 to 23:59:59", 22, 0, 0, 23, 59, 59, at(d + 1, 0, 0, 0), at(d + 1, 0, 0, 1)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("djsm.ini");
    for (const Case& c : cases) {
        BreakOrder o;
        o.Sm_Restart = true;
        o.Sm_BrkStart = TimeSerial(c.sh, c.sm, c.ss);
        o.Sm_BrkEnd = TimeSerial(c.eh, c.em, c.es);
        o.Sm_BrkDate = d;  // written on the start's day, no end date
        ASSERT_TRUE(WriteBreakOrder(o, path));
        const BreakOrderRead r = ReadBreakOrder(path);
        ASSERT_EQ(r.status, BreakOrderStatus::Ready) << c.name;
        const double start = at(d, c.sh, c.sm, c.ss);
        // The order is taken 0.01 day, a little over 14 minutes, before its start.
        const BreakWindow w = BreakTimes(r.order, start - 0.01);
        // The start moment itself is not due yet, one second later is. The end must not be due at
        // that point either, also for the break whose end time is earlier in the day than its
        // start.
        EXPECT_FALSE(BreakStartDue(w, start)) << c.name;
        EXPECT_TRUE(BreakStartDue(w, start + kOneSecond)) << c.name;
        EXPECT_FALSE(BreakEndDue(w, start + kOneSecond)) << c.name;
        EXPECT_FALSE(BreakEndDue(w, c.lastNotOver)) << c.name;
        EXPECT_TRUE(BreakEndDue(w, c.firstOver)) << c.name;
    }
}

}  // namespace snv
