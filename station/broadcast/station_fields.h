#pragma once
// The broadcaster's station fields and listen links.
//
// snvmain.txt in the station manager's install folder (Host_Path): seven
// items, one a line, CR LF:
//   1 station name   2 title or slogan   3 DJ or company name
//   4 contact e-mail address   5 home page address
//   6 listing override, "Yes" or "No"   7 3rd Party listen link
// The first five never hold a comma or a double quote (the text check
// refuses the save); line 7 is written in double quotes when it holds a
// comma, so it reads back whole. The file is written whole under a
// temporary name and renamed, so a failed save leaves the file as it was.
//
// Listen links while the encoder is on the air, for the machine's local
// address, the encoder's port (IPPort) and the link port setting:
//   local     "http://" address ":" IPPort
//   internet  "http://" address ":" link port
//   reference "<Ref href = " quote internet-link quote "/>"  (Enc_Ref)

#include <QString>
#include <array>

namespace snv::station {

struct StationFields {
    static constexpr int kCount = 7;
    // In the file's order: orblstname, orbltitle, orblauthor, orblcpyrt,
    // orblhome, ListOver1, Text6.
    std::array<QString, kCount> items;
    // The first five: the checked text fields.
    static constexpr int kChecked = 5;
    // The items by place.
    static constexpr int kName = 0, kTitle = 1, kAuthor = 2, kContact = 3, kHome = 4, kListing = 5, kOutsideLink = 6;
};

inline QString StationFieldsFile() { return QStringLiteral("snvmain.txt"); }

// The network's default 3rd Party listen link (Text6 before the operator
// sets one): the environment variable SNV_LISTEN_LINK, else
// "http://127.0.0.1:" and the link port setting.
QString defaultListenLink();

// Reads the items in order into `fields` and stops at the first that is
// missing; the items not read keep their texts. The number read.
int readStationFields(const QString& path, StationFields& fields);
// True when the whole file was written.
bool writeStationFields(const QString& path, const StationFields& fields);
// The fields before the operator sets them, as the broadcaster's boxes show them.
StationFields defaultStationFields();
// Writes the default fields to `path` when it does not exist, so the web
// player files and the station record of a new install have their fields.
// True when the file is there afterwards.
bool ensureStationFields(const QString& path);

// The station fields in use live in the program state (Stn_Fields, beside
// the stream's state), where the station manager's windows and engines read
// them; the broadcaster's boxes show and edit them. snvmain.txt in the
// install folder in use (Host_Path, else c:\ktrvsnv\):
QString stationFieldsPath();
// The fields read afresh from that file into the state; the items it lacks
// keep the defaults.
void loadStationFields();
// The state's fields written to that file; false (and logged) when they
// could not be.
bool saveStationFields();

struct ListenLinks {
    QString local;     // Label3
    QString internet;  // Label4
    QString ref;       // Enc_Ref
};

ListenLinks listenLinks(const QString& localIP, long long ipPort, int linkPort);

// The window captions while n listen: "( 3 ) Orbalink Broadcaster On The Air!"
// and "( 3 ) Orbalink On The Air! Station Manager".
QString broadcasterOnAirCaption(long long n);
QString stationOnAirCaption(long long n);

struct SnvstState;
// The station manager's caption for the stream's state: off the air
// "Station Manager Sonvare Music System"; on the air with the listener count;
// in the 3rd Party mode, whose listeners nobody here counts,
// "Orbalink On The Air! Station Manager".
QString stationCaption(const SnvstState& st);

}  // namespace snv::station
