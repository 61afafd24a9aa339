/*
 * Tests where log messages go and under which category. A category comes from the source file's
 * path; Skip and Notice write to a file between StartLogFile and StopLogFile, while a live SkipLog
 * takes the skips to itself. The file tests set SNV_LOG_FILE before StartLogFile, work in a
 * temporary home and stop the log before they look at the result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include "platform/errors.h"
#include "platform/logging.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_home.h"

namespace snv {

// The innermost known folder gives the name after the dot, so player/startup gives snv.startup. A
// path with no such folder, as player/state.cpp, or a null path gives plain snv.
TEST(LoggingTest, TheCategoryIsTheSubsystemFolderOfTheSourceFile) {
    const struct {
        const char* file;
        const char* category;
    } cases[] = {
        {"/src/platform/media_mpv.cpp", "snv.platform"},
        {"/src/shared/break_order.cpp", "snv.shared"},
        {"/src/player/startup/startup.cpp", "snv.startup"},
        {"/src/player/settings/bp_ini.cpp", "snv.settings"},
        {"/src/player/selection/selection_engine.cpp", "snv.selection"},
        {"/src/player/playout/playout_tick.cpp", "snv.playout"},
        {"/src/player/schedule/form2.cpp", "snv.schedule"},
        {"/src/player/requests/mailfrm.cpp", "snv.requests"},
        {"/src/player/library/frm_sonvare_db.cpp", "snv.library"},
        {"/src/player/recorder/enc_rep.cpp", "snv.recorder"},
        {"/src/station/manager/main.cpp", "snv.manager"},
        {"/src/station/broadcast/encoder.cpp", "snv.broadcast"},
        // The last subsystem folder in the path decides.
        {"/home/platform/src/player/playout/fader.cpp", "snv.playout"},
        {"/src/tests/player/selection/engine_test.cpp", "snv.selection"},
        {"/src/player/state.cpp", "snv"},
        {"/src/apps/snv1.cpp", "snv"},
        {nullptr, "snv"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(LogCategoryOf(c.file).categoryName(), c.category) << (c.file ? c.file : "(none)");
}

TEST(LoggingTest, SkipsAndNoticesGoToTheLogFileInTheInstallFolderButNotThoseASkipLogRecords) {
    TempHome home;
    ASSERT_TRUE(home.isValid());
    // Only the file name counts: the file is always in the install folder.
    EnvGuard file("SNV_LOG_FILE", "../elsewhere/notices.log");
    ASSERT_TRUE(StartLogFile());

    // The failure goes no further than Skip, which joins name and reason into "Test: first: no
    // such row".
    Skip("Test: first", [] { Fail(QStringLiteral("no such row")); });
    {
        // Takes the skips for as long as it lives, so the block bounds it. The file must then hold
        // two lines: the first skip and the notice.
        SkipLog recorded;
        Skip("Test: recorded", [] { Fail(QStringLiteral("not in the file")); });
        EXPECT_EQ(recorded.entries(), QStringList{"Test: recorded: not in the file"});
    }
    Notice(QStringLiteral("the players are stopped"));
    StopLogFile();
    Skip("Test: after", [] { Fail(QStringLiteral("not in the file either")); });

    QFile log(home.filePath("notices.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // Must stop the test on a mismatch, since both lines are indexed below.
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Both programs may write one file: each line names the program.
    const QString program = QStringLiteral(" ") + QCoreApplication::applicationName() + QStringLiteral(" ");
    // Only the end is compared; what stands before the program name is left open.
    EXPECT_TRUE(lines[0].endsWith(program + "snv.platform warning: Test: first: no such row"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(program + "snv.platform info: the players are stopped")) << lines[1].toStdString();
}

TEST(LoggingTest, WithoutTheSettingNoFileIsWritten) {
    TempHome home;
    EnvGuard file("SNV_LOG_FILE", QByteArray());
    // Having no file name counts as success, not as a failure to start.
    ASSERT_TRUE(StartLogFile());
    Notice(QStringLiteral("nothing to write"));
    StopLogFile();
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace snv
