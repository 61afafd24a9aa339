// The request page script's bytes and the station text check.

#include <gtest/gtest.h>

#include "station/manager/request_page.h"
#include "station/manager/text_check.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using testing::SimWebTest;

const QByteArray kLines =
    "Set reqf = fs.OpenTextFile( \"d:\\inetpub\\wwwroot\\X1\\newreq.txt\", 8, FALSE, FALSE )\r\n"
    "tbl1=Request.Form (\"T1\")\r\n"
    "reqf.WriteLine  tbl1\r\n"
    "reqf.Close\r\n"
    "%>\r\n"
    "-->\r\n"
    "</SCRIPT>\r\n"
    "</body>\r\n"
    "</html>\r\n";

TEST_F(SimWebTest, TheRequestPageIsTheTemplateAndNineLinesReplacedWhole) {
    settingsRow();
    station::frmStationMgr& w = load();
    station::state().Stn_Id = QStringLiteral("X1");
    for (const QByteArray& tmpl : {QByteArray("<html>\r\n<% set fs = x\r\n"), QByteArray("<html><% set fs = x")}) {
        writeFile(QStringLiteral("web/req3a.txt"), tmpl);
        writeFile(QStringLiteral("web/req3.asp"), "old page that is longer than anything");
        w.Make_ASP();
        // Without a final line end the first line continues the template's last.
        EXPECT_EQ(fileBytes(QStringLiteral("web/req3.asp")), tmpl + kLines);
    }
}

TEST_F(SimWebTest, AnUnusableStationIdOrAMissingTemplateMakesNoPage) {
    settingsRow();
    station::frmStationMgr& w = load();
    writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
    for (const char* id : {"", "X1\" ) : Evil", "a b", "a\\b", "Stätion"}) {
        EXPECT_FALSE(station::RequestPageLines(QString::fromUtf8(id))) << id;
        station::state().Stn_Id = QString::fromUtf8(id);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Cannot make ASP file - your request page will not operate"));
        w.Make_ASP();
        EXPECT_FALSE(exists(QStringLiteral("web/req3.asp"))) << id;
    }
    for (const char* id : {"FM-53_749", "X1"}) EXPECT_TRUE(station::RequestPageLines(QString::fromUtf8(id))) << id;
    station::state().Stn_Id = QStringLiteral("X1");
    QFile::remove(home.filePath(QStringLiteral("web/req3a.txt")));
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QStringLiteral("Cannot make ASP file"));
    w.Make_ASP();
    EXPECT_FALSE(exists(QStringLiteral("web/req3.asp")));
}

TEST(TextCheck, CommasAndQuotesAreRefusedOnceAndEmptyBecomesADash) {
    struct Case {
        const char* text;
        const char* after;
        bool bad;
    };
    for (const Case& c : {Case{"Good text", "Good text", false}, Case{"", "-", false}, Case{"a, b", "-", true},
                          Case{"say \"x\"", "-", true}}) {
        ScriptedDialogs boxes;
        if (c.bad) boxes.answerMsgBox(vbOK, QStringLiteral("Commas and Quotes are not allowed -- ") + c.text);
        QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(station::Tex_Check(t), c.bad) << c.text;
        EXPECT_EQ(t, QString::fromUtf8(c.after)) << c.text;
    }
}

}  // namespace
}  // namespace snv
