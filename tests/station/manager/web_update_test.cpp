// The web update run's completeness: the request page a new install folder
// can build and send, the files a run could not send, and the run's tick
// that never runs inside itself.

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <set>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "shared/web_templates.h"
#include "station/manager/request_page.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using testing::SimWebTest;

// The request page split into what the web server runs and what the
// listener's browser gets: each server-side block ("<%" to "%>") in the
// browser's text is replaced by the word SERVERBLOCK.
struct ServedPage {
    QString browser;
    QStringList blocks;
    bool blocksClosed = true;
};

ServedPage serve(const QString& page) {
    ServedPage p;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = page.indexOf(QLatin1String("<%"), at);
        if (open < 0) {
            p.browser += page.mid(at);
            break;
        }
        p.browser += page.mid(at, open - at) + QStringLiteral("SERVERBLOCK");
        const qsizetype close = page.indexOf(QLatin1String("%>"), open + 2);
        if (close < 0) {
            p.blocksClosed = false;
            p.blocks << page.mid(open + 2);
            break;
        }
        p.blocks << page.mid(open + 2, close - open - 2);
        at = close + 2;
    }
    return p;
}

// What the browser's text shows: the elements around the server block, the
// form's method and target, and the name of each field in the form.
struct BrowserView {
    QString error;
    QStringList aroundBlock;  // the open elements where the server block stands in a comment
    QString formMethod, formAction;
    QStringList formFields;
};

BrowserView read(const QString& browser) {
    BrowserView v;
    QXmlStreamReader xml(browser);
    QStringList open;
    bool inForm = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString().toLower();
            open << name;
            const QXmlStreamAttributes a = xml.attributes();
            if (name == QLatin1String("form")) {
                inForm = true;
                v.formMethod = a.value(QLatin1String("method")).toString().toUpper();
                v.formAction = a.value(QLatin1String("action")).toString();
            }
            if (inForm && name == QLatin1String("input") && a.hasAttribute(QLatin1String("name")))
                v.formFields << a.value(QLatin1String("name")).toString();
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.name().toString().toLower() == QLatin1String("form")) inForm = false;
            open.removeLast();
            break;
        case QXmlStreamReader::Comment:
            if (xml.text().contains(QLatin1String("SERVERBLOCK"))) v.aroundBlock = open;
            break;
        default: break;
        }
    }
    if (xml.hasError()) v.error = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return v;
}

TEST_F(SimWebTest, ANewInstallsRequestPageIsOneWellFormedPageWhoseFormPostsT1AndWhoseScriptIsClosed) {
    // The install folder as the installer leaves it holds the page's top.
    ASSERT_TRUE(exists(QStringLiteral("web/req3a.txt")));
    QString error;
    ASSERT_TRUE(station::WriteRequestPage(QStringLiteral("c:\\ktrvsnv\\"), QStringLiteral("X1"), &error))
        << error.toStdString();
    const QString page = QString::fromUtf8(fileBytes(QStringLiteral("web/req3.asp")));
    EXPECT_TRUE(page.endsWith(QLatin1String("</SCRIPT>\r\n</body>\r\n</html>\r\n")));

    const ServedPage served = serve(page);
    EXPECT_TRUE(served.blocksClosed);
    ASSERT_EQ(served.blocks.size(), 1);
    // The block makes fs before the appended lines open the request file with it.
    const QString block = served.blocks[0];
    const qsizetype makesFs = block.indexOf(QLatin1String("Set fs = "));
    const qsizetype usesFs = block.indexOf(
        QLatin1String("Set reqf = fs.OpenTextFile( \"d:\\inetpub\\wwwroot\\X1\\newreq.txt\""));
    EXPECT_GE(makesFs, 0);
    EXPECT_GT(usesFs, makesFs);
    EXPECT_GT(block.indexOf(QLatin1String("tbl1=Request.Form (\"T1\")")), usesFs);

    const BrowserView view = read(served.browser);
    EXPECT_EQ(view.error, QString());
    EXPECT_EQ(view.aroundBlock, QStringList({"html", "body", "script"}));
    EXPECT_EQ(view.formMethod, "POST");
    EXPECT_EQ(view.formAction, "req3.asp");
    EXPECT_TRUE(view.formFields.contains(QStringLiteral("T1"))) << view.formFields.join(',').toStdString();
}

class RunTest : public testing::StandInWebTest {};

