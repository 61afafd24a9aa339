#pragma once
// The page and player settings of the station manager: the public addresses
// of its two web sites and the network, maker and outside-service addresses,
// images and texts that the station pages (station_pages.h) and the player
// playlists (player_files.h) link to. They are HTML or XML by design and go
// into the pages as they are (an "&" that belongs in an address is written
// "&amp;").
//
// Every host is empty by default, so a new install makes valid pages whose
// links keep only their fixed paths and queries and point nowhere real.
// The operator sets them in station\webpages.txt below the install folder:
// one setting a line, its name and its value as two items ("Site_UrlA",
// "http://www.example.net/"; a value holding a comma in double quotes).
// Names it does not know are ignored; a setting not in the file keeps its
// default; a missing file gives the defaults.

#include <QString>
#include <array>
#include <utility>

namespace snv::station {

struct PageSettings {
    // The station pages.
    QString Site_UrlA;  // ends in "/"; one folder per station id below it
    QString Site_UrlB;
    QString Img_TuneBar;
    QString Url_NetLive;
    QString Img_NetLogo;
    QString Url_Product;
    QString Txt_Credit = QStringLiteral("Sonvare Music System");
    QString Img_ReqBanner;
    QString Dir_Live365 = QStringLiteral("/cgi-bin/directory.cgi?searchdesc=orbalink");
    QString Dir_AudioRealm = QStringLiteral("/index.html?freestring=orbalink");
    QString Dir_Shoutcast = QStringLiteral("/?s=orbalink&amp;l=25&amp;bitrate=any");
    QString Img_Live365, Img_AudioRealm, Img_Shoutcast;
    QString Txt_Slogan = QStringLiteral("Orbalink Network");
    QString Url_Winamp = QStringLiteral("/getwinamp//");
    QString Url_RealPlayer = QStringLiteral("/player");
    QString Url_WinMedia = QStringLiteral("/windows/windowsmedia/en/download/default.asp");
    QString Txt_Notice = QStringLiteral("Orbalink Network");

    // The player playlists.
    QString Net_Url;
    QString Img_AsxLogo;
    QString Url_ProductInfo;
    QString Img_AsxBanner;
    QString Flag_Title = QStringLiteral("Orbalink Flagship Station");
    QString Flag_Owner = QStringLiteral("Orbalink Network");
    QString Flag_Stream;
    // Title and stream address; the first and third share their title.
    static constexpr int kFeatured = 3;
    std::array<std::pair<QString, QString>, kFeatured> Net_Featured{{{QStringLiteral("Orbalink Featured"), {}},
                                                                     {QStringLiteral("Orbalink Flagship"), {}},
                                                                     {QStringLiteral("Orbalink Featured"), {}}}};

    // The default texts of the station information fields 17, 18, 19 and 23.
    QString Inf_Link1Url;  // 17: the network's home (Net_Url unless set)
    QString Inf_MakerName = QStringLiteral("Sonvare Music System");
    QString Inf_MakerSite;  // 19: the maker's product site (Url_Product unless set)
    QString Inf_Link4Url = QStringLiteral("/cgi-bin/directory.cgi?autostart=orbalink");
};

inline QString PageSettingsPath() { return QStringLiteral("station\\webpages.txt"); }

// The settings in the file (a path in the program's form); defaults where it says nothing.
PageSettings ReadPageSettings(const QString& path);

// The default texts of fields 17, 18, 19 and 23, in that order.
std::array<QString, 4> InfoLinkDefaults(const PageSettings& s);

}  // namespace snv::station
