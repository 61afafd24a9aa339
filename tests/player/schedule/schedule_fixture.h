/*
 * Builds a new pair of databases for each test, wires the schedule evaluation to them and offers
 * helpers that write rows and read results. A test sets the clock, the stored dates, its schedules
 * and songs, then calls evaluate(), then checks state(), the display and the tables. The
 * evaluation works through data controls while the helpers use Database objects opened separately
 * on the same files, so a check sees what reached the file and not what a control holds in its
 * recordset.
 */
#pragma once
// The schedule evaluation on real database files: a new install's music
// database (with the stored query catalogue) and settings database in the
// test's install folder, the evaluation's data seams over data controls on
// them, a display that keeps its texts and queue times the test sets.

#include <QStringList>

#include "platform/database.h"
#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "player/library/schema.h"
#include "player/schedule/schedule_data.h"
#include "player/schedule/schedule_eval.h"
#include "player/settings/setup_schema.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/startup_fixture.h"

namespace snv::testing {

// A schedule row; weekdays Monday first.
struct Sched {
    // With these defaults a row runs at any moment: power is on, the weekdays are ticked, domAll
    // makes dom1 irrelevant, and equal start and end times mean the whole day. The fields are
    // Value so that a test can also store an empty one.
    Value type1 = "Rock";
    Value power = true, runNow = false, usePL = false, domAll = true, dom1 = 1, ovrSel = 0, dowall = false;
    Value days[7] = {true, true, true, true, true, true, true};
    Value sTime = Value::date(0), eTime = Value::date(0);
};

inline Value timeOfDay(int h, int m) { return Value::date(TimeSerial(h, m, 0)); }

class ScheduleTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        ASSERT_TRUE(CreateSetupDatabase(home.filePath("Setup.mdb"), &error)) << error.toStdString();
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        setup = Database::open(home.filePath("Setup.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen() && setup.isOpen()) << error.toStdString();
        // Each test writes the schedules it needs.
        ASSERT_TRUE(db.executeNative("DELETE FROM Schedule"));

        for (auto [control, file, source] :
             {std::tuple{&dataSched, "dj1.mdb", "Schedule"}, std::tuple{&mainDB, "dj1.mdb", "Recordings1"},
              std::tuple{&dsearch, "dj1.mdb", "DSearch"}, std::tuple{&data2, "Setup.mdb", "Setup"}}) {
            control->setDatabaseName(home.filePath(QString::fromLatin1(file)));
            control->setRecordSource(QString::fromLatin1(source));
        }
        // The services hold plain pointers to fixture members, so a test can swap one after SetUp,
        // for example for a schedule table that fails to read a row.
        services.schedules = &schedules;
        services.settings = &settings;
        services.songs = &songs;
        services.weights = &weights;
        services.display = &display;
        // Reads qLen and qAhead when the evaluation calls it, so a test may set them at any point
        // before evaluate().
        services.checkTime = [this] {
            state().Q_Len = qLen;
            state().Q_Ahead = qAhead;
        };
    }
    void TearDown() override {
        // Recordsets close before the connections to their files, and the base class goes last
        // because home is still needed for the paths.
        for (DataControl* c : {&dataSched, &mainDB, &dsearch, &data2}) c->Recordset().close();
        db.close();
        setup.close();
        CloseConnections(home.filePath("dj1.mdb"));
        CloseConnections(home.filePath("Setup.mdb"));
        StartupTest::TearDown();
    }

    // Each call makes a new evaluation object over the same state and services; whatever carries
    // over to the next call, such as an override, lives in the state or the databases.
    void evaluate() { schedule::ScheduleEvaluation(state(), services).Check_Sched(); }

    long long addSchedule(const Sched& s) {
        // List order is parameter order: ?1 to ?6 run from Power to DOWALL, ?7 to ?13 are the
        // weekdays, ?14 to ?17 are Type1, STime, ETime and Run Now. A new column must take the
        // same place in both.
        QList<Value> p{s.power, s.usePL, s.domAll, s.dom1, s.ovrSel, s.dowall};
        for (const Value& d : s.days) p << d;
        p << s.type1 << s.sTime << s.eTime << s.runNow;
        EXPECT_TRUE(
            db.executeNative("INSERT INTO Schedule (Name, Power, \"Use PL\", DOMALL, DOM1, OvrSel, DOWALL, Mo, Tu, We, "
                             "Th, Fr, Sa, Su, Type1, STime, ETime, \"Run Now\") VALUES ('Row', ?1, ?2, ?3, ?4, ?5, ?6, "
                             "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
                             p))
            << db.lastError().toStdString();
        return db.scalar("SELECT max(ID) FROM Schedule")->toInt();
    }
    Value dowall(long long id) {
        return db.scalar("SELECT DOWALL FROM Schedule WHERE ID = ?1", {Value(id)}).value_or(Value("<none>"));
    }

    // A song row with its three category texts; returns its RecID.
    long long addSong(const Value& category, const Value& type = Value(""), const Value& speed = Value("")) {
        EXPECT_TRUE(
            db.executeNative("INSERT INTO Recordings1 (Title, Category, Type, Speed) VALUES ('Song', ?1, ?2, ?3)",
                             {category, type, speed}))
            << db.lastError().toStdString();
        return db.scalar("SELECT max(RecID) FROM Recordings1")->toInt();
    }
    Value songField(long long id, const char* column) {
        // A parameter can carry only a value, so the column name goes into the SQL text, quoted
        // because names such as Schedule Select contain a space.
        return db
            .scalar(QStringLiteral("SELECT \"%1\" FROM Recordings1 WHERE RecID = ?1").arg(QLatin1String(column)),
                    {Value(id)})
            .value_or(Value("<none>"));
    }
    int selected(long long id) { return static_cast<int>(songField(id, "Schedule Select").toInt()); }

    // The weights row of a category (DSearch over Category Weights).
    void setWeights(const QString& type, const char* weight, const char* count) {
        // This is an UPDATE, so the category needs an existing weights row to change.
        ASSERT_TRUE(
            db.executeNative("UPDATE \"Category Weights\" SET ValidFiles = ?2, ExcludeFiles = ?3 WHERE Type = ?1",
                             {Value(type), Value(weight), Value(count)}));
    }
    QString countOf(const QString& type) {
        return db.scalar("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = ?1", {Value(type)})->toText();
    }

    // Settings row columns by name.
    void setSetting(const char* column, const Value& v) {
        ASSERT_TRUE(setup.executeNative(QStringLiteral("UPDATE Setup SET \"%1\" = ?1").arg(QLatin1String(column)), {v}))
            << setup.lastError().toStdString();
    }
    Value setting(const char* column) {
        return setup.scalar(QStringLiteral("SELECT \"%1\" FROM Setup").arg(QLatin1String(column))).value_or(Value());
    }
    // Every rollover date set to `day`, with the new day at 00:02 (the limiter on from then).
    void settledOn(double day) {
        // The clock's own day keeps all three rollovers idle. The day before makes only the daily
        // one due, as the week turns on the eighth day and the month on the thirty-first.
        for (const char* c : {"Current Day", "Current Week", "Current Month"}) setSetting(c, Value::date(day));
    }

    // The active categories, entries 1 .. Cat_Cnt.
    QStringList active() const {
        QStringList out;
        for (int i = 1; i <= state().Cat_Cnt; ++i) out << state().Act_Cat[i];
        return out;
    }

    Database db, setup;
    DataControl dataSched, mainDB, dsearch, data2;
    schedule::DataControlScheduleTable schedules{[this]() -> DataControl& { return dataSched; }};
    schedule::DataControlSettingsRow settings{[this]() -> DataControl& { return data2; }};
    schedule::DataControlSongTable songs{[this]() -> DataControl& { return mainDB; }};
    selection::DataControlWeights weights{[this]() -> DataControl& { return dsearch; }};
    schedule::MemoryScheduleDisplay display;
    schedule::ScheduleServices services;
    // Both are in days, like the clock: 20 minutes are 20.0 / 1440.0.
    double qLen = 0, qAhead = 0;
};

}  // namespace snv::testing
