// The player playlists and the station record as lines.

#include <gtest/gtest.h>

#include "station/manager/player_files.h"
#include "tests/station/manager/web_fixture.h"

namespace snv {
namespace {

using station::PageSettings;
using station::PlayerStation;
using station::PlayerStream;

// The first and third featured stations share the name "Feat A" but have different addresses. A
// builder that merged or looked up entries by name would lose one of them, so keep the duplicate
// when changing these values.
PageSettings settings() {
    PageSettings s;
    s.Site_UrlB = QStringLiteral("http://b.example/");
    s.Net_Url = QStringLiteral("http://net.example/");
    s.Img_AsxLogo = QStringLiteral("http://net.example/logo.gif");
    s.Url_ProductInfo = QStringLiteral("http://maker.example/info.htm");
    s.Img_AsxBanner = QStringLiteral("http://net.example/banner.gif");
    s.Flag_Title = QStringLiteral("Flagship");
    s.Flag_Owner = QStringLiteral("Net Owner");
    s.Flag_Stream = QStringLiteral("mms://net.example/flag");
    s.Net_Featured = {{{QStringLiteral("Feat A"), QStringLiteral("http://f1.example/")},
                       {QStringLiteral("Feat B"), QStringLiteral("http://f2.example/")},
                       {QStringLiteral("Feat A"), QStringLiteral("http://f3.example/")}}};
    return s;
}

// The values carry the characters that need escaping in markup (&, <, >, " and '), and the plain
// formats must pass them through untouched. The home address at the end shows up in the station
// record, not in the .asx text.
const PlayerStation kStation{QStringLiteral("Rock & <Roll> FM"), QStringLiteral("Jerry's \"Hits\""),
                             QStringLiteral("DJ <b>Tom</b>"), QStringLiteral("tom&co@x.example"),
                             QStringLiteral("http://home.example/?a=1&b=2")};

// The ref is a finished tag that goes into the .asx as it stands, while the links are bare
// addresses: the local one for the .m3u, the internet one for the .ram. The outside link is filled
// although outsideStream keeps its default, so the on-air test also shows that a filled link alone
// does not switch the mode.
PlayerStream onAir() {
    PlayerStream p;
    p.ref = QStringLiteral("<Ref href = \"http://10.0.0.5:8501\"/>");
    p.localLink = QStringLiteral("msbd://10.0.0.5:7007");
    p.internetLink = QStringLiteral("http://10.0.0.5:8501");
    p.outsideLink = QStringLiteral("http://outside.example/listen?a=1&b=<2>");
    return p;
}

TEST(PlayerFiles, TheAsxOnTheAirEscapesTheOperatorsValues) {
    const station::PlayerFiles f = station::PlayerFileLines(settings(), QStringLiteral("FM53749"), kStation, onAir());
    const QString expected = QStringLiteral(
        "<ASX version = \"3.0\">\n"
        "<Base href= \"http://net.example/\" />\n"
        "<Title>Rock &amp; &lt;Roll&gt; FM</Title>\n"
        "<Entry>\n"
        "<Title>Jerry&#39;s &quot;Hits&quot;</Title>\n"
        "<Abstract>Sonvare Music System Home Page </Abstract>\n"
        "<Copyright>tom&amp;co@x.example</Copyright>\n"
        "<Author>DJ &lt;b&gt;Tom&lt;/b&gt;</Author>\n"
        "<Logo href =  \"http://net.example/logo.gif\" Style = \"ICON\" />\n"
        "<MoreInfo href =  \"http://maker.example/info.htm\" target= \"new\" />\n"
        "<Banner href =  \"http://net.example/banner.gif\" >\n"
        "<Abstract>This is a Orbalink Network Station, Click here to request a song </Abstract>\n"
        "<MoreInfo href = \"http://b.example/FM53749\" target= \"new\" />\n"
        "</Banner>\n"
        "<Ref href = \"http://10.0.0.5:8501\"/>\n"
        "</Entry>\n"
        "<Entry>\n"
        "<Title>Flagship</Title>\n"
        "<Abstract>Sonvare Music System Home Page </Abstract>\n"
        "<Copyright>Net Owner</Copyright>\n"
        "<Author>Net Owner</Author>\n"
        "<Logo href =  \"http://net.example/logo.gif\" Style = \"ICON\" />\n"
        "<MoreInfo href =  \"http://maker.example/info.htm\" target= \"new\" />\n"
        "<Banner href =  \"http://net.example/banner.gif\" >\n"
        "<Abstract>This the Orbalink Flagship Network Station, Click here to request a song </Abstract>\n"
        "<MoreInfo href = \"http://net.example/\" target= \"new\" />\n"
        "</Banner>\n"
        "<Ref href = \"mms://net.example/flag\"/>\n"
        "</Entry>\n"
        "</ASX>");
    EXPECT_EQ(f.asx.join('\n'), expected);
    // Two lines per featured station, in the order of the settings, the same in both playlists.
    const QString featured = QStringLiteral(
        "#EXTINF:-1,Feat A\nhttp://f1.example/\n#EXTINF:-1,Feat B\nhttp://f2.example/\n#EXTINF:-1,Feat "
        "A\nhttp://f3.example/");
    // The playlists stay plain lines.
    EXPECT_EQ(f.m3u.join('\n'), "#EXTM3U\n#EXTINF:-1,Rock & <Roll> FM\nmsbd://10.0.0.5:7007\n" + featured);
    EXPECT_EQ(f.ram.join('\n'), "#EXTM3U\n#EXTINF:-1,Rock & <Roll> FM\nhttp://10.0.0.5:8501\n" + featured);
}

TEST(PlayerFiles, OffTheAirAndInTheOutsideStreamingMode) {
    // Off the air: whatever the broadcaster's links show (here nothing).
    PlayerStream off;
    // A missing ref leaves an empty line instead of shortening the list, so the .asx keeps its 30
    // lines and the flagship entry its place. Index 14 is the station's own Ref line.
    station::PlayerFiles f = station::PlayerFileLines(settings(), QStringLiteral("FM53749"), kStation, off);
    EXPECT_EQ(f.asx.size(), 30);
    EXPECT_EQ(f.asx[14], "");
    EXPECT_EQ(f.m3u[2], "");
    EXPECT_EQ(f.ram[2], "");

    // The outside program's link everywhere; escaped in the asx only.
    PlayerStream outside = onAir();
    // The ref and both other links are still set here, so the flag has to override them in the
    // three files.
    outside.outsideStream = true;
    f = station::PlayerFileLines(settings(), QStringLiteral("FM53749"), kStation, outside);
    EXPECT_EQ(f.asx[14], "<Ref href = \"http://outside.example/listen?a=1&amp;b=&lt;2&gt;\"/>");
    EXPECT_EQ(f.m3u[2], "http://outside.example/listen?a=1&b=<2>");
    EXPECT_EQ(f.ram[2], "http://outside.example/listen?a=1&b=<2>");
    // Three lines for the station (header, title, address) plus two for each of the three featured
    // ones: 3 + 3 * 2 = 9.
    EXPECT_EQ(f.m3u.size(), 9);
}

TEST(PlayerFiles, AFeaturedStationWithoutAnAddressIsLeftOut) {
    PageSettings s = settings();
    // One address is null and the other only blanks; both count as no address.
    s.Net_Featured[1].second = QString();
    s.Net_Featured[2].second = QStringLiteral("  ");
    station::PlayerFiles f = station::PlayerFileLines(s, QStringLiteral("FM53749"), kStation, onAir());
    for (const QStringList& list : {f.m3u, f.ram}) {
        // Skipping the station's three lines leaves only the featured part, so a title left behind
        // without its address would show up here.
        EXPECT_EQ(list.mid(3), QStringList({"#EXTINF:-1,Feat A", "http://f1.example/"}));
        // A null QString equals an empty one, so this finds an empty line of either kind.
        EXPECT_FALSE(list.contains(QString())) << list.join('|').toStdString();
    }
    // With the default settings (no featured addresses) the playlists hold the station's entry alone.
    f = station::PlayerFileLines(PageSettings(), QStringLiteral("FM53749"), kStation, onAir());
    EXPECT_EQ(f.m3u, QStringList({"#EXTM3U", "#EXTINF:-1,Rock & <Roll> FM", "msbd://10.0.0.5:7007"}));
    EXPECT_EQ(f.ram, QStringList({"#EXTM3U", "#EXTINF:-1,Rock & <Roll> FM", "http://10.0.0.5:8501"}));
}

TEST(PlayerFiles, TheStationRecordOnAndOffTheAir) {
    const QStringList status = testing::itemsOf(testing::WebTest::statusList());
    station::RecordValues r;
    r.listenLink = QStringLiteral("http://b.example/FM53749/snvmain.asx");
    r.time = QStringLiteral("12:00:00 PM");
    r.maxListeners = 5;
    r.presetName = QStringLiteral("56K");
    // Seven is above the maximum of 5 and a preset is named, yet the record off the air must read
    // "n0" and "Off": both values are ignored until onAir is set.
    r.listeners = QStringLiteral("7");
    const QString tail = QStringLiteral(
        "Rock & <Roll> FM\nJerry's \"Hits\"\nDJ <b>Tom</b>\nhttp://home.example/?a=1&b=2\nPlaying requests\nSong "
        "10 - Artist\nNow Song - Now Artist\nOrbalink Plays All The Hits! Current Time: 12:00:00 PM\nWeb requests "
        "are delayed 1hr due to RIAA rules");
    auto lines = station::StationRecordLines(r, kStation, status);
    // The result may hold no record, so the test must stop here before it is dereferenced.
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 13);
    EXPECT_EQ(lines->join('\n'), "http://b.example/FM53749/snvmain.asx\nOff 12:00:00 PM\nn0\nOff\n" + tail);

    r.onAir = true;
    struct Case {
        const char* listeners;
        const char* line3;
    };
    // "M" from the maximum plus one.
    for (const Case& c : {Case{"0", "n0"}, Case{"5", "n5"}, Case{"6", "M6"}, Case{"12", "M12"}}) {
        r.listeners = QLatin1String(c.listeners);
        lines = station::StationRecordLines(r, kStation, status);
        ASSERT_TRUE(lines);
        // "On" is followed by two blanks and "Off" by one, so the time starts at the same column
        // in both.
        EXPECT_EQ(lines->mid(1, 3), QStringList({"On  12:00:00 PM", c.line3, "n56K"})) << c.listeners;
        EXPECT_EQ(lines->mid(4).join('\n'), tail);
    }
    // A short status list makes no record.
    EXPECT_FALSE(station::StationRecordLines(r, kStation, status.mid(0, 13)));
}

}  // namespace
}  // namespace snv
