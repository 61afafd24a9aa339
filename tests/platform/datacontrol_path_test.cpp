#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/database.h"
#include "platform/datacontrol.h"

namespace snv {
namespace {

// Points SNV_HOME at a folder for one test.
struct HomeGuard {
    explicit HomeGuard(const QString& dir) : had(qEnvironmentVariableIsSet("SNV_HOME")), old(qgetenv("SNV_HOME")) {
        qputenv("SNV_HOME", dir.toUtf8());
    }
    ~HomeGuard() {
        if (had) {
            qputenv("SNV_HOME", old);
        } else {
            qunsetenv("SNV_HOME");
        }
    }
    bool had;
    QByteArray old;
};

TEST(DataControlPathTest, DatabaseNamedInTheProgramsFormOpensFromTheInstallFolder) {
    QTemporaryDir home;
    HomeGuard guard(home.path());
    {
        Database db = Database::create(home.filePath("dj1.mdb"));
        ASSERT_TRUE(db.executeNative("CREATE TABLE Songs (ID INTEGER PRIMARY KEY, Title TEXT)"));
    }
    DataControl data;
    data.setDatabaseName(QStringLiteral("C:\\KTRVSNV\\DJ1.MDB"));
    data.setRecordSource(QStringLiteral("Songs"));
    EXPECT_TRUE(data.Refresh()) << data.lastError().toStdString();
}

}  // namespace
}  // namespace snv
