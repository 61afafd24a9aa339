#pragma once
// Small database fixtures for the engine's tests, made in a temporary folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/database.h"

namespace snv::testing {

// A songs table with each column kind, and a view over part of it.
inline const char* kSongsSchema =
    "CREATE TABLE Songs ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Title TEXT COLLATE NOCASE DEFAULT '',"
    " Artist TEXT COLLATE NOCASE,"
    " Plays INTEGER DEFAULT 0,"
    " Played DATETIME DEFAULT 0,"
    " Fine BOOLEAN DEFAULT 1,"
    " Made DATETIME DEFAULT (snv_now()),"
    " Pos REAL DEFAULT -1);";

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setClock(&vc);
        path = dir.filePath("music.mdb");
        QString error;
        db = Database::create(path, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        ASSERT_TRUE(db.executeNative(kSongsSchema)) << db.lastError().toStdString();
    }
    void TearDown() override {
        db.close();
        setClock(nullptr);
    }
    // Adds a song; null Values stay null.
    void add(const Value& title, const Value& artist, const Value& plays) {
        ASSERT_TRUE(
            db.executeNative("INSERT INTO Songs (Title, Artist, Plays) VALUES (?1, ?2, ?3)", {title, artist, plays}))
            << db.lastError().toStdString();
    }
    // The three songs most engine tests start from, in key order: One (X, 1
    // play), Two (Y, 0 plays), Three (X, 3 plays).
    void addThreeSongs() {
        add("One", "X", 1);
        add("Two", "Y", 0);
        add("Three", "X", 3);
    }

    QTemporaryDir dir;
    VirtualClock vc{45000.25};
    QString path;
    Database db;
};

}  // namespace snv::testing
