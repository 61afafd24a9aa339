// The station pages of PubInfPage on a fixture install folder: the three
// pages byte for byte, a missing template, and a new install's own
// templates and settings.

#include <gtest/gtest.h>

#include "station/broadcast/enc_rep.h"
#include "station/manager/station_pages.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;

const char* const kFailure =
    "There seems to be a problem with you Station Info page SOURCE FILES. Please correct the problem and retry";

// Expected pages lie in the fixture folder that SNV_FIXTURES names. The macro is joined to the
// path at compile time, so it has to be a string literal.
QByteArray golden(const char* name) {
    return FileBytes(QStringLiteral(SNV_FIXTURES "/station_pages/") + QLatin1String(name));
}

// The tests call fixture() themselves and no SetUp does, because the new install test has to run
// on the files that the install itself brings.
class StationPagesTest : public testing::SimWebTest {
protected:
    // Templates (the header's without a final line end), settings, station
    // fields and 24 information fields holding markup and quotes.
    void fixture() {
        writeFile(QStringLiteral("station/sinfotop.txt"),
                  "<html><body><table><tr><td>\r\n<p><em><strong><font size='4'><font>Info \r\n");
        writeFile(QStringLiteral("station/shdrtop.txt"),
                  "<html><body><table><tr><td>\r\n<p><em><strong><font size='4'><font>Now Playing ");
        writeFile(QStringLiteral("web/leftup.txt"), "<html><body><table>\r\n<tr>\r\n");
        writeFile(QStringLiteral("station/webpages.txt"),
                  crlf({"Site_UrlA,http://a.example/", "Site_UrlB,http://b.example/",
                        "Img_TuneBar,http://img.example/tune.gif", "Url_NetLive,http://net.example/live",
                        "Img_NetLogo,http://img.example/logo.gif", "Url_Product,http://maker.example/",
                        "Txt_Credit,\"by <a href='http://maker.example'>Maker</a>, Inc.\"",
                        "Img_ReqBanner,http://img.example/req.gif", "Dir_Live365,http://l.example/d?s=orbalink",
                        "Dir_Shoutcast,http://sc.example/?s=orbalink&amp;l=25&amp;bitrate=any",
                        "Img_Live365,http://img.example/l.gif", "Img_AudioRealm,http://img.example/ar.gif",
                        "Img_Shoutcast,http://img.example/sc.gif", "Txt_Slogan,Orbalink Network",
                        "Url_Winamp,http://winamp.example/getwinamp//", "Txt_Notice,Copyright Orbalink"}));
        writeFile(QStringLiteral("snvmain.txt"),
                  crlf({"Rock & <b>Roll</b> 'FM'", "The Hits", "DJ Tom", "tom&co@x.example", "http://home.example/",
                        "No", "http://outside.example/"}));
        QList<QByteArray> fields;
        // Numbered texts make a field that lands in the wrong place show up against the expected
        // pages.
        for (int i = 0; i < 24; ++i) fields << "Field " + QByteArray::number(i);
        fields[0] = "<script>document.title='ran'</script>Welcome";
        fields[1] = "Tom & Jerry's <b>Hits</b>";
        fields[9] = "<i>Easy</i> > Hard";
        fields[17] = "http://link.example/?a=1&b=2";
        // Fields 16 to 23 belong to the links, so 17 and 21 fix how an ampersand in an address and
        // a javascript: address come out in the pages.
        fields[21] = "javascript:alert('x')";
        QByteArray info;
        for (const QByteArray& f : fields) info += f + "\r\n";
        writeFile(QStringLiteral("station/wbinfo.txt"), info);
    }
};

// Settings, templates and fields are in place before the window loads. The first build is compared
// whole; the later ones change the streaming mode in the same window and look at the listen link.
TEST_F(StationPagesTest, TheThreePagesByteForByte) {
    settingsRow();
    fixture();
    frmStationMgr& w = load();
    w.stationInfo().PubInfPage();
    // The station fields come from the program state: the broadcaster's window is not loaded for them.
    EXPECT_FALSE(station::EncRep::isLoaded());
    EXPECT_EQ(fileBytes(QStringLiteral("station/sinfo.htm")), golden("sinfo.htm"));
    EXPECT_EQ(fileBytes(QStringLiteral("web/snvshdr.htm")), golden("snvshdr.htm"));
    EXPECT_EQ(fileBytes(QStringLiteral("web/left.htm")), golden("left.htm"));

    // The outside streaming mode (chosen as automatic broadcast, or running):
    // the listen link ends in "/snvmain.m3u" in all three pages.
    for (int way = 0; way < 2; ++way) {
        // Round 0 sets the choice alone; round 1 puts it back to "0" and sets the running speed,
        // so each sign is seen to work by itself.
        if (way == 0) w.Combo7.setText(QStringLiteral("4"));
        if (way == 1) {
            w.Combo7.setText(QStringLiteral("0"));
            state().Enc_Speed = station::SnvstState::kSpeed3rdParty;
        }
        w.stationInfo().PubInfPage();
        for (const char* page : {"station/sinfo.htm", "web/snvshdr.htm", "web/left.htm"}) {
            const QByteArray bytes = fileBytes(QLatin1String(page));
            EXPECT_FALSE(bytes.contains("snvmain.asx")) << page;
            EXPECT_TRUE(bytes.contains("href='http://b.example/FM53749/snvmain.m3u'")) << page;
        }
    }
}

