#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/cd.h"
#include "platform/cd_mci.h"
#include "platform/cd_real.h"

namespace snv {

namespace {

// Opening reports "no drive" with its code and text, leaves nothing open, and
// the device stays usable for the closing commands the window sends.
void expectNoDrive(CdDevice& cd) {
    QString reply = QStringLiteral("untouched");
    const int code = cd.mciSendString(QStringLiteral("open cdaudio alias cd wait shareable"), reply);
    EXPECT_EQ(code, CdErr::CannotLoadDriver);
    EXPECT_EQ(reply, "untouched");
    EXPECT_TRUE(cd.mciGetErrorString(code).contains(QStringLiteral("no CD drive")));
    EXPECT_EQ(cd.mciSendString(QStringLiteral("status cd media present"), reply), CdErr::InvalidDeviceName);
    EXPECT_EQ(cd.mciSendString(QStringLiteral("play cd"), reply), CdErr::InvalidDeviceName);
    EXPECT_EQ(cd.mciSendString(QStringLiteral("close all"), reply), CdErr::None);
}

}  // namespace

TEST(CdRealTest, MissingDevicePathReportsNoDrive) {
    MciCdDevice cd(std::make_unique<RealCdBackend>(QStringLiteral("/nonexistent/sr9")));
    expectNoDrive(cd);
}

TEST(CdRealTest, DeviceThatIsNoCdDriveReportsNoDrive) {
    MciCdDevice cd(std::make_unique<RealCdBackend>(QStringLiteral("/dev/null")));
    expectNoDrive(cd);
}

TEST(CdRealTest, DefaultDeviceOnAMachineWithoutDriveReportsNoDrive) {
    for (const char* path : {"/dev/cdrom", "/dev/dvd", "/dev/sr0", "/dev/scd0", "/dev/hda"}) {
        if (QFileInfo::exists(QString::fromLatin1(path))) GTEST_SKIP() << "this machine has a drive at " << path;
    }
    qunsetenv("SNV_SIMULATED_CD");
    auto cd = CreateCdDevice();
    expectNoDrive(*cd);
    // A second attempt, as after the operator reopens the CD window, fails the same way.
    expectNoDrive(*cd);
}

}  // namespace snv
