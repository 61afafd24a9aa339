#pragma once
// The scheduling windows' tests: a fresh install's music database with the
// stored queries in the test's install folder, with schedule rows and songs
// added by the test.

#include <QString>
#include <QStringList>

#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/library_editor_fixture.h"

namespace snv::testing {

class ScheduleEditorTest : public InstalledLibraryTest {
protected:
    // Adds a schedule row; `set` gives further columns ("Power = 1, DOMALL = NULL").
    long long addSchedule(const QString& name, const QString& set = QString()) {
        return addRow("Schedule", "ID", "Name", name, set);
    }
    // A column of a schedule row as stored ("<null>" for null).
    QString stored(long long id, const char* column) { return field("Schedule", "ID", id, column); }
    // Adds a song; `set` gives further columns ("T40 = 5, Source = NULL").
    long long addSong(const QString& title, const QString& set = QString()) {
        return addRow("Recordings1", "RecID", "Title", title, set);
    }
    QString song(long long id, const char* column) { return field("Recordings1", "RecID", id, column); }
    QStringList names() {
        QStringList out;
        Recordset rs;
        if (!rs.open(db, QStringLiteral("select * from [Schedule] Order by [ID]"))) return {"<fails>"};
        for (; !rs.Eof(); rs.MoveNext()) out << rs.value(1).toText();
        return out;
    }

private:
    long long addRow(const char* table, const char* key, const char* named, const QString& name, const QString& set) {
        if (!db.executeNative(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?1)").arg(table, named),
                              {Value(name)}))
            return -1;
        const long long id = db.scalar(QStringLiteral("SELECT max(\"%1\") FROM \"%2\"").arg(key, table))->toInt();
        if (!set.isEmpty() &&
            !db.executeNative(QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"%3\" = %4").arg(table, set, key).arg(id)))
            return -1;
        return id;
    }
    QString field(const char* table, const char* key, long long id, const char* column) {
        const auto v = db.scalar(
            QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = %4").arg(column, table, key).arg(id));
        if (!v) return QStringLiteral("<none>");
        return v->isNull() ? QStringLiteral("<null>") : v->toText();
    }
};

}  // namespace snv::testing