// The results show the order of the build: the information page, then the header page, then the
// left frame. It stops at the header's template, so the left frame is not touched.
TEST_F(StationPagesTest, AMissingHeaderTemplateEndsTheBuildWhereItWas) {
    settingsRow();
    fixture();
    // Known old contents tell three outcomes apart: a page written anew, removed, or left as it
    // was.
    writeFile(QStringLiteral("station/sinfo.htm"), "old info");
    writeFile(QStringLiteral("web/snvshdr.htm"), "old header");
    writeFile(QStringLiteral("web/left.htm"), "old left");
    QFile::remove(home.filePath(QStringLiteral("station/shdrtop.txt")));
    frmStationMgr& w = load();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QLatin1String(kFailure));
    w.stationInfo().PubInfPage();
    boxes.verifyDone();
    // Equal to its template byte for byte: the template was copied before the build stopped, and
    // nothing of the page's body followed.
    EXPECT_EQ(fileBytes(QStringLiteral("station/sinfo.htm")), fileBytes(QStringLiteral("station/sinfotop.txt")));
    EXPECT_FALSE(exists(QStringLiteral("web/snvshdr.htm")));
    EXPECT_EQ(fileBytes(QStringLiteral("web/left.htm")), "old left");

    // The unattended automatic start logs it instead.
    state().Auto_Bc = 1;
    // Has to exist before the call whose entries it collects. No answer is scripted, since with
    // Auto_Bc at 1 the message goes to the log and no box waits for an operator.
    SkipLog log;
    w.stationInfo().PubInfPage();
    EXPECT_TRUE(log.entries().join('\n').contains(QLatin1String(kFailure)));
}

TEST_F(StationPagesTest, ANewInstallMakesPagesFromItsOwnTemplatesAndDefaults) {
    settingsRow();
    frmStationMgr& w = load();
    w.stationInfo().PubInfPage();
    const QByteArray info = fileBytes(QStringLiteral("station/sinfo.htm"));
    const QByteArray header = fileBytes(QStringLiteral("web/snvshdr.htm"));
    const QByteArray left = fileBytes(QStringLiteral("web/left.htm"));
    EXPECT_TRUE(info.startsWith(fileBytes(QStringLiteral("station/sinfotop.txt"))));
    EXPECT_TRUE(header.startsWith(fileBytes(QStringLiteral("station/shdrtop.txt"))));
    EXPECT_TRUE(left.startsWith(fileBytes(QStringLiteral("web/leftup.txt"))));
    // The template leaves open what the header block closes.
    EXPECT_TRUE(
        header.contains("<font size='4' face='Arial' color='#FFFF00'><font>Now Playing \r\n</font><font "
                        "color='#FFFFFF'>For Orbalink</font></font></strong></em></p>\r\n"));
    // Empty hosts: the fixed paths and queries stay; without A's site address
    // the status page is linked by its name.
    EXPECT_TRUE(left.contains("<a href='cstats.htm' target='_blank'>"));
    EXPECT_TRUE(header.contains("<a href='/cgi-bin/directory.cgi?searchdesc=orbalink' target='_blank'>"));
    EXPECT_TRUE(header.contains("<a href='/?s=orbalink&amp;l=25&amp;bitrate=any' target='_blank'>"));
    EXPECT_TRUE(header.contains("<a href='/windows/windowsmedia/en/download/default.asp' target='_blank'>"));
    // The closing tags at the very end show that the page was completed and not stopped midway, as
    // in the test before.
    EXPECT_TRUE(info.endsWith("</body>\r\n</html>\r\n"));
}

TEST_F(StationPagesTest, TheSettingsFileOverridesOnlyWhatItNames) {
    // Txt_Slogan has no comma and becomes empty, and Unknown is passed over. The number in a
    // Net_Featured name counts from 1: Net_Featured2 sets the address at index 1,
    // Net_FeaturedTitle3 the title at index 2. The quotes keep the comma inside that title.
    writeFile(QStringLiteral("station/webpages.txt"),
              crlf({"Net_Url,http://net.example/", "Txt_Slogan", "Unknown,x", "Net_Featured2,mms://f2.example/",
                    "Net_FeaturedTitle3,\"Third, Best\"", "Flag_Stream,mms://flag.example/"}));
    // The path has the program's own form, with drive and backslashes, and reaches the file
    // written above in the test's folder.
    const station::PageSettings s = station::ReadPageSettings(QStringLiteral("c:\\ktrvsnv\\station\\webpages.txt"));
    EXPECT_EQ(s.Net_Url, "http://net.example/");
    EXPECT_EQ(s.Txt_Slogan, "");
    EXPECT_EQ(s.Net_Featured[1].second, "mms://f2.example/");
    // Address and title are separate settings, so the address given for this entry leaves its
    // default title alone.
    EXPECT_EQ(s.Net_Featured[1].first, "Orbalink Flagship");
    EXPECT_EQ(s.Net_Featured[2].first, "Third, Best");
    EXPECT_EQ(s.Flag_Stream, "mms://flag.example/");
    EXPECT_EQ(s.Dir_Live365, "/cgi-bin/directory.cgi?searchdesc=orbalink");
    EXPECT_EQ(s.Site_UrlA, "");
}

