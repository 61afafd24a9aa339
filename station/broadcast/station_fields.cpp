/*
 * Moves the seven station fields between snvmain.txt and the program state, and builds the listen
 * links and window captions. Loading lays the file's items over the defaults; saving writes the
 * state's fields back. Both find the file through stationFieldsPath(), so they follow the install
 * folder set in the state at that moment.
 */
#include "station/broadcast/station_fields.h"

#include <QFileInfo>

#include "platform/encoder.h"
#include "platform/itemfile.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "station/state.h"

namespace snv::station {

QString defaultListenLink() {
    const QString set = qEnvironmentVariable("SNV_LISTEN_LINK").trimmed();
    return set.isEmpty() ? QStringLiteral("http://127.0.0.1:") + QString::number(linkPortSetting()) : set;
}

int readStationFields(const QString& path, StationFields& fields) { return ReadItems(path, fields.items); }

bool writeStationFields(const QString& path, const StationFields& fields) {
    ItemWriter writer(path, ItemWriter::Mode::Replace, true);
    if (!writer.isOpen()) return false;
    // Single writes are not checked here; the result of close() decides for the whole file.
    for (const QString& item : fields.items) writer.writeItem(item);
    return writer.close();
}

StationFields defaultStationFields() {
    StationFields f;
    f.items = {QStringLiteral("Orbalink"),  QStringLiteral("Orbalink Network"),
               QStringLiteral("DJ NAME"),   QStringLiteral("Email Address"),
               QStringLiteral("Home Page"), QStringLiteral("Yes"),
               defaultListenLink()};
    return f;
}

bool ensureStationFields(const QString& path) {
    // An existing file is left as it is, even when it holds fewer than seven items.
    return QFileInfo::exists(path) || writeStationFields(path, defaultStationFields());
}

QString stationFieldsPath() {
    const QString& folder = state().Host_Path;
    return MapPath((folder.isEmpty() ? QStringLiteral("c:\\ktrvsnv\\") : folder) + StationFieldsFile());
}

void loadStationFields() {
    StationFields f = defaultStationFields();
    // The count can be ignored because f already holds the defaults: a file with three items
    // replaces places 0 to 2 and leaves 3 to 6.
    readStationFields(stationFieldsPath(), f);
    state().Stn_Fields = f;
}

bool saveStationFields() {
    const QString path = stationFieldsPath();
    if (writeStationFields(path, state().Stn_Fields)) return true;
    Notice("StationFields", QStringLiteral("the station fields cannot be written to ") + path);
    return false;
}

ListenLinks listenLinks(const QString& localIP, long long ipPort, int linkPort) {
    ListenLinks links;
    links.local = QStringLiteral("http://") + localIP + QLatin1Char(':') + QString::number(ipPort);
    links.internet = QStringLiteral("http://") + localIP + QLatin1Char(':') + QString::number(linkPort);
    links.ref = QStringLiteral("<Ref href = \"") + links.internet + QStringLiteral("\"/>");
    return links;
}

QString broadcasterOnAirCaption(long long n) {
    // Str puts a space before a number that is not negative, so 3 gives "( 3 )" although the
    // opening bracket has no space after it.
    return QStringLiteral("(") + Str(n) + QStringLiteral(" ) Orbalink Broadcaster On The Air!");
}

QString stationOnAirCaption(long long n) {
    return QStringLiteral("(") + Str(n) + QStringLiteral(" ) Orbalink On The Air! Station Manager");
}

QString stationCaption(const SnvstState& st) {
    // Tested first, so an outside flag still set off the air does not change the caption.
    if (st.Enc_On != 1) return QStringLiteral("Station Manager Sonvare Music System");
    if (st.Stream.outside) return QStringLiteral("Orbalink On The Air! Station Manager");
    // The count is kept as text; an empty one reads as 0.
    return stationOnAirCaption(CInt(Val(st.Stream.listeners)));
}

}  // namespace snv::station
