#include "player/startup/make_qrys.h"

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/library/query_catalogue.h"
#include "player/state.h"

namespace snv {

bool WriteQueryCatalogue(Database& db) {
    bool ok = true;
    const QList<StoredQuery> catalogue = queryCatalogue(Day(Now()));
    for (const StoredQuery& q : catalogue) {
        // Creating fails harmlessly when the query exists; setting the text makes it current.
        db.createQueryDef(q.name);
        ok = Skip("Make_Qrys",
                  [&] {
                      QueryDef def = db.queryDef(q.name);
                      if (!def.isValid()) Fail(q.name + QStringLiteral(": ") + db.lastError());
                      if (!def.setSQL(q.text)) Fail(q.name + QStringLiteral(": ") + def.lastError());
                  }) &&
             ok;
    }
    return ok;
}

void Make_Qrys() {
    Snv1State& st = state();
    // No disc is known yet: a key that no track row carries (disc keys have
    // no blank). Set also when the database cannot be opened, so the CD
    // stage never runs with an empty key.
    st.CD_Id = 0;
    st.CD_Key = QStringLiteral("CD") + Str(st.CD_Id);
    st.DB_Copy = st.DB_Path;
    Database db;
    Skip("Make_Qrys: open", [&] {
        QString why;
        db = Database::open(st.DB_Copy, &why, Database::Sharing::Separate);
        if (!db.isOpen()) Fail(why);
    });
    if (!db.isOpen()) return;

    WriteQueryCatalogue(db);
    // Databases made by earlier versions get the standard defaults and the selection indexes here.
    Skip("Make_Qrys: song table defaults", [&] {
        if (!EnsureStandardDefaults(db)) Fail(db.lastError());
    });
    Skip("Make_Qrys: indexes", [&] {
        if (!EnsureSongIndexes(db)) Fail(db.lastError());
    });
    db.close();
}

}  // namespace snv
