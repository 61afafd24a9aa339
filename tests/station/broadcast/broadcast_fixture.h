#pragma once
// A test of the broadcaster window: the station manager's install folder
// with its window loaded (the automatic broadcast choice given), the three
// broadcast profiles, a stand-in for the help window, the wizard and the
// machine's address, and the encoder the test chooses.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/database.h"
#include "shared/broadcast_profiles.h"
#include "station/broadcast/enc_rep.h"
#include "station/broadcast/enc_rep_link.h"
#include "station/manager/frm_station_mgr.h"
#include "station/state.h"
#include "tests/support/station_fixture.h"

namespace snv::testing {

class BroadcastTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        ASSERT_TRUE(EnsureBroadcastProfiles());
    }
    // The settings row with the automatic broadcast choice, then the station manager's window.
    void loadStationManager(const char* autoBroadcast) {
        {
            Database db = stationDb();
            ASSERT_TRUE(
                db.executeNative("INSERT INTO \"Transfer\" (\"Name\", \"StartProgName\", \"HostPath\") "
                                 "VALUES ('none', ?1, 'c:\\ktrvsnv\\')",
                                 {Value(autoBroadcast)}));
        }
        station::frmStationMgr::instance();
    }
    static station::EncRep& window() { return station::EncRep::instance(); }
    static station::frmStationMgr& manager() { return station::frmStationMgr::instance(); }
    static station::SnvstState& st() { return station::state(); }

    QStringList helpPages;
    bool wizardOpen = false;
    int wizardRestored = 0;
    station::EncRepLinkHooksGuard links{
        {[this](const QString& url) { helpPages << url; }, [this] { return wizardOpen; }, [this] { ++wizardRestored; },
         [] { return QStringLiteral("studio"); }, [] { return QStringLiteral("192.168.1.20"); }}};
};

}  // namespace snv::testing
