// The station information editor: station\wbinfo.txt, tab 2 of the station
// manager's window, its summary frame and the wizard's hold on the tab.
#include "station/manager/station_info.h"

#include <gtest/gtest.h>

#include "platform/itemfile.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"
#include "tests/support/tmpfs_mount.h"

namespace snv {
namespace {

using station::EncRep;
using station::frmStationMgr;
using station::state;
using station::StationInfo;

const char* const kRefused = "Commas and Quotes are not allowed -- ";

// CutInfoField keeps what stands before the first comma or quote and puts "-" where nothing is
// left. The flag tells of a forbidden character, not of an empty result: "" and "," both give "-",
// but the flag is set just for ",".
TEST(StationInfoFileTest, TheWritersCheckCutsAtTheFirstCommaOrQuote) {
    struct Case {
        const char* text;
        const char* stored;
        bool bad;
    };
    // A cut does not trim: in the text that starts with "say", the quote at index 4 ends it, so
    // the blank at index 3 stays in the result.
    const Case cases[] = {
        {"Hits all day", "Hits all day", false},
        {"", "-", false},
        {"a, b", "a", true},
        {"\"quoted\"", "-", true},
        {"one, two, three", "one", true},
        {"say \"hi\", now", "say ", true},
        {",", "-", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const station::TextCheck r = station::CutInfoField(c.text);
        EXPECT_EQ(r.text, c.stored);
        EXPECT_EQ(r.bad, c.bad);
    }
}

// Turning the mount read-only makes the second write fail even for a user whom file permissions
// would not stop. The stored file must then be the earlier one byte for byte, neither emptied nor
// half new.
TEST(StationInfoFileTest, AFailedSaveLeavesThePreviousFile) {
    testing::TmpfsMount fs;
    if (!fs.mounted()) GTEST_SKIP() << fs.why().constData();
    const QString path = fs.filePath("wbinfo.txt");
    StationInfo before;
    // The same text in all fields lets the expected file be one line times 24: "old" and CR LF are
    // 5 bytes, 120 in all.
    before.TxStInf.fill("old");
    ASSERT_TRUE(station::WriteStationInfo(path, before));
    const QByteArray stored = FileBytes(path);
    ASSERT_EQ(stored, QByteArray("old\r\n").repeated(24));

    ASSERT_TRUE(fs.setReadOnly(true));
    StationInfo after;
    after.TxStInf.fill("new");
    EXPECT_FALSE(station::WriteStationInfo(path, after));
    EXPECT_EQ(FileBytes(path), stored);
    fs.setReadOnly(false);
}

// Gives each test an install folder and a station id, then two ways to the window: load() leaves
// the tab unchosen so that a test can prepare fields or files first, and onTab2() chooses it,
// which reads the stored file into the fields.
class StationInfoTabTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        state().Stn_Id = "FM53749";
    }
    frmStationMgr& load() {
        frmStationMgr& w = frmStationMgr::instance();
        w.chkFields(15).setValue(1);  // a stop option: the editor's refresh asks nothing
        return w;
    }
    // The window on tab 2, as the operator opens it.
    frmStationMgr& onTab2() {
        frmStationMgr& w = load();
        w.SSTab1.setTab(frmStationMgr::kTabStationInfo);
        return w;
    }
    // The lines of station\wbinfo.txt, each ended by CR LF.
    QStringList storedLines() const {
        // Splitting text that ends in CR LF leaves an empty last piece. It is taken off below, and
        // anything else in it means that the last line was not ended.
        QStringList lines = QString::fromUtf8(fileBytes("station/wbinfo.txt")).split("\r\n");
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }
    std::vector<Frame*> frames(frmStationMgr& w) {
        return {&w.Frame12, &w.Frame13, &w.Frame14, &w.Frame16, &w.Frame17};
    }
    // Null when no frame is visible. With two visible the test is marked failed and the later one
    // in the list comes back.
    Frame* shownFrame(frmStationMgr& w) {
        Frame* shown = nullptr;
        for (Frame* f : frames(w))
            if (f->Visible()) {
                EXPECT_EQ(shown, nullptr) << "two frames shown";
                shown = f;
            }
        return shown;
    }
};

// Losing the focus in one field saves all 24. Each is cut by the writer's check, the file is
// written, then read back into the text boxes and the program state, so both show the cleaned
// text.
TEST_F(StationInfoTabTest, LeavingAFieldStoresAllFieldsCleanedAndReadsThemBack) {
    frmStationMgr& w = onTab2();
    EXPECT_EQ(w.TxStInf(0).Text(), "Welcome to Orbalink LIVE!");  // no stored file yet
    EXPECT_FALSE(exists("station/wbinfo.txt"));

    w.TxStInf(0).setText("");
    w.TxStInf(1).setText("a, b");
    w.TxStInf(2).setText("\"Top 30\" countdown");
    w.TxStInf(3).setText("   three blanks first");
    w.TxStInf(4).setText("x, y, z");
    ScriptedDialogs boxes;
    // Boxes come in field order, for 1, 2 and 4. Field 0 becomes "-" without one, because an empty
    // text is not a refused one.
    boxes.answerMsgBox(vbOK, QString(kRefused) + "a, b")
        .answerMsgBox(vbOK, QString(kRefused) + "\"Top 30\" countdown")
        .answerMsgBox(vbOK, QString(kRefused) + "x, y, z");
    // Field 3 holds nothing forbidden, which shows that the others are checked although a
    // different field is left.
    w.TxStInf_LostFocus(3);
    boxes.verifyDone();
    ASSERT_EQ(boxes.shown().size(), 3u);  // one message a field, also with two commas
    EXPECT_EQ(boxes.shown()[0].text, QString(kRefused) + "a, b");

    const QStringList lines = storedLines();
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(fileBytes("station/wbinfo.txt").right(2), "\r\n");
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"-", "a", "-", "   three blanks first", "x"}));
    // Not typed in since the window opened: its default text goes into the file with the rest.
    EXPECT_EQ(lines[5], "Upbeat Pop - Electronica - Hip Hop - Hot Dance and Country");
    // Read back item by item: the leading blanks are gone.
    const QString shown[] = {"-", "a", "-", "three blanks first", "x"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w.TxStInf(i).Text(), shown[i]) << i;
        EXPECT_EQ(state().Stn_Info.TxStInf[static_cast<std::size_t>(i)], shown[i]) << i;
    }
}

