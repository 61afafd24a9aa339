#pragma once
// A music library of generated tones for the tests that play through real
// players: a new music database whose songs "Tone 1" .. "Tone n" by "Band"
// are WAV files in a folder, tone i lasting seconds(i) at pitch(i).

#include <QDir>
#include <QString>
#include <functional>
#include <vector>

#include "platform/database.h"
#include "platform/wav.h"
#include "player/library/schema.h"
#include "player/state.h"

namespace snv::testing {

// The tones' files in song order; empty, with `error` set, when the
// database or a file could not be made.
inline std::vector<QString> makeToneLibrary(const QString& dbPath, const QDir& folder, int count,
                                            const std::function<double(int)>& seconds,
                                            const std::function<double(int)>& pitch, int sampleRate, QString* error) {
    if (!CreateMusicDatabase(dbPath, error)) return {};
    Database db = Database::open(dbPath);
    std::vector<QString> files;
    for (int i = 1; i <= count; ++i) {
        const QString file = folder.filePath(QStringLiteral("tone%1.wav").arg(i));
        if (!writeToneWav(file, seconds(i), pitch(i), sampleRate) ||
            !db.executeNative(
                QStringLiteral("INSERT INTO Recordings1 (Title, Artist, \"Long title\") VALUES (?1, 'Band', ?2)"),
                {Value(QStringLiteral("Tone %1").arg(i)), Value(file)})) {
            *error = QStringLiteral("tone %1 could not be added (%2)").arg(i).arg(file);
            return {};
        }
        files.push_back(file);
    }
    return files;
}

// Puts an item into the slot being loaded (Ply_Ld) as the selection does:
// chosen, whole, without mix points.
inline void chooseForLoadingSlot(const QString& file, const QString& title, long long recId) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const int slot = st.Ply_Ld;
    t.Sl_File[slot] = file;
    t.Sl_Title[slot] = title;
    t.Sl_RecId[slot] = recId;
    t.Sl_Start[slot] = 0;
    t.Sl_End[slot] = -1;
    t.Sl_MixIn[slot] = 0;
    t.Sl_MixOut[slot] = 0;
    t.Sl_State[slot] = kSlChosen;
    t.Sl_Done[slot] = 0;
    st.Sel_File = file;
}

}  // namespace snv::testing
