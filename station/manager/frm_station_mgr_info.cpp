// The station information tab (tab 2) of the station manager's window: its
// controls, the section buttons, the help and page labels of the summary
// frame. The fields' file and the summary's contents are the tab's engine
// (station_info_tab.h).

#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "station/state.h"

namespace snv::station {

namespace {

// Captions shown as hyperlinks: blue and underlined.
constexpr Color kLinkColor = 0xFF0000;

// The label's current font is copied, underlined and set back, so its family and size stay as they
// were.
void showAsLink(Label& label) {
    label.setForeColor(kLinkColor);
    QFont font = label.widget()->font();
    font.setUnderline(true);
    label.widget()->setFont(font);
}

}  // namespace

// A field shows the start of its text (where the operator reads it from).
void frmStationMgr::showText(TextBox& box, const QString& text) {
    // Setting the text can leave the cursor at its end, which scrolls a long text so that its
    // beginning is out of sight. The cursor is therefore moved to 0 after the text is set, not
    // before. A box whose widget is not a QLineEdit gets the text only.
    box.setText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(box.widget())) edit->setCursorPosition(0);
}

namespace {

const char* const kAddressTip = "Enter the EXACT web address in full form (http://www.yoursite.com)";

// The tool tip of each field.
const char* fieldTip(int field) {
    // The tests run upwards, so each one relies on the ranges before it having returned. In the
    // paired fields an even number is the left box and an odd number the right. Field 17 passes
    // all three tests and, being odd, gets the address tip; field 8 stops at the third and gets
    // the day and time tip.
    if (field <= 1) return "What Kind Of Station is this?";
    if (field <= 7) return field % 2 == 0 ? "Enter your Station Feature" : "Enter your Station Feature Detail";
    if (field <= 15)
        return field % 2 == 0 ? "Enter The Day And Time for this Format" : "What is your station Format At This Time?";
    return field % 2 == 0 ? "Your Fav. Link Description Here" : kAddressTip;
}

}  // namespace

