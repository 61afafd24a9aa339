/*
 * Opens the system information window through its menu handler and compares what it shows with the
 * report file djsinf.txt. SNV_HOME points at a temporary folder, so the file is written there. The
 * report is built when the window loads and not when it is merely shown again, which the tests
 * detect by removing or overwriting the file between clicks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "player/startup/browse_entries.h"
#include "player/startup/frm_system_info.h"
#include "tests/support/env_guard.h"

namespace snv {

namespace {
class FrmSystemInfoTest : public ::testing::Test {
protected:
    // Forms outlive a single test, so they are reset here; otherwise the next test would find the
    // window already loaded.
    void TearDown() override { resetAllForms(); }
    QString reportPath() const { return home.filePath("djsinf.txt"); }
    QByteArray report() const {
        QFile f(reportPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before the guard below, which takes its path; members are constructed in this
    // order.
    QTemporaryDir home;
    EnvGuard snvHome{"SNV_HOME", home.path().toUtf8()};
};
}  // namespace

TEST_F(FrmSystemInfoTest, ShowsTheReportInAFixedPitchBoxAndWritesItToTheInstallFolder) {
    sysinf_Click();
    ASSERT_TRUE(frmSystemInfo::isLoaded());
    frmSystemInfo& w = frmSystemInfo::instance();
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Caption(), "System Information");

    const QString text = w.Text1.Text();
    EXPECT_TRUE(text.startsWith("Operating System     = "));
    EXPECT_TRUE(text.contains("\r\nRAM used             = "));
    EXPECT_TRUE(text.contains("\r\n\r\nDisk / :\r\nDrive Type        = "));
    // The file holds one line end more than the box.
    EXPECT_EQ(report(), (text + "\r\n").toUtf8());

    // The box shows the lines with the columns lined up.
    auto* box = qobject_cast<QPlainTextEdit*>(w.Text1.widget());
    ASSERT_NE(box, nullptr);
    // The edit widget returns plain line feeds, so the carriage returns are taken out before
    // comparing.
    EXPECT_EQ(box->toPlainText(), QString(text).replace("\r\n", "\n"));
    EXPECT_TRUE(QFontInfo(box->font()).fixedPitch());
    EXPECT_TRUE(w.Text1.Locked());
}

TEST_F(FrmSystemInfoTest, TheReportIsBuiltOncePerLoad) {
    sysinf_Click();
    // With the file gone, its return would betray a second build.
    ASSERT_TRUE(QFile::remove(reportPath()));
    frmSystemInfo::instance().Hide();

    // While loaded, the menu only shows the window again.
    sysinf_Click();
    EXPECT_TRUE(frmSystemInfo::instance().Visible());
    EXPECT_FALSE(QFile::exists(reportPath()));

    // Closed and opened again: a fresh report replaces whatever the file held.
    ASSERT_TRUE(frmSystemInfo::instance().Unload());
    {
        QFile old(reportPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than a report, so a file that was overwritten but not cut short would still
        // end in x characters.
        old.write(QByteArray(100000, 'x'));
    }
    sysinf_Click();
    EXPECT_EQ(report(), (frmSystemInfo::instance().Text1.Text() + "\r\n").toUtf8());
}

}  // namespace snv
