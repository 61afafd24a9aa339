// A station information page as the station manager builds it (a new
// install's template and settings, information fields holding markup and
// script) rendered offscreen in the browser control: the load finishes
// without error, the markup shows as text and no script runs.

#include <gtest/gtest.h>

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/browser.h"
#include "platform/form.h"
#include "platform/itemfile.h"
#include "shared/station_files.h"
#include "station/manager/station_pages.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/temp_home.h"
#include "tests/support/text_lines.h"

namespace snv {
namespace {

class PageHost : public FormOf<PageHost> {
public:
    PageHost() { brw.Move(0, 0, 9000, 6000); }
    Browser brw{this};
};

// The result of a script run in the page, once it has come back.
QString evaluate(Browser& b, const QString& script) {
    QString result;
    bool done = false;
    b.view()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    return result;
}

TEST(StationPageRender, EscapedMarkupShowsAsTextAndNoScriptRuns) {
    TempHome home;
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    station::PageSettings s;
    station::PageValues v;
    v.stationId = QStringLiteral("FM53749");
    v.stationName = QStringLiteral("Rock <i>FM</i>");
    v.contact = QStringLiteral("o'neil@x.example");
    v.date = QStringLiteral("6/15/2024");
    for (int i = 0; i < station::PageValues::kFields; ++i) v.fields[i] = QStringLiteral("Field ") + QString::number(i);
    v.fields[0] = QStringLiteral("<script>document.title='ran'</script>Welcome");
    v.fields[1] = QStringLiteral("Tom & Jerry's <b>Hits</b>");
    v.fields[2] = QStringLiteral("<img src=x onerror=\"document.title='ran'\">");
    v.fields[17] = QStringLiteral("x' onmouseover='document.title=1");
    QByteArray page = FileBytes(home.filePath(QStringLiteral("station/sinfotop.txt")));
    ASSERT_FALSE(page.isEmpty());
    for (const QStringList& lines : {station::HeaderBlockLines(s, v), station::InfoTailLines(s, v)})
        for (const QString& line : lines) page += line.toUtf8() + "\r\n";
    const QString path = home.filePath(QStringLiteral("station/sinfo.htm"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(page);
    }

    PageHost& host = PageHost::instance();
    host.Show();
    Browser& b = host.brw;
    bool finished = false, ok = false;
    QObject::connect(b.view(), &QWebEngineView::loadFinished, b.view(), [&](bool success) {
        finished = true;
        ok = success;
    });
    b.Navigate(path);
    ASSERT_TRUE(waitUntil([&] { return finished && !b.Busy(); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(evaluate(b, QStringLiteral("document.title")), "Station Information");
    const QString text = evaluate(b, QStringLiteral("document.body.innerText"));
    EXPECT_TRUE(text.contains("<script>document.title='ran'</script>Welcome")) << text.toStdString();
    EXPECT_TRUE(text.contains("Tom & Jerry's <b>Hits</b>"));
    EXPECT_TRUE(text.contains("For Rock <i>FM</i>"));
    EXPECT_EQ(evaluate(b, QStringLiteral("String(document.getElementsByTagName('script').length)")), "0");
    EXPECT_EQ(
        evaluate(b, QStringLiteral("String(document.getElementsByTagName('b').length > 0 && "
                                   "[...document.getElementsByTagName('b')].some(e => e.textContent == 'Hits'))")),
        "false");
    // The quote in a link's address stays inside the attribute.
    EXPECT_EQ(evaluate(b, QStringLiteral("String([...document.links].some(a => a.hasAttribute('onmouseover')))")),
              "false");
    resetAllForms();
}

}  // namespace
}  // namespace snv