// The file has two lines, so fields 0 and 1 are replaced while field 2 keeps its typed text and
// field 3 its default.
TEST_F(StationInfoTabTest, ChoosingTheTabReloadsTheFileAndAShortFileKeepsTheRest) {
    frmStationMgr& w = load();
    w.TxStInf(2).setText("typed, not saved");
    // Written after load(), so that choosing the tab is what brings it in.
    writeFile("station/wbinfo.txt", "First\r\nSecond\r\n");
    w.SSTab1.setTab(frmStationMgr::kTabStationInfo);
    EXPECT_EQ(w.TxStInf(0).Text(), "First");
    EXPECT_EQ(w.TxStInf(1).Text(), "Second");
    EXPECT_EQ(w.TxStInf(2).Text(), "typed, not saved");
    EXPECT_EQ(w.TxStInf(3).Text(), "We play back the top 30 requested songs.");
    EXPECT_EQ(state().Stn_Info.TxStInf[0], "First");
    EXPECT_EQ(shownFrame(w), &w.Frame17);
}

TEST_F(StationInfoTabTest, EachSectionButtonShowsItsFrameAlone) {
    frmStationMgr& w = onTab2();
    // Both ends of a field range are included, and the ranges 0 to 1, 2 to 7, 8 to 15 and 16 to 23
    // cover the 24 fields without a gap. The summary frame has none of them: 0 to -1 makes its
    // loop run zero times.
    const struct {
        CommandButton* button;
        const char* caption;
        const char* tip;
        Frame* frame;
        int firstField, lastField;
    } cases[] = {
        {&w.Command11, "Welcome", "Set up the welcome lines of your web page", &w.Frame14, 0, 1},
        {&w.Command12, "Features", "Set up the Daily Feature lines of your web page", &w.Frame12, 2, 7},
        {&w.Command13, "Formats", "Set up the Format Types for your station", &w.Frame13, 8, 15},
        {&w.Command14, "Links", "Set up your favorite links for your station", &w.Frame16, 16, 23},
        {&w.Command17, "View Station Info", "", &w.Frame17, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->Caption(), c.caption);
        EXPECT_EQ(c.button->ToolTipText(), c.tip);
        c.button->Click();
        EXPECT_EQ(shownFrame(w), c.frame);
        // A Qt child is hidden with its parent, so the fields follow their frame without being
        // switched one by one.
        for (int i = c.firstField; i <= c.lastField; ++i)
            EXPECT_EQ(w.TxStInf(i).widget()->parentWidget(), c.frame->widget()) << i;
    }
    EXPECT_EQ(w.Frame12.Caption(), "FEATURE" + QString(55, '-') + "FEATURE DETAIL");
    EXPECT_EQ(w.Frame13.Caption(), "DAY AND TIME" + QString(46, '-') + "FORMAT(S)");
    EXPECT_TRUE(w.Frame16.Caption().startsWith("FAVORITE LINK INFO" + QString(36, '-') + "Enter"));
    EXPECT_EQ(w.TxStInf(12).ToolTipText(), "Enter The Day And Time for this Format");
    EXPECT_EQ(w.TxStInf(23).Text(), "/cgi-bin/directory.cgi?autostart=orbalink");  // no directory host set
}

