#pragma once
// The 26 stored queries of the music database, as the program writes them at
// every start: their names and their texts in the Jet dialect (the engine
// translates them, jetsql.h). The writing itself (Make_Qrys) uses this list.

#include <QList>
#include <QString>

namespace snv {

struct StoredQuery {
    QString name;
    QString text;
};

// The catalogue in the order it is written. CalcReq ranks all-time requests
// first on days 1 to 4 of the month and this month's requests first on any
// other day.
QList<StoredQuery> queryCatalogue(int dayOfMonth);

}  // namespace snv