// Builds the tab in a fixed order: frames first, then the boxes added to them, then texts and
// handlers. TxStInf(i) is used only after all 24 boxes have been added, and the summary is chosen
// only after all five frames are placed.
void frmStationMgr::setupStationInfo() {
    Place(Frame15, {60, 60, 7620, 900},
          QStringLiteral("Orbalink Station Information Web Page Setup -- Select a Section To Modify Or View"));
    const struct {
        CommandButton* button;
        const char* caption;
        const char* tip;
    } sections[] = {
        {&Command11, "Welcome", "Set up the welcome lines of your web page"},
        {&Command12, "Features", "Set up the Daily Feature lines of your web page"},
        {&Command13, "Formats", "Set up the Format Types for your station"},
        {&Command14, "Links", "Set up your favorite links for your station"},
        {&Command15, "Preview", nullptr},
        {&Command16, "Publish", nullptr},
    };
    // Positions are relative to Frame15. Six buttons 1200 apart start at 120, so the last begins
    // at 6120 and ends at 7260, inside the frame's width of 7620. A seventh would not fit.
    double x = 120;
    for (const auto& s : sections) {
        Place(*s.button, {x, 330, 1140, 450}, QString::fromLatin1(s.caption),
              s.tip ? QString::fromLatin1(s.tip) : QString());
        x += 1200;
    }
    Place(Command17, {7740, 60, 1800, 495}, QStringLiteral("View Station Info"));
    Place(Command19, {7740, 600, 1800, 375}, QStringLiteral("Return To Wizard"));
    Command19.setVisible(false);

    // The four frames of the fields and the summary, all in one place.
    const Spot frameSpot{60, 1020, 9480, 3300};
    // The five frames cover the same spot, so no more than one may be visible at a time;
    // showInfoFrame keeps to that.
    Place(Frame14, frameSpot, QStringLiteral("Orbalink Station Information Web Page Setup -- Welcome"));
    Place(Frame12, frameSpot,
          QStringLiteral("FEATURE") + QString(55, QLatin1Char('-')) + QStringLiteral("FEATURE DETAIL"));
    Place(Frame13, frameSpot,
          QStringLiteral("DAY AND TIME") + QString(46, QLatin1Char('-')) + QStringLiteral("FORMAT(S)"));
    Place(Frame16, frameSpot,
          QStringLiteral("FAVORITE LINK INFO") + QString(36, QLatin1Char('-')) +
              QStringLiteral("Enter full web addresses (http://www.yoursite.com)"));
    Place(Frame17, frameSpot,
          QStringLiteral("Station Information -- (Click The Hyperlinks in Blue for more information)"));

    // The fields: the welcome lines one below the other, the others in
    // pairs, the first of a pair on the left.
    for (int i : {0, 1}) Place(TxStInf.add(i, &Frame14), {120, 480.0 + 480 * i, 9240, 315});
    // Each range begins with an even field and ends with an odd one. The left and right boxes
    // worked out below therefore agree with the even and odd fields in fieldTip, and a range
    // starting on an odd number would swap the tips.
    const struct {
        Frame* frame;
        int first, last;
    } pairs[] = {{&Frame12, 2, 7}, {&Frame13, 8, 15}, {&Frame16, 16, 23}};
    for (const auto& p : pairs)
        for (int i = p.first; i <= p.last; ++i) {
            // Two fields share a row. Field 13 in Frame13 has offset 5, so it is in row 2 on the
            // right: x 4680, y 360 + 840 = 1200.
            const int row = (i - p.first) / 2;
            const bool left = (i - p.first) % 2 == 0;
            Place(TxStInf.add(i, p.frame), {left ? 120.0 : 4680.0, 360.0 + 420 * row, left ? 4500.0 : 4680.0, 315});
        }
    const StationInfo defaults = DefaultStationInfo(StationPageSettings());
    // The boxes start with the default texts. The handler captures i by value, because the loop's
    // variable is gone by the time a field is left.
    for (int i = 0; i < StationInfo::kFields; ++i) {
        TxStInf(i).setToolTipText(QString::fromLatin1(fieldTip(i)));
        showText(TxStInf(i), defaults.TxStInf[static_cast<std::size_t>(i)]);
        TxStInf(i).LostFocus = [this, i] { TxStInf_LostFocus(i); };
    }
    // The shared state gets the same defaults as the boxes, so the two agree from the start.
    state().Stn_Info = defaults;

    // The summary: the station fields on the left, the page addresses on the right.
    const struct {
        Label* caption;
        const char* text;
        Label* value;
    } fields[] = {
        {&Label4, "Station Name:", &Label3}, {&Label5, "Title / Slogan:", &Label24}, {&Label29, "DJ Name", &Label25},
        {&Label30, "Email", &Label26},       {&Label31, "Home Page", &Label27},
    };
    double y = 360;
    for (const auto& f : fields) {
        Place(*f.caption, {120, y, 1500, kLabelHeight}, QString::fromLatin1(f.text));
        showAsLink(*f.caption);
        Place(*f.value, {1680, y, 2640, kLabelHeight});
        y += 360;
    }
    const struct {
        Label* caption;
        const char* text;
        TextBox* address;
    } pages[] = {
        {&Label33, "Bradcasting Link", &Text6},
        {&Label28, "Info Page", &Text7},
        {&Label32, "Status Page", &Text8},
        {&Label34, "Request Page", &Text9},
    };
    // These rows are 420 apart to make room for the boxes. Each caption sits 30 lower than its
    // box, which puts the first one at 360, level with the first caption on the left.
    y = 330;
    for (const auto& p : pages) {
        Place(*p.caption, {4680, y + 30, 1500, kLabelHeight}, QString::fromLatin1(p.text));
        showAsLink(*p.caption);
        Place(*p.address, {6240, y, 3120, 315});
        y += 420;
    }
    Place(Command18, {1680, 2280, 1200, 375}, QStringLiteral("Edit"));
    showInfoFrame(Frame17);

    Command11.Click = [this] { Command11_Click(); };
    Command12.Click = [this] { Command12_Click(); };
    Command13.Click = [this] { Command13_Click(); };
    Command14.Click = [this] { Command14_Click(); };
    Command15.Click = [this] { Command15_Click(); };
    Command16.Click = [this] { Command16_Click(); };
    Command17.Click = [this] { Command17_Click(); };
    Command18.Click = [this] { Command18_Click(); };
    Label4.Click = [this] { Label4_Click(); };
    Label5.Click = [this] { Label5_Click(); };
    Label29.Click = [this] { Label29_Click(); };
    Label30.Click = [this] { Label30_Click(); };
    Label31.Click = [this] { Label31_Click(); };
    Label33.Click = [this] { Label33_Click(); };
    Label28.Click = [this] { Label28_Click(); };
    Label32.Click = [this] { Label32_Click(); };
    Label34.Click = [this] { Label34_Click(); };
}

