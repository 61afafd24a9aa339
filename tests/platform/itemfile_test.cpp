/*
 * Tests the reading and writing of text files made of items, which end at a comma or a line end
 * and may stand in quotes. Most cases go through ItemReader from bytes in memory; the writer tests
 * use real files and compare raw bytes as well as what reads back. The atomic mode is checked by
 * looking at the target before close(), after a writer is dropped, and on a full disk.
 */
#include <gtest/gtest.h>

#include "platform/itemfile.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/tmpfs_mount.h"

namespace snv {

namespace {
QStringList allItems(ItemReader r) {
    QStringList items;
    QString item;
    while (r.read(item)) items << item;
    EXPECT_FALSE(r.read(item));  // stays past the end
    // A failed read empties the item, so no old value is left in it.
    EXPECT_TRUE(item.isEmpty());
    return items;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

TEST(ItemFileTest, ReaderSplitsItems) {
    struct Case {
        QByteArray bytes;
        QStringList items;
    };
    // Blanks and tabs before an item are dropped, those after it are kept. In the case with junk,
    // the text between the closing quote and the comma is lost, giving q and next. An empty line
    // is an item of its own, but the end of the data right after a line end adds none.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a,b\r\nc", {"a", "b", "c"}},
        {"\"x, y\"\r\nz", {"x, y", "z"}},
        {"  \"q\"junk,next\r\n", {"q", "next"}},
        {"\"open, to the end", {"open, to the end"}},
        {"  lead\r\n\ttab \r\n", {"lead", "tab "}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a,\r\nb", {"a", "", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {" 7950\r\n True\r\n", {"7950", "True"}},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n", {QString::fromUtf8("\xC3\xA9t\xC3\xA9")}},
        {"caf\xE9\r\n", {QString::fromUtf8("caf\xC3\xA9")}},  // not UTF-8: taken as Latin-1
    };
    for (const Case& c : cases) EXPECT_EQ(allItems(ItemReader::fromBytes(c.bytes)), c.items) << c.bytes.toStdString();
}

TEST(ItemFileTest, ReaderTellsWhetherALineEndEndedTheItem) {
    struct Case {
        QByteArray bytes;
        QList<bool> ended;
    };
    // The end of the data is not a line end: in the last case a comma ends x and the data simply
    // stops after z, so both are false.
    const Case cases[] = {
        {"a\r\nb\r\n", {true, true}}, {"a\r\nb", {true, false}},    {"a,b\n", {false, true}},
        {"a\rb\r", {true, true}},     {"\"x\"y,z", {false, false}},
    };
    for (const Case& c : cases) {
        ItemReader r = ItemReader::fromBytes(c.bytes);
        EXPECT_FALSE(r.lineEnded());
        QList<bool> ended;
        QString item;
        while (r.read(item)) ended << r.lineEnded();
        EXPECT_FALSE(r.lineEnded());  // after a failed read
        EXPECT_EQ(ended, c.ended) << c.bytes.toStdString();
    }
}

TEST(ItemFileTest, WriterWritesCrLfUtf8Lines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    {
        ItemWriter w(path);
        ASSERT_TRUE(w.isOpen());
        w.writeText(QString::fromUtf8("caf\xC3\xA9"));
        // A number that is not negative gets a blank where the minus sign would stand: " 2" next
        // to "-2.5".
        w.writeNumber(2);
        w.writeNumber(-2.5);
        w.writeBool(true);
        w.writeQuoted("a, b");
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(fileBytes(path), QByteArray("caf\xC3\xA9\r\n 2\r\n-2.5\r\nTrue\r\n\"a, b\"\r\n"));
    // Read as items, the number loses its blank and the quoted text its quotes; ReadLines below
    // keeps both, as it returns whole lines.
    EXPECT_EQ(allItems(ItemReader(path)), (QStringList{QString::fromUtf8("caf\xC3\xA9"), "2", "-2.5", "True", "a, b"}));

    EXPECT_TRUE(WriteLines(path, {"more"}, ItemWriter::Mode::Append));
    EXPECT_TRUE(WriteLines(path, {"last"}, ItemWriter::Mode::Append, true));
    EXPECT_EQ(ReadLines(path),
              (QStringList{QString::fromUtf8("caf\xC3\xA9"), " 2", "-2.5", "True", "\"a, b\"", "more", "last"}));

    // Without a mode the file is replaced, not appended to.
    EXPECT_TRUE(WriteLines(path, {"new"}));
    EXPECT_EQ(fileBytes(path), QByteArray("new\r\n"));
}

TEST(ItemFileTest, AnyTextWrittenAsAnItemReadsBackAsOneItem) {
    struct Case {
        QString text;
        QString readBack;
    };
    // Two kinds of text come back changed: double quotes become single ones, since a double quote
    // would end the item early, and line breaks are removed.
    const Case cases[] = {
        {"plain", "plain"}, {"a, b", "a, b"},           {"say \"hi\", then", "say 'hi', then"},
        {"\"", "'"},        {"  leading", "  leading"}, {"two\r\nlines", "twolines"},
        {"", ""},
    };
    QByteArray bytes;
    // All texts go into one run of bytes, so a text that read back as two items would shift every
    // one after it.
    for (const Case& c : cases) bytes += ItemText(c.text).toUtf8() + "\r\n";
    ItemReader r = ItemReader::fromBytes(bytes);
    for (const Case& c : cases) {
        QString item;
        ASSERT_TRUE(r.read(item)) << c.text.toStdString();
        EXPECT_EQ(item, c.readBack) << c.text.toStdString();
    }
    EXPECT_TRUE(r.atEnd());
}

TEST(ItemFileTest, AtomicWriterReplacesOnlyAtClose) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.txt");
    ASSERT_TRUE(WriteLines(path, {"old"}));
    {
        ItemWriter w(path, ItemWriter::Mode::Replace, true);
        w.writeText("half");
        EXPECT_EQ(fileBytes(path), QByteArray("old\r\n"));  // a reader still sees the whole old file
    }                                                       // dropped without close()
    EXPECT_EQ(fileBytes(path), QByteArray("old\r\n"));
    {
        ItemWriter w(path, ItemWriter::Mode::Replace, true);
        w.writeText("whole");
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(fileBytes(path), QByteArray("whole\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"s.txt"});  // no temporary left behind
}

TEST(ItemFileTest, AnAtomicWriterOnAFullDiskKeepsTheOldFile) {
    testing::TmpfsMount disk;
    // Where the small disk cannot be mounted the test is skipped, not failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.why().constData();
    const QString path = disk.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(WriteLines(path, {QStringLiteral("old")}));
    ItemWriter w(path, ItemWriter::Mode::Replace, true);
    w.writeText(QStringLiteral("new"));
    // The disk fills up while the lines still wait in the writer's buffer.
    QFile filler(disk.filePath(QStringLiteral("filler")));
    // Unbuffered, so that each write reports what the disk really took.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1 << 20, 'x');
    // Stops at the first write that is short or fails, which is when no whole block of 1 MiB fits
    // any more.
    while (filler.write(block) == block.size()) {
    }
    w.writeText(QStringLiteral("more"));
    // The lack of space has to come out here at the latest, and the target must still hold its old
    // line.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(fileBytes(path), "old\r\n");
}

TEST(ItemFileTest, UnreadableAndUnwritableFilesFailCleanly) {
    QTemporaryDir dir;
    ItemReader r(dir.filePath("missing.ini"));
    EXPECT_FALSE(r.isOpen());
    QString item;
    EXPECT_FALSE(r.read(item));
    bool ok = true;
    // An empty list alone could also mean an empty file; ok tells the two apart.
    EXPECT_TRUE(ReadLines(dir.filePath("missing.ini"), &ok).isEmpty());
    EXPECT_FALSE(ok);

    // Neither way of writing creates the missing folders.
    for (bool atomic : {false, true}) {
        ItemWriter w(dir.filePath("no/such/folder.ini"), ItemWriter::Mode::Replace, atomic);
        EXPECT_FALSE(w.isOpen());
        // Writing to a writer that did not open is allowed; the failure is reported again by
        // close().
        w.writeText("x");
        EXPECT_FALSE(w.close());
    }
}

}  // namespace snv