TEST_F(StationInfoTabTest, HelpLabelsExplainWhereEachStationFieldIsPublished) {
    frmStationMgr& w = onTab2();
    const QString published =
        "This Info is published to your station (Web Player) ASX file and on The Orbalink Station Listing";
    const struct {
        Label* label;
        const char* caption;
        QString message;
    } cases[] = {
        {&w.Label4, "Station Name:",
         "This info is printed on The Headers of your WEB pages and in Your Station (Web Player) ASX file and on The "
         "Orbalink Station Listing"},
        {&w.Label5, "Title / Slogan:", published},
        {&w.Label29, "DJ Name", published},
        {&w.Label30, "Email", "This info is printed on your WEB pages"},
        {&w.Label31, "Home Page",
         "This info is printed on your WEB pages and in Your Station (Web Player) ASX file and on The Orbalink Station "
         "Listing"},
        {&w.Label33, "Bradcasting Link",
         "This is your Listen In link and is published in your WEB pages and on The Orbalink Station Listing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.label->Caption(), c.caption);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK);
        c.label->Click();
        boxes.verifyDone();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.message);
        EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
    }
}

TEST_F(StationInfoTabTest, APageLabelsYesMakesItsAddressTheHomePageLink) {
    // Seven items in file order; the first five appear on the labels. The file has to be there
    // before onTab2() opens the window.
    writeFile("snvmain.txt", "KTRV\r\nHits\r\nDJ Sam\r\nsam@example.net\r\nwww.example.net\r\nNo\r\nhttp://x:1\r\n");
    frmStationMgr& w = onTab2();
    EXPECT_EQ(w.Label3.Caption(), "KTRV");
    EXPECT_EQ(w.Label24.Caption(), "Hits");
    EXPECT_EQ(w.Label25.Caption(), "DJ Sam");
    EXPECT_EQ(w.Label26.Caption(), "sam@example.net");
    EXPECT_EQ(w.Label27.Caption(), "www.example.net");
    const QString question = "\r\nDo you want to make this the your home page link for listeners?";
    const struct {
        Label* label;
        const char* caption;
        QString description;
        TextBox* address;
    } cases[] = {
        {&w.Label28, "Info Page", "This is the location of your station information page", &w.Text7},
        {&w.Label32, "Status Page",
         "This is the location of your station status page\r\nThis is updated by this station manager every (n) songs",
         &w.Text8},
        {&w.Label34, "Request Page", "This is the location of your station Request page", &w.Text9},
    };
    // EncRep::instance() would load the window that this loop expects unloaded, so it is called
    // after the loop and not within.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.label->Caption(), c.caption);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo).answerMsgBox(vbYes);
        c.label->Click();  // No: nothing changes
        // Holds in later rounds too, because the label then shows the address of the case before,
        // for example that of Text7 while Text8 is tried.
        EXPECT_NE(w.Label27.Caption(), c.address->Text());
        c.label->Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[1].text, c.description + question);
        EXPECT_EQ(boxes.shown()[1].style, vbYesNo);
        // The station fields change where they live, and in snvmain.txt, without the broadcaster's window.
        EXPECT_FALSE(EncRep::isLoaded());
        EXPECT_EQ(state().Stn_Fields.items[station::StationFields::kHome], c.address->Text());
        station::StationFields saved;
        // All seven items must be in the file again, since a save that wrote the home item alone
        // would lose the others.
        ASSERT_EQ(station::readStationFields(home.filePath("snvmain.txt"), saved), 7);
        EXPECT_EQ(saved.items[station::StationFields::kHome], c.address->Text());
        EXPECT_EQ(saved.items[station::StationFields::kName], "KTRV");
        EXPECT_EQ(w.Label27.Caption(), c.address->Text());
    }
    // The broadcaster's window shows the link last chosen.
    EXPECT_EQ(EncRep::instance().orblhome.Text(), w.Text9.Text());
}

