/*
 * Writes and looks up the song rows of CD tracks. A row belongs to its disc through Format and to
 * its track through Drive; cdDriveText makes the Drive text both for writing and for searching, so
 * the two agree.
 */
#include "player/playout/cd_tracks.h"

#include "platform/recordset.h"
#include "player/library/schema.h"

namespace snv {

namespace {

// A null column matches nothing, not even an empty text.
bool sameText(const Value& v, const QString& text) { return !v.isNull() && v.toText() == text; }

}  // namespace

bool addCdTrackRow(Recordset& rs, const CdTrackEntry& e) {
    if (!rs.AddNew()) return false;
    // The chain stops at the first refused column, so Update runs only once every column is set;
    // otherwise CancelUpdate drops the pending row. Date-times count in days, so 1.0 / 24.0 is one
    // hour.
    const bool ok = rs.setValue(song::Title, Value(e.title)) && rs.setValue(song::Artist, Value(e.artist)) &&
                    rs.setValue(song::Field1, Value(e.discTitle)) &&
                    rs.setValue(song::LongTitle, Value(QStringLiteral("CD Media - ") + e.discTitle)) &&
                    rs.setValue(song::Drive, Value(cdDriveText(e.track))) &&
                    rs.setValue(song::AliasDrive, Value("On")) && rs.setValue(song::Format, Value(e.discKey)) &&
                    rs.setValue(song::MinTimeBetweenPlays, Value::date(1.0 / 24.0)) &&
                    rs.setValue(song::MaxPlayDay, Value(12)) && rs.setValue(song::MixOut, Value(9)) &&
                    rs.setValue(song::MaxPlayWeek, Value(80)) && rs.setValue(song::MaxMonth, Value(320)) &&
                    rs.setValue(song::Length, Value::date(cdStoredLength(e.length))) && rs.Update();
    if (!ok) rs.CancelUpdate();
    return ok;
}

long long findDiscRow(const Recordset& rs, const QString& discKey) {
    const long long n = rs.RecordCount();
    for (long long i = 0; i < n; ++i)
        if (sameText(rs.valueAt(i, song::Format), discKey)) return i;
    return -1;
}

long long findTrackRow(const Recordset& rs, const QString& discKey, int track) {
    const QString drive = cdDriveText(track);
    // Scans from the end: with matches at 3 and 17 it returns 17.
    for (long long i = rs.RecordCount() - 1; i >= 0; --i)
        if (sameText(rs.valueAt(i, song::Format), discKey) && sameText(rs.valueAt(i, song::Drive), drive)) return i;
    return -1;
}

bool cdTrackOff(const Value& aliasDrive) { return aliasDrive.isNull() || aliasDrive.toText() == QLatin1String("Off"); }

// An empty text does not count as off in cdTrackOff, yet the switch turns it to "On", not "Off".
QString cdToggledActive(const Value& aliasDrive) {
    return cdTrackOff(aliasDrive) || aliasDrive.toText().isEmpty() ? QStringLiteral("On") : QStringLiteral("Off");
}

}  // namespace snv
