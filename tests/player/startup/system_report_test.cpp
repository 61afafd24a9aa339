/*
 * Checks the system report: its lines, the text joined from them and the file written from that
 * text. SystemInfoLines turns a filled SystemInfoValues into lines, SystemInfoText ends each with
 * CR LF, and WriteSystemInfo stores the text with one more line end. MakeSystemInfoReport does all
 * of this for a System and returns the text. Fixed sample values allow an exact comparison, while
 * the report of the real machine is checked by its labels, number formats and line positions.
 */
#include "player/startup/system_report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace snv {

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison fails
// with a readable reason.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The nested braces fill the structs by position, so a change in their field order silently moves
// values to other lines.
SystemInfoValues sampleValues() {
    SystemInfoValues v;
    v.os = {6, 1, "Debian GNU/Linux 12 (bookworm)"};
    v.userName = "dj";
    v.winDir = "/home/dj/";
    v.systemDir = "/usr/lib/";
    v.tempDir = "/tmp/";
    v.keyboardType = "pc105";
    v.functionKeys = "-";
    v.computerName = "studio";
    // Type, number of processors, mask of the active ones: four processors set the bits 1 + 2 + 4
    // + 8 = 15, which the report prints as #15.
    v.processor = {"Intel(R) Core(TM) i5", 4, 15};
    v.memory = {42, 16303324, 9456000};
    // Removable, fixed, CD-ROM, RAM, network. Two fixed drives against one in the list below show
    // that the lines print these counts as given and do not recount the disks.
    v.counts = {1, 2, 1, 0, 0};
    // A total of 0 means no disk, so the second entry prints "No disk loaded" and dashes. The
    // third has a total but nothing free and still prints "0 KBytes": the total decides, not the
    // free space.
    v.disks = {{"/", "Fixed drive", {250059350, 123456}, "NoName", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
               {"/media/cdrom", "CD-ROM drive", {0, 0}, "", ""},
               {"/media/stick", "Removable drive", {999, 0}, "MUSIC", "1E5A-3C2B"}};
    return v;
}

// The label part of each line: up to and including "= " (and a "#"), or
// the whole line when it has no equals sign.
QStringList labelsOf(const QStringList& lines) {
    // Stops at the first equals sign, so a value may hold others. "Active Processor     = #15"
    // gives everything up to and including the #, which leaves the bare number 15 as the value.
    static const QRegularExpression label(QStringLiteral("^([^=]*= #?)"));
    QStringList out;
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = label.match(l);
        out << (m.hasMatch() ? m.captured(1) : l);
    }
    return out;
}

// The layout test addresses lines by their index in this list: 9 and 10 are the processor number
// and mask, 12 to 14 the memory, 15 the blank line and 16 to 20 the drive counts. A line added
// here shifts those numbers.
const QStringList kHeadLabels = {
    "Operating System     = ", "Windows version      = ", "User name            = ",  "Windows Directory    = ",
    "System Directory     = ", "Temp Directory       = ", "Keyboard Type        = ",  "Functionkeys         = ",
    "Computername         = ", "Number of Processors = ", "Active Processor     = #", "Processor Type       = ",
    "Total RAM            = ", "Free RAM             = ", "RAM used             = ",  "",
    "Removable drives     = ", "Fixed drives         = ", "CD-ROM drives        = ",  "RAM drives           = ",
    "Network drives       = ",
};

// With the blank line and the "Disk" title before them, these five make the seven lines of a
// drive's block.
const QStringList kDiskLabels = {"Drive Type        = ", "Total disk space  = ", "Free disk space   = ",
                                 "Volumelabel       = ", "Serial Number     = "};

}  // namespace

TEST(SystemReportTest, LinesForGivenValues) {
    const QStringList expected = {
        "Operating System     = Debian GNU/Linux 12 (bookworm)",
        "Windows version      = 6.1",
        "User name            = dj",
        "Windows Directory    = /home/dj/",
        "System Directory     = /usr/lib/",
        "Temp Directory       = /tmp/",
        "Keyboard Type        = pc105",
        "Functionkeys         = -",
        "Computername         = studio",
        "Number of Processors = 4",
        "Active Processor     = #15",
        "Processor Type       = Intel(R) Core(TM) i5",
        "Total RAM            = 16303324 Kb",
        "Free RAM             = 9456000 Kb",
        "RAM used             = 42 %",
        "",
        "Removable drives     = 1",
        "Fixed drives         = 2",
        "CD-ROM drives        = 1",
        "RAM drives           = 0",
        "Network drives       = 0",
        "",
        "Disk / :",
        "Drive Type        = Fixed drive",
        "Total disk space  = 250.059.350 KBytes",
        "Free disk space   = 123.456 KBytes",
        "Volumelabel       = NoName",
        "Serial Number     = 3F2504E0-4F89-11D3-9A0C-0305E82C3301",
        "",
        "Disk /media/cdrom :",
        "Drive Type        = CD-ROM drive",
        "Total disk space  = No disk loaded",
        "Free disk space   = -",
        "Volumelabel       = -",
        "Serial Number     = -",
        "",
        "Disk /media/stick :",
        "Drive Type        = Removable drive",
        "Total disk space  = 999 KBytes",
        "Free disk space   = 0 KBytes",
        "Volumelabel       = MUSIC",
        "Serial Number     = 1E5A-3C2B",
    };
    EXPECT_EQ(SystemInfoLines(sampleValues()), expected);
}