TEST_F(RunTest, ACompleteRunSendsTheRequestPageBuiltFromTheInstalledTop) {
    frmStationMgr& w = ready();
    state().Full_Upd = true;
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    const QByteArray top = fileBytes(QStringLiteral("web/req3a.txt"));
    ASSERT_FALSE(top.isEmpty());
    const QByteArray sent = server.files["FM53749/req3.asp"];
    EXPECT_TRUE(sent.startsWith(top));
    EXPECT_EQ(sent.mid(top.size()), *station::RequestPageLines(QStringLiteral("FM53749")));
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
}

// Accounts A and B in different folders (other hosts, or two users of one
// host): the index page and the request page B gets link the status page and
// the station information on A's site; in one folder (one host, one user) by
// name. The index page on disk stays as installed.
TEST_F(RunTest, BsPagesLinkTheStatusPageAndTheStationInformationOnAsSite) {
    ASSERT_TRUE(WriteWebTemplates());
    writeFile(QStringLiteral("station/webpages.txt"), "Site_UrlA,http://a.example/\r\n");
    frmStationMgr& w = ready();
    const QByteArray installed = fileBytes(QStringLiteral("web/index.htm"));
    ASSERT_TRUE(installed.contains("href='cstats.htm'"));
    const struct {
        const char* name;
        TransferAccount a, b;
        bool byName;
    } cases[] = {
        {"two hosts", {"a.example", "ua", "pa"}, {"b.example", "ub", "pb"}, false},
        {"one host, two users", {"ftp.example", "ua", "pa"}, {"ftp.example", "ub", "pb"}, false},
        {"one host, one user", {"ftp.example", "u", "p"}, {"FTP.example", "u", "p"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accounts(c.a, c.b);
        server.files.clear();
        state().Full_Upd = true;
        w.webUpdate().Start_WebUpdate(29, false);
        ASSERT_TRUE(runSequence(w));
        for (const char* page : {"FM53749/index.htm", "FM53749/req3.asp"}) {
            const QByteArray sent = server.files[QString::fromLatin1(page)];
            EXPECT_EQ(sent.contains("href='http://a.example/FM53749/cstats.htm'"), !c.byName) << page;
            EXPECT_EQ(sent.contains("href='http://a.example/FM53749/sinfo.htm'"), !c.byName) << page;
            EXPECT_EQ(sent.contains("href='cstats.htm'"), c.byName) << page;
        }
        EXPECT_EQ(fileBytes(QStringLiteral("web/index.htm")), installed);
        EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
    }
}

TEST_F(RunTest, APageThatCannotBeBuiltLeavesNoStalePageToSendAndTheRunIsNotComplete) {
    frmStationMgr& w = ready();
    writeFile(QStringLiteral("web/req3.asp"), "an old page of another station");
    QFile::remove(home.filePath(QStringLiteral("web/req3a.txt")));
    state().Full_Upd = true;
    SkipLog log;
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    EXPECT_FALSE(exists(QStringLiteral("web/req3.asp")));
    EXPECT_FALSE(server.has("req3.asp"));
    EXPECT_TRUE(server.has("left.htm"));  // the run went on
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
    EXPECT_TRUE(state().Full_Upd);
    EXPECT_TRUE(w.Label12.Caption().contains(QLatin1String("web\\req3.asp"))) << w.Label12.Caption().toStdString();
}

TEST_F(RunTest, ARunOfTheCycleWithAMissingFileGoesOnIsNotCompleteAndIsTriedAgainAtTheNextCycle) {
    frmStationMgr& w = ready();
    state().Full_Upd = true;
    QFile::remove(home.filePath(QStringLiteral("station/sinfo.htm")));
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    // Every other file went; the run is not recorded complete.
    for (const char* f : {"req3.asp", "left.htm", "djstat1.txt", "index.htm"}) EXPECT_TRUE(server.has(f)) << f;
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
    // The complete set's own files went: only the missing page is due.
    EXPECT_FALSE(state().Full_Upd);
    EXPECT_EQ(w.webUpdate().dueSteps(), std::set<int>{33});
    EXPECT_EQ(w.Label12.Caption(),
              "Web update not complete, file missing: station\\sinfo.htm - I'll try again in a minute");

    // The file is back: the next cycle after the minute runs the update again, complete this time.
    writeFile(QStringLiteral("station/sinfo.htm"), "sinfo");
    requestPasses(w);
    scheduler.runFor(61000);
    w.Web_Check();
    ASSERT_TRUE(w.Timer2.Enabled());
    ASSERT_TRUE(runSequence(w));
    EXPECT_TRUE(server.has("sinfo.htm"));
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
}

// Account A cannot be reached: the run is retried by what failed (A's page
// only, no request-file swap) after pauses of 1, 2, 4, 8, 16, then 30
// minutes, its reason logged once until it changes and the status line
// naming the account; once A answers the run completes.
TEST_F(RunTest, AFailedRunIsRetriedByWhatFailedAfterAGrowingPause) {
    frmStationMgr& w = ready();
    station::SnvstState& st = state();
    SimTransferStep aFails{7, QStringLiteral("Couldn't connect to server"), 1, 10, 1};
    bool aDown = true;
    sim->serve = [&](const TransferRequest& r) -> SimTransferStep {
        if (aDown && r.account.host.startsWith(QLatin1Char('a'))) return aFails;
        return server(r);
    };
    const auto accountLines = [](const SkipLog& log) { return log.entries().filter("account A fails").size(); };
    SkipLog log;
    st.Full_Upd = true;
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(w.Label12.Caption(),
              "Error during Web Updates - account A (a.example) fails: ErrorCode: 7 : Couldn't connect to server - "
              "I'll try again in a minute");
    EXPECT_EQ(w.webUpdate().dueSteps(), std::set<int>{33});
    EXPECT_FALSE(st.Full_Upd);  // B's files of the complete set went
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));

    // The web cycle every 27 s until the next run starts: the minutes it
    // waited after the last run ended, and the requests of that run.
    double lastEnd = Now();
    const auto nextRun = [&](double* waited) {
        for (int c = 0; c < 200; ++c) {
            w.Web_Check();
            if (w.Timer2.Enabled()) {
                *waited = (Now() - lastEnd) / kOneMinute;
                const size_t before = sim->requests.size();
                EXPECT_TRUE(runSequence(w));
                lastEnd = Now();
                QStringList sent;
                for (size_t i = before; i < sim->requests.size(); ++i) sent << requests()[static_cast<qsizetype>(i)];
                return sent;
            }
            scheduler.runFor(27000);
        }
        ADD_FAILURE() << "no retry";
        return QStringList();
    };
    for (const int pause : {1, 2, 4, 8, 16, 30, 30}) {
        SCOPED_TRACE(pause);
        double waited = 0;
        EXPECT_EQ(nextRun(&waited), QStringList({"a send FM53749/sinfo.htm"}));
        EXPECT_GE(waited, pause);
        EXPECT_LT(waited, pause + 1);  // the next status cycle after the pause
        EXPECT_EQ(w.webUpdate().retryPauseMinutes(), std::min(2 * pause, 30));
    }
    EXPECT_TRUE(w.Label12.Caption().endsWith(" - I'll try again in 30 minutes")) << w.Label12.Caption().toStdString();
    EXPECT_EQ(requests().filter(QStringLiteral("send FM53749/newreq.swp")).size(), 1);  // the first run's swap only
    EXPECT_EQ(accountLines(log), 1);

    // Another reason is logged once more and shown.
    aFails = {530, QStringLiteral("Login incorrect."), 7, 100, 5};
    double waited = 0;
    nextRun(&waited);
    EXPECT_EQ(accountLines(log), 2);
    EXPECT_TRUE(w.Label12.Caption().contains("account A (a.example) fails: ErrorCode: 530 : Login incorrect."))
        << w.Label12.Caption().toStdString();

    // A answers again: the run completes and nothing is due.
    aDown = false;
    EXPECT_EQ(nextRun(&waited), QStringList({"a send FM53749/sinfo.htm"}));
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_TRUE(w.webUpdate().dueSteps().empty());
    EXPECT_EQ(w.webUpdate().retryPauseMinutes(), 0);
}

TEST_F(RunTest, TheTickDoesNothingWhileItsMissingFileQuestionIsOpen) {
    frmStationMgr& w = ready();
    state().Full_Upd = false;
    QFile::remove(home.filePath(QStringLiteral("station/sinfo.htm")));
    ScriptedDialogs boxes;
    int nested = 0;
    // The platform keeps firing the run's timer under the modal question.
    boxes.answerMsgBox(vbYes, QStringLiteral("file number  33 is missing!")).whileOpen([&](const auto&) {
        const double step = state().Web_Step;
        for (int i = 0; i < 5; ++i) w.Timer2_Timer();
        EXPECT_EQ(state().Web_Step, step);
        EXPECT_TRUE(w.Timer2.Enabled());
        ++nested;
    });
    w.webUpdate().Start_WebUpdate(31, true);
    ASSERT_TRUE(runSequence(w));
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
}

}  // namespace
}  // namespace snv
