// The media sync settings: the window WebReq, station\wbsy.txt and the main
// window's box "Enable Syndicate file Download".
#include "station/manager/web_req.h"

#include <gtest/gtest.h>

#include "platform/itemfile.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/media_sync.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using station::WebReq;

const char* const kWbsy = "station/wbsy.txt";

class MediaSyncTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
    }
    QStringList items() const { return station::ReadMediaSync(home.filePath(kWbsy)); }
    // A stored file: the main box, the sources, all slots off at no time, the enables.
    void storeFile(int mainBox, const QStringList& urls, const QStringList& targets, const QList<int>& enables) {
        // The file is a flat list known by position: item 0 is the main box, 1 to 4 the URLs, 5 to
        // 8 the targets, then a box and a time for each slot, and the four enables last. With 16
        // slots that makes 1 + 4 + 4 + 32 + 4 = 45 items, the slots at 9 to 40 and the enables at
        // 41 to 44. Callers must pass four of each list, or the later items move.
        QStringList all{QString::number(mainBox)};
        all << urls << targets;
        for (int slot = 0; slot < station::kSyncSlots; ++slot)
            all << "0"
                << "#11:59:59 PM";
        for (int e : enables) all << QString::number(e);
        ASSERT_TRUE(station::WriteMediaSync(home.filePath(kWbsy), all));
    }
    static QStringList defaultUrls() {
        return {station::DefaultSyncUrl(1), station::DefaultSyncUrl(2), station::DefaultSyncUrl(3),
                station::DefaultSyncUrl(4)};
    }
    static QStringList defaultTargets() {
        return {"c:\\promo1.wma", "c:\\promo2.wma", "c:\\promo3.wma", "c:\\promo4.wma"};
    }
    // The windows loaded (the main window first, as in the program).
    WebReq& load() {
        frmStationMgr::instance();
        return WebReq::instance();
    }
};

TEST_F(MediaSyncTest, TimeListsHoldEveryQuarterHourWithATwoDigitHourAndNoTimeLast) {
    const QStringList times = station::SyncTimeList();
    // 24 hours of 4 quarters plus the no-time entry give 97. An entry's index is hour * 4 +
    // quarter, so 06:00 AM is 24, 1:00 PM is 13 * 4 = 52 and 11:45 PM is 23 * 4 + 3 = 95.
    ASSERT_EQ(times.size(), 97);
    EXPECT_EQ(times[0], "12:00:00 AM");
    EXPECT_EQ(times[1], "12:15:00 AM");
    EXPECT_EQ(times[24], "06:00:00 AM");
    EXPECT_EQ(times[52], "01:00:00 PM");
    EXPECT_EQ(times[95], "11:45:00 PM");
    EXPECT_EQ(times[96], "11:59:59 PM");
    // The platform's own time text counts as a time of day as well; a date does not.
    for (const char* t : {"06:00:00 AM", "6:00:00 AM", "18:30", "11:59:59 pm"})
        EXPECT_TRUE(station::IsSyncTime(t)) << t;
    for (const char* t : {"", "noon", "6/15/2024", "6/15/2024 6:00:00 AM", "25:00", "13:00:00 PM"})
        EXPECT_FALSE(station::IsSyncTime(t)) << t;
    // The check goes by the moment and not by the text: 23:59:59 is the same second as 11:59:59
    // PM, while the AM one is an ordinary time.
    EXPECT_TRUE(station::IsNoSyncTime("23:59:59"));
    EXPECT_FALSE(station::IsNoSyncTime("11:59:59 AM"));
}

