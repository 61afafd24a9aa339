// The web update's templates in a new install folder.
#include "shared/web_templates.h"

#include <gtest/gtest.h>

#include "tests/support/station_fixture.h"

namespace snv {
namespace {

class WebTemplatesTest : public testing::StationTest {};

TEST_F(WebTemplatesTest, ANewInstallFolderGetsThePlainIndexPageAndTheBlankRequestFile) {
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    EXPECT_EQ(fileBytes("web/newreq.txt"), "None\r\n");
    const QByteArray index = fileBytes("web/index.htm");
    EXPECT_TRUE(index.startsWith("<html>\r\n"));
    EXPECT_TRUE(index.endsWith("</html>\r\n"));

    // An existing install gets nothing new.
    writeFile("web/newreq.txt", "kept\r\n");
    QFile::remove(home.filePath("web/index.htm"));
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    EXPECT_EQ(fileBytes("web/newreq.txt"), "kept\r\n");
    EXPECT_FALSE(exists("web/index.htm"));
}

}  // namespace
}  // namespace snv