// The pages account B gets (left frame, index, request page) link the status
// page and the station information where account A has them: by name only
// where both accounts log in to one folder (the same host and user).
TEST(StationPages, PagesOfBLinkThePagesOfAWhereTheyAreSent) {
    // Leading blanks and the case of the host do not count, and a host without a port means port
    // 21, so "ftp.example" equals "ftp.example:21". Another port, user or host makes the folders
    // separate.
    const struct {
        const char *hostA, *userA, *hostB, *userB;
        bool separate;
    } folders[] = {
        {"ftp.example:21", "station", " FTP.example:21", "station", false},
        {"ftp.example", "station", "ftp.example:21", " station", false},
        {"ftp.example:21", "station", "ftp.example:2121", "station", true},
        {"ftp.example", "stationa", "ftp.example", "stationb", true},
        {"a.example", "station", "b.example", "station", true},
    };
    for (const auto& f : folders)
        EXPECT_EQ(station::SeparateFolders(QString::fromLatin1(f.hostA), QString::fromLatin1(f.userA),
                                           QString::fromLatin1(f.hostB), QString::fromLatin1(f.userB)),
                  f.separate)
            << f.hostA << " " << f.userA << " / " << f.hostB << " " << f.userB;
    station::PageSettings s;
    // The ampersand shows whether the id is escaped: inside an address it has to appear as an
    // entity.
    const QString id = QStringLiteral("FM&1");
    // No site address for A: by name (beside the page on a shared host).
    EXPECT_EQ(station::PageOnALink(s, id, true, QStringLiteral("cstats.htm")), "cstats.htm");
    s.Site_UrlA = QStringLiteral("http://a.example/");
    // One shared folder: the bare name is enough, even with a site address set.
    EXPECT_EQ(station::PageOnALink(s, id, false, QStringLiteral("cstats.htm")), "cstats.htm");
    EXPECT_EQ(station::PageOnALink(s, id, true, QStringLiteral("sinfo.htm")), "http://a.example/FM&amp;1/sinfo.htm");

    // Two links to change and three to leave. The name has to match whole, so mycstats.htm and
    // cstats.html stay, while HREF in capitals and either kind of quote are accepted and kept as
    // written.
    const QByteArray page =
        "<a href='cstats.htm'>Now</a> <A HREF=\"sinfo.htm\">Info</A> <a href='req3.asp'>Req</a> "
        "<a href='mycstats.htm'>x</a> <a href='cstats.html'>y</a>";
    EXPECT_EQ(
        station::PointLinksToA(page, s, QStringLiteral("FM1"), true),
        QByteArray("<a href='http://a.example/FM1/cstats.htm'>Now</a> <A HREF=\"http://a.example/FM1/sinfo.htm\">"
                   "Info</A> <a href='req3.asp'>Req</a> <a href='mycstats.htm'>x</a> <a href='cstats.html'>y</a>"));
    EXPECT_EQ(station::PointLinksToA(page, s, QStringLiteral("FM1"), false), page);
}

TEST(StationPages, HtmlEscapeAndDefaultsOfTheLinkFields) {
    // Each character is replaced once. Were the ampersand done after the others, a less-than sign
    // would first become its entity and then have that entity's own ampersand replaced.
    EXPECT_EQ(station::HtmlEscape(QStringLiteral("a&b<c>d\"e'f")), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    station::PageSettings s;
    // Places 0 and 2 come from Net_Url and Url_Product and stay empty until those are set; place 3
    // is the path that the station information editor shows in its last field by default.
    EXPECT_EQ(station::InfoLinkDefaults(s),
              (std::array<QString, 4>{"", "Sonvare Music System", "", "/cgi-bin/directory.cgi?autostart=orbalink"}));
    s.Net_Url = QStringLiteral("http://net.example/");
    s.Url_Product = QStringLiteral("http://maker.example/");
    EXPECT_EQ(station::InfoLinkDefaults(s)[0], "http://net.example/");
    EXPECT_EQ(station::InfoLinkDefaults(s)[2], "http://maker.example/");
}

}  // namespace
}  // namespace snv