// Frames are compared by address. A frame outside this list would leave all five hidden.
void frmStationMgr::showInfoFrame(Frame& shown) {
    for (Frame* f : {&Frame12, &Frame13, &Frame14, &Frame16, &Frame17}) f->setVisible(f == &shown);
}

void frmStationMgr::TxStInf_LostFocus(int Index) { stationInfo_.fieldLeft(Index); }

// Only displays what it is given and stores nothing. The addresses put into Text7 to Text9 are
// what offerHomePage later reads back.
void frmStationMgr::showSummary(const StationSummary& s) {
    showInfoFrame(Frame17);
    Label3.setCaption(s.name);
    Label24.setCaption(s.title);
    Label25.setCaption(s.author);
    Label26.setCaption(s.contact);
    Label27.setCaption(s.home);
    Text6.setText(s.links.listen);
    Text7.setText(s.links.info);
    Text8.setText(s.links.status);
    Text9.setText(s.links.request);
}

// The section buttons change visibility only; the texts stay in the boxes of the hidden frames.
void frmStationMgr::Command11_Click() { showInfoFrame(Frame14); }
void frmStationMgr::Command12_Click() { showInfoFrame(Frame12); }
void frmStationMgr::Command13_Click() { showInfoFrame(Frame13); }
void frmStationMgr::Command14_Click() { showInfoFrame(Frame16); }
// Shows the summary as it was last filled; unlike showSummary, it sets no values.
void frmStationMgr::Command17_Click() { showInfoFrame(Frame17); }

void frmStationMgr::Label4_Click() {
    MsgBox(QStringLiteral("This info is printed on The Headers of your WEB pages and in Your Station (Web Player) ASX "
                          "file and on The Orbalink Station Listing"),
           vbOKOnly);
}

void frmStationMgr::Label5_Click() {
    MsgBox(QStringLiteral(
               "This Info is published to your station (Web Player) ASX file and on The Orbalink Station Listing"),
           vbOKOnly);
}

void frmStationMgr::Label29_Click() { Label5_Click(); }

void frmStationMgr::Label30_Click() { MsgBox(QStringLiteral("This info is printed on your WEB pages"), vbOKOnly); }

void frmStationMgr::Label31_Click() {
    MsgBox(QStringLiteral("This info is printed on your WEB pages and in Your Station (Web Player) ASX file and on The "
                          "Orbalink Station Listing"),
           vbOKOnly);
}

// This caption stands among the page addresses but only explains its link. It does not offer it as
// the home page, as the other three do.
void frmStationMgr::Label33_Click() {
    MsgBox(QStringLiteral(
               "This is your Listen In link and is published in your WEB pages and on The Orbalink Station Listing"),
           vbOKOnly);
}

// Any answer but Yes leaves everything unchanged. On Yes the address is taken from the box as it
// stands, not from the station's settings.
void frmStationMgr::offerHomePage(const QString& description, const TextBox& address) {
    if (MsgBox(description + QStringLiteral("\r\nDo you want to make this the your home page link for listeners?"),
               vbYesNo) != vbYes)
        return;
    // One of the station fields: stored at once; the broadcaster's box shows it when the window is open.
    state().Stn_Fields.items[StationFields::kHome] = address.Text();
    // The save takes no argument, so the new address has to be in the shared state first.
    saveStationFields();
    // The broadcaster's instance is reached only while that window is loaded.
    if (EncRep::isLoaded()) EncRep::instance().orblhome.setText(address.Text());
    // The summary is not refilled here, so its home page label is set directly.
    Label27.setCaption(address.Text());
}

void frmStationMgr::Label28_Click() {
    offerHomePage(QStringLiteral("This is the location of your station information page"), Text7);
}

void frmStationMgr::Label32_Click() {
    // The "(n)" is shown to the operator as written; no number is filled in.
    offerHomePage(QStringLiteral("This is the location of your station status page\r\nThis is updated by this station "
                                 "manager every (n) songs"),
                  Text8);
}

void frmStationMgr::Label34_Click() {
    offerHomePage(QStringLiteral("This is the location of your station Request page"), Text9);
}

}  // namespace snv::station
