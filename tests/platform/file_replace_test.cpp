/*
 * Checks copyReplacing on real files in a temporary folder: a copy that succeeds leaves the target
 * with exactly the source's bytes, and one that fails gives a reason and changes nothing. Both
 * tests end by listing the folder, where a leftover temporary would show.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace snv {
namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker keeps a missing file from looking like an empty one.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FileReplaceTest, CopyReplacesTheTargetWholeAndLeavesNoTemporary) {
    QTemporaryDir dir;
    write(dir.filePath("rec.asf"), "new");
    // Longer than the new content, so writing over it without truncating would leave old bytes at
    // the end.
    write(dir.filePath("out.asf"), "an older and longer file");
    QString why;
    ASSERT_TRUE(copyReplacing(dir.filePath("rec.asf"), dir.filePath("out.asf"), &why)) << why.toStdString();
    EXPECT_EQ(read(dir.filePath("out.asf")), "new");
    EXPECT_EQ(read(dir.filePath("rec.asf")), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FileReplaceTest, FailedCopiesLeaveSourceAndTargetAsTheyWere) {
    QTemporaryDir dir;
    write(dir.filePath("rec.asf"), "recording");
    const struct {
        const char* name;
        QString from, to, reason;
    } cases[] = {
        {"missing source", dir.filePath("none.asf"), dir.filePath("out.asf"), "is not there"},
        {"target is the source", dir.filePath("rec.asf"), dir.filePath("./rec.asf"), "the file itself"},
        {"no such folder", dir.filePath("rec.asf"), dir.filePath("no/such/out.asf"), "cannot write"},
    };
    // The second case spells the source as ./rec.asf, so comparing the two path strings would not
    // show that they are the same file.
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(copyReplacing(c.from, c.to, &why)) << c.name;
        EXPECT_TRUE(why.contains(c.reason)) << c.name << ": " << why.toStdString();
        EXPECT_EQ(read(dir.filePath("rec.asf")), "recording") << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rec.asf"});
}

}  // namespace
}  // namespace snv
