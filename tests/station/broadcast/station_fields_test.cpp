// The broadcaster's station fields in snvmain.txt and its listen links.
#include "station/broadcast/station_fields.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/encoder_sim.h"
#include "platform/itemfile.h"
#include "tests/station/broadcast/broadcast_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::EncRep;

// Start of the refusal message. The tests append the offending field's whole text, so for the
// title "Hits, Hits" the box must say "Commas and Quotes are not allowed -- Hits, Hits".
const char* const kRefused = "Commas and Quotes are not allowed -- ";

// Works on snvmain.txt as raw bytes, so the tests also pin the line ends (CR LF) and the order of
// the fields.
class StationFieldsTest : public testing::BroadcastTest {
protected:
    void SetUp() override {
        BroadcastTest::SetUp();
        st().Host_Path = "c:\\ktrvsnv\\";
    }
    // Call this before window(): the fields are read when the window loads, so a file written
    // later does not show in a window already open.
    void writeFields(const QByteArray& text) { writeFile("snvmain.txt", text); }
    QByteArray fields() const { return fileBytes("snvmain.txt"); }
};

// The file has one field per line, in the order checked here. The sixth line, "No", hides the link
// box and its label, yet the seventh line is still loaded into the hidden box.
TEST_F(StationFieldsTest, TheWindowReadsTheSevenFields) {
    writeFields("KTRV\r\nAll Hits\r\nDJ Sam\r\nsam@example.net\r\nwww.example.net\r\nNo\r\nhttp://10.0.0.5:8000\r\n");
    EncRep& w = window();
    EXPECT_EQ(w.orblstname.Text(), "KTRV");
    EXPECT_EQ(w.orbltitle.Text(), "All Hits");
    EXPECT_EQ(w.orblauthor.Text(), "DJ Sam");
    EXPECT_EQ(w.orblcpyrt.Text(), "sam@example.net");
    EXPECT_EQ(w.orblhome.Text(), "www.example.net");
    EXPECT_EQ(w.ListOver1.Text(), "No");
    EXPECT_EQ(w.Text6.Text(), "http://10.0.0.5:8000");
    EXPECT_FALSE(w.Text6.Visible());
    EXPECT_FALSE(w.Label23.Visible());
}

TEST_F(StationFieldsTest, AMissingOrShortFileLeavesTheOtherFieldsTheirTexts) {
    {
        // The inner scope ends this reference along with its window; the second half needs a
        // window that loads anew.
        EncRep& w = window();
        EXPECT_EQ(w.orblstname.Text(), "Orbalink");
        EXPECT_EQ(w.orblhome.Text(), "Home Page");
        EXPECT_EQ(w.ListOver1.Text(), "Yes");
        EXPECT_EQ(w.Text6.Text(), "http://127.0.0.1:8501");
        EXPECT_TRUE(w.Text6.Visible());
        w.Unload();
        // Unload alone is followed by this flush so that the next window() builds a fresh window
        // and reads the file again.
        Forms::flushUnloaded();
    }
    // Two lines fill the first two boxes; from the third on, the boxes keep the texts they start
    // with.
    writeFields("KTRV\r\nAll Hits\r\n");
    EncRep& w = window();
    EXPECT_EQ(w.orblstname.Text(), "KTRV");
    EXPECT_EQ(w.orbltitle.Text(), "All Hits");
    EXPECT_EQ(w.orblauthor.Text(), "DJ NAME");
    EXPECT_EQ(w.orblcpyrt.Text(), "Email Address");
    EXPECT_EQ(fields(), "KTRV\r\nAll Hits\r\n");  // nothing written on reading
}

// One box losing focus writes every field, not just its own, which is why the file goes from
// missing to seven lines here.
TEST_F(StationFieldsTest, LeavingAFieldSavesAllSevenAndAnEmptyOneBecomesNone) {
    EncRep& w = window();
    w.orblstname.setText("");
    w.orblstname.LostFocus();
    EXPECT_EQ(w.orblstname.Text(), "none");
    EXPECT_EQ(fields(),
              "none\r\nOrbalink Network\r\nDJ NAME\r\nEmail Address\r\nHome Page\r\nYes\r\nhttp://127.0.0.1:8501\r\n");

    // The 3rd Party link may hold a comma: it is quoted and reads back whole.
    w.Text6.setText("http://10.0.0.5:8000/listen.pls?a=1,b=2");
    w.Text6.LostFocus();
    // The window is closed and loaded again so that the text checked below comes from the file and
    // not from the box.
    w.Unload();
    Forms::flushUnloaded();
    EXPECT_EQ(window().Text6.Text(), "http://10.0.0.5:8000/listen.pls?a=1,b=2");
    EXPECT_EQ(window().orblauthor.Text(), "DJ NAME");
}