TEST_F(MediaSyncTest, AFirstLoadWithoutAFileKeepsTheDesignTextsAndWritesAll45Items) {
    WebReq& w = load();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Caption(), "Setup");
    // Control indexes start at 0 and DefaultSyncUrl at 1, so Text1(1) holds the default of source
    // 2.
    EXPECT_EQ(w.Text1(1).Text(), station::DefaultSyncUrl(2));
    EXPECT_EQ(w.Text2(3).Text(), "c:\\promo4.wma");
    EXPECT_EQ(w.Combo2(7).Text(), "11:59:59 PM");
    EXPECT_EQ(w.Combo2(7).ListCount(), 97);
    EXPECT_EQ(w.Combo2(7).BackColor(), WebReq::kNoTimeColor);
    EXPECT_EQ(w.Combo2(7).ToolTipText(), "Break Starting Time");
    const QStringList stored = items();
    ASSERT_EQ(stored.size(), 45);
    EXPECT_EQ(stored[0], "0");
    EXPECT_EQ(stored.mid(1, 4), defaultUrls());
    EXPECT_EQ(stored.mid(5, 4), defaultTargets());
    // Slot s keeps its box at 9 + 2 * s and its time at 10 + 2 * s; this is slot 0, and slot 15
    // ends at item 40.
    EXPECT_EQ(stored[9], "0");
    EXPECT_EQ(stored[10], "#11:59:59 PM");
    EXPECT_EQ(stored.mid(41), (QStringList{"0", "0", "0", "0"}));
    EXPECT_FALSE(state().Sy_Loaded);
    EXPECT_FALSE(state().Sy_Busy);
}

TEST_F(MediaSyncTest, AShortFileKeepsTheFieldsItDoesNotReachAndTheLoadWritesAll45) {
    // Three items reach only the main box and the first two URLs, so from item 3 on the window's
    // design texts stay and the save made by the load fills them in.
    writeFile(kWbsy, crlf({"1", "http://host/a.wma", "http://host/b.wma"}));
    WebReq& w = load();
    EXPECT_EQ(frmStationMgr::instance().Check2.Value(), 1);
    EXPECT_EQ(w.Text1(0).Text(), "http://host/a.wma");
    EXPECT_EQ(w.Text1(1).Text(), "http://host/b.wma");
    EXPECT_EQ(w.Text1(2).Text(), station::DefaultSyncUrl(3));
    const QStringList stored = items();
    ASSERT_EQ(stored.size(), 45);
    EXPECT_EQ(stored[0], "1");
    EXPECT_EQ(stored[3], station::DefaultSyncUrl(3));
}

TEST_F(MediaSyncTest, AnEnabledSourceBreakingARuleIsDisabledWithItsExactMessage) {
    struct Case {
        const char* url;
        const char* target;
        const char* message;  // "" when the source passes
    };
    const Case cases[] = {
        {"", "c:\\a.wma", "Blank fields are not allowed\r\nSection# 2will be disabled"},
        {"http://host/a,b.wma", "c:\\a.wma",
         "Commas and Quotes are not allowed\r\nLine was: http://host/a,b.wma\r\nSection# 2will be disabled"},
        {"ftp://host/a.wma", "c:\\a.wma",
         "URL source Field must begin with -- http://\r\nLine was: ftp://host/a.wma\r\nSection# 2will be disabled"},
        {"http://host/promo", "c:\\a.wma",
         "URL source Field must contain a target for a valid media file -- wma, mp3, wav etc...\r\nLine was: "
         "http://host/promo\r\nSection# 2will be disabled"},
        {"HTTP://HOST/A.WMA", "d:\\media\\a.mp3", ""},
        {"http://host/a.wma", "", "Blank fields are not allowed\r\nSection# 2will be disabled"},
        {"http://host/a.wma", "promo\\a.wma",
         "Target source Field must begin with a valid drive -- c:\\, d:\\ etc...\r\nLine was: promo\\a.wma\r\nSection# "
         "2will be disabled"},
        {"http://host/a.wma", "c:\\promo",
         "Target source Field must contain a target for a valid media file -- wma, mp3, wav etc...\r\nLine was: "
         "c:\\promo\r\nSection# 2will be disabled"},
        // Disabled by its URL: no second message for its target.
        {"ftp://host/a.wma", "promo",
         "URL source Field must begin with -- http://\r\nLine was: ftp://host/a.wma\r\nSection# 2will be disabled"},
    };
    WebReq& w = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + std::string(" / ") + c.target);
        w.Text1(1).setText(c.url);
        w.Text2(1).setText(c.target);
        w.Check2(1).setValue(1);
        ScriptedDialogs boxes;
        const bool fails = *c.message != 0;
        if (fails) boxes.answerMsgBox(vbOK, c.message);
        w.WebSy_out();
        boxes.verifyDone();
        if (fails) {
            // The script matches on part of a text, as the shorter ones in the skipped-save test
            // show; this line pins the whole message.
            EXPECT_EQ(boxes.shown().at(0).text, c.message);
            EXPECT_EQ(w.Check2(1).Value(), 0);
            EXPECT_FALSE(w.Frame1(1).Visible());
            const bool byUrl = station::SyncUrlError(c.url) != "";
            EXPECT_EQ(w.Text1(1).Text(), byUrl ? station::DefaultSyncUrl(1) : QString(c.url));
            EXPECT_EQ(w.Text2(1).Text(), byUrl ? QString(c.target) : "c:\\promo1.wma");
        } else {
            EXPECT_EQ(w.Check2(1).Value(), 1);
            EXPECT_TRUE(w.Frame1(1).Visible());
        }
        const QStringList stored = items();
        ASSERT_EQ(stored.size(), 45);
        // The save stores the texts as the checks left them, not as typed. Index 1 has its URL at
        // item 1 + 1, its target at 5 + 1 and its enable at 41 + 1.
        EXPECT_EQ(stored[2], w.Text1(1).Text());
        EXPECT_EQ(stored[6], w.Text2(1).Text());
        EXPECT_EQ(stored[42], fails ? "0" : "1");
    }
}

