#pragma once
// The song-table rows of audio-CD tracks: writing the rows of a newly
// entered disc, finding a disc's rows by its key and a track's row by its
// number, and the track's on/off switch (AliasDrive). Works on any
// recordset whose rows carry all columns of Recordings1 in table order
// (the table itself, or the stored query "CDNow").

#include <QString>

#include "platform/value.h"
#include "player/playout/cd_disc.h"

namespace snv {

class Recordset;

// One track of a disc being entered.
struct CdTrackEntry {
    int track = 0;
    QString title;
    QString artist;
    QString discTitle;
    QString discKey;  // "CD" and the digits of the disc identifier
    CdMsf length;     // the drive's length of the track
};

// Adds the track's row: its titles, "CD Media - " and the disc title as the
// Long title, the Drive text, AliasDrive "On", the disc key as Format, the
// CD tracks' play limits (one hour between plays; 12 a day, 80 a week, 320
// a month), Mix Out 9 and the Length; every other column keeps the table's
// default. The cursor goes back to the row it was on. False, with nothing
// added, when the recordset refuses the row.
bool addCdTrackRow(Recordset& rs, const CdTrackEntry& entry);

// Position (from 0) of the first row whose Format is the disc key, -1 when
// there is none. Reads without moving the cursor.
long long findDiscRow(const Recordset& rs, const QString& discKey);
// Position of the row of that track of that disc (the last one, should the
// disc's rows be there twice), -1 when there is none. Reads without moving
// the cursor.
long long findTrackRow(const Recordset& rs, const QString& discKey, int track);

// Whether the poll passes over a track: its AliasDrive is null or "Off".
bool cdTrackOff(const Value& aliasDrive);
// The AliasDrive after the operator's switch: "On" when it is "Off", empty
// or null, else "Off".
QString cdToggledActive(const Value& aliasDrive);

}  // namespace snv