TEST_F(StationFieldsTest, ACommaOrQuoteInACheckedFieldBlocksTheSave) {
    writeFields("KTRV\r\nAll Hits\r\nDJ Sam\r\nsam@example.net\r\nwww.example.net\r\nYes\r\nhttp://10.0.0.5:8000\r\n");
    const QByteArray before = fields();
    EncRep& w = window();
    struct Case {
        TextBox EncRep::*box;
        const char* text;
    };
    const Case cases[] = {{&EncRep::orbltitle, "Hits, Hits"}, {&EncRep::orblhome, "say \"hi\""}};
    // Each pass ends by putting "fine" in its box; otherwise the first case's text would still
    // block the save in the second.
    for (const Case& c : cases) {
        (w.*c.box).setText(c.text);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QString(kRefused) + c.text);
        (w.*c.box).LostFocus();
        // Any other save is blocked too while the text is there; one message per save.
        boxes.answerMsgBox(vbOK, QString(kRefused) + c.text);
        // This box's own text is fine. The save is refused because it checks the other boxes too,
        // and the message quotes the bad one.
        w.ListOver1.LostFocus();
        boxes.verifyDone();
        EXPECT_EQ((w.*c.box).Text(), c.text);  // the box keeps its text
        EXPECT_EQ(fields(), before);
        EXPECT_EQ(st().Chk_Bad, 1);
        (w.*c.box).setText("fine");
    }
}

TEST_F(StationFieldsTest, AnEmptyListenLinkTakesTheDefault) {
    // Supplies the default link that is put in when the box is left empty.
    EnvGuard link("SNV_LISTEN_LINK", "http://stream.example.net:8000");
    EncRep& w = window();
    w.Text6.setText("");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "You must put your station link in here! The Orbalink Default will be inserted if blank");
    w.Text6.LostFocus();
    boxes.verifyDone();
    EXPECT_EQ(w.Text6.Text(), "http://stream.example.net:8000");
    // The link is the seventh and last field, so the end of the file shows that the default was
    // saved, not just displayed.
    EXPECT_TRUE(fields().endsWith("\r\nhttp://stream.example.net:8000\r\n"));
}

TEST_F(StationFieldsTest, ListingOverrideShowsOrHidesTheLink) {
    EncRep& w = window();
    // With no file the override starts as "Yes" and the link is visible, so this is a real change.
    // Setting the text is enough; no loss of focus is needed.
    w.ListOver1.setText("No");
    EXPECT_FALSE(w.Text6.Visible());
    EXPECT_FALSE(w.Label23.Visible());
    // Scripted only now because the prompt belongs to the change back to "Yes".
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Enter your IP address and port number in the box provided.");
    w.ListOver1.setText("Yes");
    boxes.verifyDone();
    EXPECT_TRUE(w.Text6.Visible());
    EXPECT_TRUE(w.Label23.Visible());
}

// The local link takes ipPort and the internet link takes linkPort, on the same address; the
// reference wraps the internet one. The second case uses 8501 as ipPort, so a link builder that
// fixed that port for the internet link would fail.
TEST(ListenLinksTest, LinksAndReferenceForAnAddressAndPorts) {
    struct Case {
        const char* ip;
        long long ipPort;
        int linkPort;
        const char* local;
        const char* internet;
    };
    const Case cases[] = {
        {"192.168.1.20", 8080, 8501, "http://192.168.1.20:8080", "http://192.168.1.20:8501"},
        {"10.0.0.7", 8501, 9000, "http://10.0.0.7:8501", "http://10.0.0.7:9000"},
    };
    for (const Case& c : cases) {
        const station::ListenLinks links = station::listenLinks(c.ip, c.ipPort, c.linkPort);
        EXPECT_EQ(links.local, c.local);
        EXPECT_EQ(links.internet, c.internet);
        EXPECT_EQ(links.ref, QString("<Ref href = \"") + c.internet + "\"/>");
    }
    EXPECT_EQ(station::broadcasterOnAirCaption(3), "( 3 ) Orbalink Broadcaster On The Air!");
    EXPECT_EQ(station::stationOnAirCaption(12), "( 12 ) Orbalink On The Air! Station Manager");
}

TEST(StationFieldsFileTest, RoundTripAndRefusedWriteLeavesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("snvmain.txt");
    station::StationFields f;
    // The last item holds a comma, so the round trip also covers quoting: read back as two items,
    // it would not equal what was written.
    f.items = {"KTRV", "All Hits", "DJ Sam", "sam@example.net", "www.example.net", "No", "http://a:1/x,y"};
    ASSERT_TRUE(station::writeStationFields(path, f));
    station::StationFields back;
    EXPECT_EQ(station::readStationFields(path, back), 7);
    EXPECT_EQ(back.items, f.items);
    // A folder that cannot be written: false, nothing half written.
    EXPECT_FALSE(station::writeStationFields(dir.filePath("no/such/folder/snvmain.txt"), f));
}

}  // namespace
}  // namespace snv