TEST_F(MediaSyncTest, ADisabledSourceIsStoredAsTypedAndReadsBackUnchanged) {
    WebReq& w = load();
    // An enabled source would be refused for the comma or the quotes. Here they show whether an
    // item can be split by its own text, and the target's leading space shows whether it is
    // trimmed.
    const QString url = "http://host/a,b \"x\".wma";
    w.Text1(0).setText(url);
    w.Text2(0).setText(" promo");
    w.WebSy_out();  // no box: the source is disabled
    const QStringList stored = items();
    ASSERT_EQ(stored.size(), 45);
    // The double quote cannot be carried by an item: it comes back as an apostrophe.
    EXPECT_EQ(stored[1], "http://host/a,b 'x'.wma");
    EXPECT_EQ(stored[5], " promo");
    EXPECT_EQ(w.Text1(0).Text(), "http://host/a,b 'x'.wma");
    EXPECT_EQ(w.Text2(0).Text(), " promo");
    EXPECT_EQ(stored[2], station::DefaultSyncUrl(2));  // the items after it keep their places
}

TEST_F(MediaSyncTest, SlotsAtNoTimeOrUnreadableAreStoredWithTheirBoxCleared) {
    struct Case {
        const char* time;
        int box;
        const char* stored;
        int storedBox;
        Color color;
    };
    // The colour follows the time and not the box: 06:00:00 AM with its box off keeps kTimeColor.
    // A readable time is stored as typed, so 18:30 is not turned into the list's form. Text that
    // is no time becomes 11:59:59 PM, which also clears the box.
    const Case cases[] = {
        {"11:59:59 PM", 1, "#11:59:59 PM", 0, WebReq::kNoTimeColor},
        {"06:00:00 AM", 1, "#06:00:00 AM", 1, WebReq::kTimeColor},
        {"06:00:00 AM", 0, "#06:00:00 AM", 0, WebReq::kTimeColor},
        {"18:30", 1, "#18:30", 1, WebReq::kTimeColor},
        {"half past six", 1, "#11:59:59 PM", 0, WebReq::kNoTimeColor},
    };
    WebReq& w = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        w.Combo2(5).setText(c.time);
        w.Check1(5).setValue(c.box);
        w.WebSy_out();
        const QStringList stored = items();
        ASSERT_EQ(stored.size(), 45);
        EXPECT_EQ(stored[9 + 2 * 5], QString::number(c.storedBox));
        EXPECT_EQ(stored[10 + 2 * 5], c.stored);
        EXPECT_EQ(w.Check1(5).Value(), c.storedBox);
        EXPECT_EQ(w.Combo2(5).BackColor(), c.color);
    }
}

