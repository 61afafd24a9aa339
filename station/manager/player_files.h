#pragma once
// The player playlists and the station record, as lines (each written with
// CR LF) made from plain values:
//
//   snvmain.asx   an ASX 3.0 playlist: the station's entry (its name, title,
//                 contact, DJ, the network's logo and banner, the stream
//                 reference) and the network's flagship entry
//   snvmain.m3u   "#EXTM3U", the station's stream, the network's featured
//   snvmain.ram   stations that have an address (the .m3u carries the local
//                 listen link, the .ram the internet one; both the outside
//                 program's link in the outside streaming mode)
//   <id>.snv      the station record of the network's listing, 13 lines:
//                 listen link; "On  " or "Off " and the time; "M" or "n"
//                 and the listener count ("n0" off the air); "n" and the
//                 preset's label ("Off" off the air); station name, title,
//                 DJ, home page; status line, last song, song now playing,
//                 clock line, notice line of the status list
//
// The operator's values in snvmain.asx are escaped for XML (the outside
// program's link included); the running stream's reference line and the
// settings go as they are. The .m3u, .ram and the record are plain lines.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "station/manager/page_settings.h"

namespace snv::station {

// The station fields the files use: snvmain.txt items 1 to 5.
struct PlayerStation {
    QString name, title, author, contact, home;
};

struct PlayerStream {
    bool outsideStream = false;  // the "3rd Party" preset
    QString ref;                 // Enc_Ref: a complete <Ref .../> line
    QString localLink;           // the broadcaster's Label3
    QString internetLink;        // its Label4
    QString outsideLink;         // its Text6
};

struct PlayerFiles {
    QStringList asx, m3u, ram;
};

PlayerFiles PlayerFileLines(const PageSettings& s, const QString& stationId, const PlayerStation& station,
                            const PlayerStream& stream);

struct RecordValues {
    QString listenLink;
    bool onAir = false;
    QString time;       // the time of day as text
    QString listeners;  // the broadcaster's listener count as shown
    double maxListeners = 1;
    QString presetName;  // Enc_Name
};

// Items of snvstat.txt the record needs: 14 (status line, ten songs, the song
// now playing, clock line, notice line).
constexpr int kStatusItemsForRecord = 14;

// nullopt when the status list holds fewer than 14 items.
std::optional<QStringList> StationRecordLines(const RecordValues& r, const PlayerStation& station,
                                              const QStringList& statusItems);

// The first `count` items of snvmain.txt (the rest empty); nullopt when it
// cannot be read or holds fewer.
std::optional<PlayerStation> ReadPlayerStation(const QString& path, int count);

}  // namespace snv::station