TEST_F(StationInfoTabTest, TheListenLinkIsTheM3uFileInThe3rdPartyMode) {
    frmStationMgr& w = load();
    struct Case {
        const char* combo7;
        double encSpeed;
        const char* listen;
    };
    // Either sign is enough for the .m3u link: "4" in Combo7 with speed 0, or the 3rd party speed
    // with "0" in Combo7. With neither, the link ends in .asx.
    const Case cases[] = {
        {"4", 0, "FM53749/snvmain.m3u"},  // chosen for the next start, the broadcaster off
        {"0", station::SnvstState::kSpeed3rdParty, "FM53749/snvmain.m3u"},
        {"1", station::SnvstState::kSpeed28, "FM53749/snvmain.asx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo7);
        w.Combo7.setText(c.combo7);
        // Stops if the combo did not take the text, as the case would otherwise run with another
        // choice.
        ASSERT_EQ(w.Combo7.Text(), c.combo7);
        state().Enc_Speed = c.encSpeed;
        w.stationInfo().Ld_Inf_Wb();
        EXPECT_EQ(w.Text6.Text(), c.listen);
    }
    EXPECT_EQ(w.Text7.Text(), "FM53749/sinfo.htm");
    EXPECT_EQ(w.Text8.Text(), "FM53749/cstats.htm");
    EXPECT_EQ(w.Text9.Text(), "FM53749/index.htm");
    EXPECT_EQ(station::StationPageLinks({"http://a.example/", "http://b.example/"}, "FM1", true).listen,
              "http://b.example/FM1/snvmain.m3u");
}

TEST_F(StationInfoTabTest, WhileTheWizardWaitsTheTabStaysOnStationInfo) {
    frmStationMgr& w = onTab2();
    w.Command19.setVisible(true);
    // Leaves the summary frame, so that its return below can come just from the tab being chosen
    // again.
    w.Command11.Click();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "You must press the RETURN TO WIZARD button to continue");
    w.SSTab1.setTab(frmStationMgr::kTabFtpSetup);
    boxes.verifyDone();
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabStationInfo);
    EXPECT_TRUE(w.Label13.Visible());
    // cmdAdd is visible on the tab chosen at the end of this test and not here, so a half-done
    // change of tab would show in it.
    EXPECT_FALSE(w.cmdAdd.Visible());
    EXPECT_EQ(shownFrame(w), &w.Frame17);  // the tab was chosen again

    // Hiding the button ends the hold, and a change of tab then goes through without a box.
    w.Command19.setVisible(false);
    w.SSTab1.setTab(frmStationMgr::kTabBreakSched);
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabBreakSched);
    EXPECT_TRUE(w.cmdAdd.Visible());
}

}  // namespace
}  // namespace snv