TEST_F(MediaSyncTest, ASaveStartedWhileOneOfItsMessagesIsOpenIsSkipped) {
    WebReq& w = load();
    for (int i : {0, 1}) {
        w.Text1(i).setText("");
        w.Check2(i).setValue(1);
    }
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Section# 1will be disabled").answerMsgBox(vbOK, "Section# 2will be disabled");
    // The box's focus changes would start further saves.
    boxes.whileOpen([&](const ScriptedDialogs::Box&) { w.WebSy_out(); });
    w.WebSy_out();
    boxes.verifyDone();
    // A nested save that ran would find the same blank sources and open boxes of its own, so
    // exactly two shown means the nested ones were skipped. The outer save still finishes and
    // stores both enables as 0.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(items().mid(41, 2), (QStringList{"0", "0"}));
}

TEST_F(MediaSyncTest, TheMainBoxEnablesTheMenuItemAndIsStoredButAReadStartsNoSave) {
    frmStationMgr& main = frmStationMgr::instance();
    EXPECT_FALSE(main.wb_hdr.Enabled());
    EXPECT_EQ(main.Check2.Caption(), "Enable Syndicate file Download");
    EXPECT_EQ(main.Check2.ToolTipText(), "A Cool new feature that will be available soon!");
    // The window not loaded yet: its first load reads the stored 0; the operator's 1 is what is stored.
    main.Check2.setValue(1);
    EXPECT_TRUE(main.wb_hdr.Enabled());
    // Changing the box has to load the window, since the save takes its other items from the
    // controls there.
    EXPECT_TRUE(WebReq::isLoaded());
    EXPECT_FALSE(WebReq::instance().Visible());
    EXPECT_EQ(items().value(0), "1");
    main.Check2.setValue(0);
    EXPECT_FALSE(main.wb_hdr.Enabled());
    EXPECT_EQ(items().value(0), "0");

    // Next start: loading the window restores the box and the menu item.
    resetAllForms();
    // Written after resetAllForms, so no loaded window can save over it before the next load reads
    // it.
    storeFile(1, defaultUrls(), defaultTargets(), {0, 0, 0, 0});
    frmStationMgr& again = frmStationMgr::instance();
    // The main window alone does not read the file: its box stays 0 until WebReq loads, although 1
    // is stored.
    EXPECT_EQ(again.Check2.Value(), 0);
    EXPECT_FALSE(again.wb_hdr.Enabled());
    WebReq& w = WebReq::instance();
    EXPECT_EQ(again.Check2.Value(), 1);
    EXPECT_TRUE(again.wb_hdr.Enabled());
    EXPECT_EQ(items().value(0), "1");

    // A read starts no save: one now would check the enabled source 1 with
    // its empty URL and say so (an unexpected box fails the test).
    again.Check2.setValue(0);  // stored at once
    // The file now says 1 while the box is 0, so the read below has to change the box and set off
    // its change handling.
    storeFile(1, defaultUrls(), defaultTargets(), {0, 0, 0, 0});
    w.Text1(0).setText("");
    w.Check2(0).setValue(1);
    w.WebSy_in();
    EXPECT_EQ(again.Check2.Value(), 1);
    EXPECT_EQ(w.Text1(0).Text(), station::DefaultSyncUrl(1));
    EXPECT_EQ(w.Check2(0).Value(), 0);
}

TEST_F(MediaSyncTest, TheWebScheduleTabLoadsTheWindowHiddenAndTheMenuShowsIt) {
    frmStationMgr& main = frmStationMgr::instance();
    EXPECT_FALSE(WebReq::isLoaded());
    main.SSTab1.setTab(frmStationMgr::kTabWebSchedule);
    ASSERT_TRUE(WebReq::isLoaded());
    EXPECT_FALSE(WebReq::instance().Visible());
    EXPECT_EQ(items().size(), 45);
    main.wb_hdr_Click();
    EXPECT_TRUE(WebReq::instance().Visible());
    // Command1 hides the window and keeps it loaded, so its controls are still there for later
    // saves.
    WebReq::instance().Command1_Click();
    EXPECT_FALSE(WebReq::instance().Visible());
    EXPECT_TRUE(WebReq::isLoaded());
}

}  // namespace
}  // namespace snv