TEST(SystemReportTest, FileHoldsTheBoxTextAndOneMoreLineEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djsinf.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));  // an older, longer report
    }
    const QString text = SystemInfoText({"a = 1", "", QString::fromUtf8("Disk /m\xC3\xBCsic :")});
    EXPECT_EQ(text, QString::fromUtf8("a = 1\r\n\r\nDisk /m\xC3\xBCsic :\r\n"));
    // The old file is longer than the new text, so the comparison below fails unless the write
    // truncates it.
    ASSERT_TRUE(WriteSystemInfo(text, path));
    EXPECT_EQ(fileBytes(path), QByteArray("a = 1\r\n\r\nDisk /m\xC3\xBCsic :\r\n\r\n"));
    // /dev/null is not a folder, so no file can be created below it, whatever rights the user has.
    EXPECT_FALSE(WriteSystemInfo(text, "/dev/null/djsinf.txt"));
}

TEST(SystemReportTest, ThisMachinesReportHasTheLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath("djsinf.txt");
    const System sys;
    const QString text = MakeSystemInfoReport(sys, path);
    EXPECT_EQ(fileBytes(path), (text + "\r\n").toUtf8());

    ASSERT_TRUE(text.endsWith("\r\n"));
    // Without chopping the last CR LF, split would add an empty element at the end and the line
    // count would be one too high.
    const QStringList lines = text.chopped(2).split("\r\n");
    // A second reading of the mount table: the checks below need it to match the one the report
    // was made from, so a drive mounted in between would fail the test.
    const QStringList roots = sys.DriveList();
    ASSERT_FALSE(roots.isEmpty());
    // Stops the test on a wrong count, because the code below indexes the lines directly. Two
    // drives, for example, need 21 + 14 = 35 lines.
    ASSERT_EQ(lines.size(), kHeadLabels.size() + 7 * roots.size());
    const QStringList labels = labelsOf(lines);
    EXPECT_EQ(labels.mid(0, kHeadLabels.size()), kHeadLabels);

    // Numbers without a leading blank.
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (int i : {9, 10, 16, 17, 18, 19, 20}) {
        EXPECT_TRUE(number.match(lines[i].mid(labels[i].size())).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(lines[1].mid(labels[1].size())).hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+ Kb$").match(lines[12].mid(labels[12].size())).hasMatch())
        << lines[12].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+ Kb$").match(lines[13].mid(labels[13].size())).hasMatch())
        << lines[13].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d+ %$").match(lines[14].mid(labels[14].size())).hasMatch())
        << lines[14].toStdString();

    // The drive counts add up to the blocks.
    int counted = 0;
    for (int i = 16; i <= 20; ++i) counted += lines[i].mid(labels[i].size()).toInt();
    // Holds because a listed drive has exactly one of the five kinds.
    EXPECT_EQ(counted, roots.size());

    // One block per drive, in the drive list's order, with grouped sizes.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(\\.\\d{3})* KBytes$"));
    bool sawRoot = false;
    for (qsizetype k = 0; k < roots.size(); ++k) {
        // The block's blank line. For the second drive k is 1 and the block starts at 21 + 7 = 28,
        // with the title at 29 and the five values at 30 to 34.
        const qsizetype at = kHeadLabels.size() + 7 * k;
        EXPECT_EQ(lines[at], "");
        EXPECT_EQ(lines[at + 1], "Disk " + roots[k] + " :");
        EXPECT_EQ(labels.mid(at + 2, 5), kDiskLabels) << roots[k].toStdString();
        EXPECT_FALSE(lines[at + 2].mid(kDiskLabels[0].size()).isEmpty());
        // A drive whose space reads as 0 has no sizes to match, so the rest of its block is
        // skipped.
        if (lines[at + 3] == "Total disk space  = No disk loaded") {
            EXPECT_EQ(lines[at + 4], "Free disk space   = -");
            continue;
        }
        EXPECT_TRUE(grouped.match(lines[at + 3].mid(kDiskLabels[1].size())).hasMatch()) << lines[at + 3].toStdString();
        EXPECT_TRUE(grouped.match(lines[at + 4].mid(kDiskLabels[2].size())).hasMatch()) << lines[at + 4].toStdString();
        EXPECT_FALSE(lines[at + 5].mid(kDiskLabels[3].size()).isEmpty());
        EXPECT_FALSE(lines[at + 6].mid(kDiskLabels[4].size()).isEmpty());
        // Reached only by blocks with real sizes, so a root file system reported as "No disk
        // loaded" fails the check after the loop.
        if (roots[k] == "/") sawRoot = true;
    }
    EXPECT_TRUE(sawRoot) << "the root file system has a block with its space";
}

}  // namespace snv
