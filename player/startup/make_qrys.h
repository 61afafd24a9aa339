#pragma once
// Writes the stored query catalogue (query_catalogue.h) into the active
// music database at start-up, so that a database from anywhere (a backup, a
// restored copy, a new database) has the current texts.

namespace snv {

// DB_Copy := DB_Path; opens that database (a connection of its own, closed
// again on return) and, for each of the 26 queries in catalogue order,
// creates it when missing and sets its text; queries of other names are left
// alone. CalcReq's text follows today's day of the month on the program's
// clock. Sets CD_Id to 0 and CD_Key to "CD 0", a key no disc has (also when
// the database cannot be opened). A database that cannot be opened and a
// query whose text cannot be set are skipped, each with one line through
// Skip naming what failed; no message is shown.
void Make_Qrys();

class Database;
// Writes every stored query of the catalogue into an open music database;
// false when one could not be written (each failure is logged).
bool WriteQueryCatalogue(Database& db);

}  // namespace snv
