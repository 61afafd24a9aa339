/*
 * Runs the song library's editor window: it builds the tabs, binds the boxes to the columns of
 * Recordings1, and moves, sorts, searches, edits and adds rows. Data1 holds the row shown and its
 * Reposition event drives the display, while DataSearch feeds the search lists from a cursor of
 * its own. Sorting, searching, cloning and adding call saveOperatorEdits first, so typed text is
 * stored or the action is given up. Songs are added through addSong, by hand or from the folder
 * pass in Speed_Load, which hands over its file in the shared state() fields Auto_Mode and
 * Auto_File.
 */
#include "player/library/frm_sonvare_db.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <memory>
#include <optional>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/database.h"
#include "platform/datanavigator.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/logging.h"
#include "platform/readonly_table.h"
#include "platform/media.h"
#include "platform/media_probe.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/worker.h"
#include "player/library/ad_wiz.h"
#include "player/library/browse.h"
#include "player/library/db_import.h"
#include "player/library/folder_import.h"
#include "player/library/song_add.h"
#include "player/library/library_link.h"
#include "player/library/file_name_format.h"
#include "player/library/frm_type_lookup.h"
#include "player/library/song_table.h"
#include "player/settings/net_path.h"
#include "player/state.h"

namespace snv {

namespace {

constexpr Color kNormal = vbMenuBar;           // role, clone and sort buttons
constexpr Color kWindow = vbWindowBackground;  // chart position boxes

// Said when a list cannot be read again for a search or for the move to a chosen row, whatever the
// cause was.
const char* const kNetworkTraffic = "Network Traffic... Please try again...";
const char* const kUrlWarning =
    "WARNING: URL links may cause the Sonvare System to lock up when a URL is not found or if your system is "
    "not "
    "connected to the internet/intranet. If you have trouble with URLs delete them from your database";

// The jukebox page read again: unloaded when shown, loaded at the top left
// corner and shown.
void reloadRequestPage() { libraryLinkHooks().reloadRequestPage(); }

// Looks at the first four letters only, so http and https addresses both count, in upper or lower
// case. The preview opens such a path as it stands, without MapPath and without looking for a file
// first.
bool isAddress(const QString& path) { return path.startsWith(QLatin1String("http"), Qt::CaseInsensitive); }

}  // namespace

// Builds the controls first and binds them after, since bindData looks the boxes up by the indexes
// they were added with. The Reposition and tab handlers are attached last, so nothing done while
// building runs them. The database is named and the rows are read later, in Form_Load.
frmSonvareDb::frmSonvareDb() {
    setCaption(QStringLiteral("PROGRAM DIRECTOR Sonvare Music System"));
    Move(0, 0, 11400, 8400);

    buildOutsideTabs();
    buildCategoryTab();
    buildBaseScheduleTab();
    buildChartsTab();
    buildSearchTab();
    buildPreviewTab();
    APTimer.setInterval(300);
    wirePreview();
    buildPreviewControls();
    bindData();
    connectRecordTools();

    QObject::connect(&Data1, &DataControl::Reposition, this, [this] { Data1_Reposition(); });
    SSTab1.Click = [this](int previous) { SSTab1_Click(previous); };
}

frmSonvareDb::~frmSonvareDb() = default;

// Adds text box `index` to a container, with a caption of the same index beside it when a label is
// given. A captioned box starts 1300 to the right of `left`: "Title:" at 1140 puts its box at
// 2440, and the caption, 1260 wide, ends 40 before it. Without a label the box stands at `left`
// itself and lblFields gets no entry for that index.
TextBox* frmSonvareDb::labelled(Container* on, int index, const char* label, double left, double top, double width) {
    TextBox& box = txtFields.add(index, on);
    box.Move(left + (label ? 1300 : 0), top, width, 315);
    if (label) {
        Label& l = lblFields.add(index, on);
        l.setCaption(QString::fromUtf8(label));
        l.Move(left, top + 30, 1260, 255);
    }
    return &box;
}

// The record fields, the move buttons, the sort frame and the command row around the tabs.
void frmSonvareDb::buildOutsideTabs() {
    // Box 0 is bound to RecID, the key by which the clone master is found again, so it is locked
    // against typing.
    labelled(this, 0, nullptr, 120, 120, 900)->setLocked(true);
    labelled(this, 2, "Title:", 1140, 120, 4200);
    labelled(this, 3, "Artist:", 1140, 480, 4200);
    labelled(this, 1, nullptr, 120, 840, 6540);
    txtFields(1).setToolTipText(QStringLiteral("The file or address of this selection"));
    Label& lenLabel = lblFields.add(58, this);
    lenLabel.setCaption(QStringLiteral("Length"));
    lenLabel.Move(6780, 150, 700, 255);
    Text2.Move(7500, 120, 1100, 315);
    labelled(this, 10, "Last Played:", 6780, 480, 2200);
    Text1.Move(8700, 120, 500, 315);
    TxtTotalPlays.Move(9300, 120, 700, 315);
    LabelSpecial.Move(6780, 870, 3000, 255);

    Data1.Move(120, 1200, 4200, 345);
    CmdPrev.setCaption(QStringLiteral("Prev<&,"));
    CmdPrev.setToolTipText(QStringLiteral("Press [Alt] < for Prev Record"));
    CmdPrev.Move(4380, 1200, 900, 345);
    cmdNext.setCaption(QStringLiteral("&.>Next"));
    cmdNext.setToolTipText(QStringLiteral("Press [Alt] > for Next Record"));
    cmdNext.Move(5340, 1200, 900, 345);
    CmdPrevLetter.setCaption(QStringLiteral("Pre&v Letter"));
    CmdPrevLetter.setToolTipText(QStringLiteral("Move to The Previous Letter"));
    CmdPrevLetter.Move(6300, 1200, 1100, 345);
    CmdNextLetter.setCaption(QStringLiteral("Ne&xt Letter"));
    CmdNextLetter.setToolTipText(QStringLiteral("Move to The Next Letter"));
    CmdNextLetter.Move(7460, 1200, 1100, 345);
    BtnRand.setCaption(QStringLiteral("PlayList Random"));
    BtnRand.Move(8620, 1200, 1500, 345);
    // Starts hidden; Data1_Reposition shows it for a row that is a playlist header.
    BtnRand.setVisible(false);

    Frame5.setCaption(QStringLiteral("Active Sort By"));
    Frame5.Move(120, 7080, 11160, 600);
    {
        // The buttons sit below the frame's caption, as high as the frame leaves room for.
        const double top = std::max(210.0, CaptionBottom(Frame5));
        // Keeps 45 free under the buttons in the 600 high frame. A caption that ends at 240 leaves
        // 600 - 240 - 45 = 315; one that ends at 210 or higher up gives the full 330.
        const double height = std::min(330.0, 600 - top - 45);
        double left = 60;
        for (const browse::SortEntry& e : browse::sortTable()) {
            // The pointer is used unchecked, so each name in browse::sortTable() must be one that
            // sortButton knows.
            CommandButton* b = sortButton(e.button);
            b->setCaption(QString::fromLatin1(e.caption));
            b->setToolTipText(QString::fromLatin1(e.toolTip));
            b->setBackColor(kNormal);
            // This button stands in the command row below the frame, to the right of the six main
            // buttons, the last of which ends at 7020 + 1300 = 8320. It takes no place in the
            // frame, so `left` does not move on.
            if (b == &Command6) {
                b->Move(8520, 7740, 1900, 375);
            } else {
                b->Move(left, top, 1080, height);
                left += 1100;
            }
        }
    }
    SortTitle.Click = [this] { SortTitle_Click(); };
    SortArtist.Click = [this] { SortArtist_Click(); };
    SortNone.Click = [this] { SortNone_Click(); };
    SortRequest.Click = [this] { SortRequest_Click(); };
    SortSpecial.Click = [this] { SortSpecial_Click(); };
    SortTop40.Click = [this] { SortTop40_Click(); };
    SortTopCountry.Click = [this] { SortTopCountry_Click(); };
    SortTopDance.Click = [this] { SortTopDance_Click(); };
    Command5.Click = [this] { Command5_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command6.Click = [this] { Command6_Click(); };

    struct Btn {
        CommandButton* b;
        const char* caption;
        const char* tip;
    };
    const Btn mainButtons[] = {
        {&cmdAdd, "&Add 1Rec", nullptr},   {&Command9, "Add Wi&zard", "Automatically Add selections to your database"},
        {&cmdDelete, "&Delete ", nullptr}, {&cmdRefresh, "&Repair", "Repair The File name associated with this Record"},
        {&cmdUpdate, "&Update", nullptr},  {&cmdClose, "&Close", nullptr},
    };
    double left = 120;
    for (const Btn& b : mainButtons) {
        b.b->setCaption(QString::fromUtf8(b.caption));
        if (b.tip) b.b->setToolTipText(QString::fromUtf8(b.tip));
        b.b->Move(left, 7740, 1300, 375);
        left += 1380;
    }
    cmdAdd.setToolTipText(QStringLiteral("Add New File To Database"));
    cmdAdd.Click = [this] { cmdAdd_Click(); };
    Command9.Click = [this] { Command9_Click(); };
    cmdUpdate.Click = [this] { cmdUpdate_Click(); };
    cmdRefresh.Click = [this] { cmdRefresh_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
    CmdPrev.Click = [this] { CmdPrev_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    CmdPrevLetter.Click = [this] { CmdPrevLetter_Click(); };
    CmdNextLetter.Click = [this] { CmdNextLetter_Click(); };

    SSTab1.Move(120, 1620, 11040, 5400);
}

// Tab 0 "Category Setup".
void frmSonvareDb::buildCategoryTab() {
    Container* t0 = SSTab1.page(0);
    labelled(t0, 7, "Mix In", 120, 120, 700);
    UpMixIn.Move(2130, 120, 255, 315);
    // The spin button works on the box named as its buddy, so the box has to be added by labelled
    // before this line can look it up.
    UpMixIn.setBuddy(&txtFields(7));
    UpMixIn.setRange(0, 600);
    labelled(t0, 13, "Mix Out", 120, 480, 700);
    UpMixOut.Move(2130, 480, 255, 315);
    UpMixOut.setBuddy(&txtFields(13));
    UpMixOut.setRange(0, 600);
    labelled(t0, 12, "CreationDate:", 120, 840, 2000);
    labelled(t0, 8, "Notes:", 120, 1200, 3600);
    Frame2.setCaption(QStringLiteral("Categories / Genres For this Record"));
    Frame2.Move(5160, 120, 5600, 2100);
    DBCombo* cats[] = {&DBCombo1, &DBCombo2, &DBCombo3};
    for (int i = 0; i < 3; ++i) {
        Label& l = lblFields.add(100 + i, &Frame2);
        l.setCaption(QStringLiteral("Category%1:").arg(i + 1));
        l.Move(120, 330 + i * 400, 1100, 255);
        cats[i]->Move(1260, 300 + i * 400, 2000, 315);
    }
    Label3.setCaption(QStringLiteral("Enter \"Xmas\" genre in Category3 for Holiday Music"));
    Label3.Move(120, 1500, 5300, 500);
    Command1.setCaption(QStringLiteral("New Category / Genre"));
    Command1.Move(3340, 300, 2200, 600);
    Command1.Click = [this] { Command1_Click(); };
    Command1.LostFocus = [this] { Command1_LostFocus(); };
    Frame13.setCaption(QStringLiteral("Defaults For This Session"));
    Frame13.Move(120, 1680, 4900, 1900);
    Label8.setCaption(QStringLiteral("These defaults are for all new records"));
    Label8.Move(120, 270, 4600, 255);
    // Boxes 9 and 18 are missing from bindData's list on purpose of their use: they belong to the
    // session, not to a row, and keep their text when the row changes. addSong reads them for each
    // new row, and Command7_Click copies them into the row shown.
    labelled(&Frame13, 9, "Mix In", 120, 600, 700)
        ->setToolTipText(QStringLiteral("Enter The Amount Of Sec. To Begin Mix"));
    labelled(&Frame13, 18, "Mix Out", 120, 960, 700)
        ->setToolTipText(QStringLiteral("Enter The Amount Of Sec. To End Mix"));
    // Both defaults start at 6 seconds: the add path needs a number in each.
    txtFields(9).setText(QStringLiteral("6"));
    txtFields(18).setText(QStringLiteral("6"));
    Command7.setCaption(QStringLiteral("Paste Mix Default to this record"));
    Command7.Move(120, 1380, 3400, 375);
    Command7.Click = [this] { Command7_Click(); };
    const char* counters[] = {"Clear Request Counts", "Clear Open Requests", "Limit Open Requests"};
    for (int i = 0; i < 3; ++i) {
        Command8.add(i).setCaption(QString::fromLatin1(counters[i]));
        Command8(i).Move(5160, 2400 + i * 420, 2500, 375);
    }
    CmdRepAll.setCaption(QStringLiteral("Repair Drive"));
    CmdRepAll.Move(7800, 2400, 1800, 375);
    ValidFilesBtn.setCaption(QStringLiteral("Validate Files"));
    ValidFilesBtn.Move(7800, 2820, 1800, 375);
}

// Tab 1 "Base Schedule".
void frmSonvareDb::buildBaseScheduleTab() {
    Frame3.setCaption(QStringLiteral("Main Category"));
    Frame3.Move(120, 120, 3000, 700);
    DBCombo4.Move(120, 270, 2700, 315);
    Frame4.setCaption(QStringLiteral("Max Plays Status"));
    Frame4.Move(120, 900, 5100, 2560);
    {
        const char* rows[] = {"Day (Next Reset)", "Week (Next Reset)", "Month (Next Reset)"};
        // The arrays run in step, one place per row: the day row has box 23 for the maximum, 45
        // for the count, 24 for the reset and UpDown1 for the spin button. The week and month rows
        // take UpDown3 and UpDown2, in that order. An entry changed in one array must be matched
        // in the others and in bindData.
        const int maxBox[] = {23, 21, 19}, countBox[] = {45, 46, 47}, resetBox[] = {24, 25, 26};
        UpDown* spin[] = {&UpDown1, &UpDown3, &UpDown2};
        Label& hMax = lblFields.add(110, &Frame4);
        hMax.setCaption(QStringLiteral("Max"));
        hMax.Move(1900, 240, 600, 255);
        Label& hCount = lblFields.add(111, &Frame4);
        hCount.setCaption(QStringLiteral("Count"));
        hCount.Move(2700, 240, 600, 255);
        for (int i = 0; i < 3; ++i) {
            // Each row takes 660: the boxes on top and the reset 330 below. The third row starts
            // at 540 + 2 * 660 = 1860, and its reset ends at 1860 + 330 + 315 = 2505, just inside
            // the frame's 2560.
            const double top = 540 + i * 660;
            Label& l = lblFields.add(112 + i, &Frame4);
            l.setCaption(QString::fromLatin1(rows[i]));
            l.Move(60, top + 30, 1820, 255);
            txtFields.add(maxBox[i], &Frame4).Move(1900, top, 500, 315);
            spin[i]->Move(2410, top, 255, 315);
            spin[i]->setBuddy(&txtFields(maxBox[i]));
            spin[i]->setRange(0, 999);
            txtFields.add(countBox[i], &Frame4).Move(2700, top, 450, 315);
            // The next reset, under its row, shows whole ("12/28/2024 12:00:00 PM"): never a
            // tail that reads as another date.
            txtFields.add(resetBox[i], &Frame4).Move(1900, top + 330, 3100, 315);
        }
    }
    Frame6.setCaption(QStringLiteral("Schedule Time Limiter"));
    Frame6.Move(5240, 120, 5600, 2600);
    {
        // The lists stand in the order of the captions, not of their numbers: Combo2 and Combo4
        // hold the first window, Combo3 and Combo5 the second, and Combo1 the minimum time. The
        // first four share the window entries; the fifth gets a list of its own.
        ComboBox* lists[] = {&Combo2, &Combo4, &Combo3, &Combo5, &Combo1};
        const char* names[] = {
            "Valid Start 1:", "Valid End 1:", "Valid Start 2:", "Valid End 2:", "Min Time Between Plays:"};
        const QStringList windows = browse::timeWindowEntries();
        for (int i = 0; i < 5; ++i) {
            Label& l = lblFields.add(120 + i, &Frame6);
            l.setCaption(QString::fromLatin1(names[i]));
            l.Move(120, 330 + i * 400, 2300, 255);
            lists[i]->Move(2420, 300 + i * 400, 1500, 315);
            for (const QString& e : i < 4 ? windows : browse::minTimeEntries()) lists[i]->AddItem(e);
        }
    }
    Command2.setCaption(QStringLiteral("Paste Clone Info"));
    Command2.setToolTipText(QStringLiteral("Click to Paste the saved Clone settings"));
    Command2.Move(3960, 300, 1560, 375);
    Command2.setVisible(false);
    Command2.Click = [this] { Command2_Click(); };
    CommandClone.setCaption(QStringLiteral("Clone Settings"));
    CommandClone.setToolTipText(QStringLiteral("Click to Clone settings to use when adding a new record"));
    CommandClone.setBackColor(kNormal);
    CommandClone.Move(3960, 780, 1560, 375);
    CommandClone.Click = [this] { CommandClone_Click(); };
    Frame8.setCaption(QStringLiteral("Valid Day Of Week"));
    Frame8.Move(120, 3560, 5000, 700);
    {
        const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        for (int i = 0; i < 7; ++i) {
            // The index is also the day's offset: bindData binds box i to the column ValidMonday +
            // i, so Monday has to stay first and the days in this order.
            CheckBox& c = chkFields.add(i, &Frame8);
            c.setCaption(QString::fromLatin1(days[i]));
            c.Move(100 + i * 700, 300, 690, 255);
        }
    }
    for (int i = 0; i <= 6; ++i) {
        CmpPst.add(i).setCaption(i < 5    ? QStringLiteral("Alt&%1").arg(i + 1)
                                 : i == 5 ? QStringLiteral("Rcl Alt&6")
                                          : QStringLiteral("Save Alt7"));
        // The last two captions are longer than "Alt1".
        const double left[] = {5240, 5960, 6680, 7400, 8120, 8840, 9760};
        // Each button ends 20 before the next begins: 5240 + 700 = 5940 against 5960, and the
        // wider sixth one ends at 8840 + 900 = 9740 against 9760.
        CmpPst(i).Move(left[i], 3100, i < 5 ? 700 : i == 5 ? 900 : 1000, 375);
    }
    Label4.setCaption(QStringLiteral("Max Presets"));
    Label4.Move(5240, 2820, 1500, 255);
}

// Tab 2 "The Charts".
void frmSonvareDb::buildChartsTab() {
    Frame9.setCaption(QStringLiteral("Special File Setup"));
    Frame9.Move(120, 120, 2000, 3200);
    {
        CommandButton* roles[] = {&CmdSnipit,     &CmdTop40,  &CmdTopCountry, &CmdTopDance,
                                  &CmdTopRequest, &CmdNormal, &CmdDaily};
        const char* names[] = {"Snipit", "Top 40", "Hot AC", "Top Dance", "Top Request", "Normal", "TimedPromo"};
        for (int i = 0; i < 7; ++i) {
            roles[i]->setCaption(QString::fromLatin1(names[i]));
            roles[i]->setBackColor(kNormal);
            roles[i]->Move(120, 270 + i * 420, 1700, 375);
        }
    }
    Frame10.setCaption(QStringLiteral("Chart Positions"));
    Frame10.Move(2240, 120, 3800, 1900);
    {
        // Dance is box 17 and Top Request box 16, so the numbers do not rise with the rows. The
        // first three rows also get a spin button and a ClearAll button, whose index is the row's;
        // the request row has neither, which is why the spin array holds three entries.
        const int boxes[] = {14, 15, 17, 16};
        const char* names[] = {"Top 40", "Hot AC", "Dance", "Top Request"};
        UpDown* spin[] = {&UpDown9, &UpDown5, &UpDown4};
        for (int i = 0; i < 4; ++i) {
            labelled(&Frame10, boxes[i], names[i], 120, 270 + i * 400, 600);
            if (i < 3) {
                spin[i]->Move(2030, 270 + i * 400, 255, 315);
                spin[i]->setBuddy(&txtFields(boxes[i]));
                spin[i]->setRange(0, 999);
                ClrAll.add(i).setCaption(QStringLiteral("ClearAll"));
                ClrAll(i).Move(2400, 270 + i * 400, 1200, 330);
            }
        }
        ClrAll(0).setToolTipText(QStringLiteral("Clears ALL TOP 40 chart positions to zero"));
        ClrAll(1).setToolTipText(QStringLiteral("Clears chart positions to zero"));
        ClrAll(2).setToolTipText(QStringLiteral("Clears ALL DANCE chart positions to zero"));
    }
    Frame11.setCaption(QStringLiteral("Request Totals"));
    Frame11.Move(6160, 120, 4700, 1900);
    {
        const int boxes[] = {4, 5, 6, 11};
        const char* names[] = {"This Week", "This Month", "All Time", "Last Web Request"};
        for (int i = 0; i < 4; ++i) labelled(&Frame11, boxes[i], names[i], 120, 270 + i * 400, i == 3 ? 2000 : 800);
        // "Last Web Request" is longer than the other captions.
        lblFields(11).Move(120, 1500, 1900, 255);
        txtFields(11).Move(2040, 1470, 1900, 315);
    }
    ClrReq.setCaption(QStringLiteral("Clear"));
    ClrReq.setToolTipText(QStringLiteral("This Clears All Requested Songs"));
    ClrReq.Move(3400, 270, 1100, 375);
    Frame12.setCaption(QStringLiteral("Max Plays Status"));
    Frame12.Move(2240, 2100, 6000, 1500);
    for (int i = 0; i < 3; ++i) {
        // A second view of the limits on the Base Schedule tab: boxes 37 to 39 show the same
        // columns as 23, 21 and 19, boxes 40 to 42 the counts and 34 to 36 the resets. A change
        // typed in one view reaches the other when the controls are filled again, as
        // cmdUpdate_Click does after saving.
        txtFields.add(37 + i, &Frame12).Move(120, 270 + i * 380, 700, 315);
        txtFields.add(40 + i, &Frame12).Move(900, 270 + i * 380, 700, 315);
        txtFields.add(34 + i, &Frame12).Move(1680, 270 + i * 380, 2700, 315);
    }
    CmdValidate.setCaption(QStringLiteral("Validate Records"));
    CmdValidate.Move(8400, 2100, 1800, 375);
}

// Tab 3 "Search".
void frmSonvareDb::buildSearchTab() {
    TitleSrcBtn.setCaption(QStringLiteral("Search By Title"));
    TitleSrcBtn.Move(120, 120, 1800, 375);
    TitleSrcBtn.Click = [this] { TitleSrcBtn_Click(); };
    ArtistSrcBtn.setCaption(QStringLiteral("Search By Artist"));
    ArtistSrcBtn.Move(2040, 120, 1800, 375);
    ArtistSrcBtn.Click = [this] { ArtistSrcBtn_Click(); };
    // Both lists, the instruction Label10 and the folder frame DFrame share one place on the tab.
    // The handlers therefore hide the others whenever they show one of them.
    for (DBSearchList* l : {&DBComboTitleSrch, &DBComboArtistSearch}) {
        l->Move(120, 600, 4600, 3000);
        l->setVisible(false);
    }
    DBComboTitleSrch.DblClick = [this] { DBComboTitleSrch_DblClick(); };
    DBComboArtistSearch.DblClick = [this] { DBComboArtistSearch_DblClick(); };
    Label10.setCaption(
        QStringLiteral("Select Search by Title or Artist. Then, type in your serach string in the top box. Then Double "
                       "Click in the lower box to move to the selected record."));
    Label10.Move(120, 600, 4600, 900);
    CmdFindClone.setCaption(QStringLiteral("Find Clone"));
    CmdFindClone.setToolTipText(QStringLiteral("Find The Clone Record"));
    CmdFindClone.Move(3960, 120, 1200, 375);
    CmdFindClone.Click = [this] { CmdFindClone_Click(); };
    Command3.setCaption(QStringLiteral("Auto Add"));
    Command3.setToolTipText(QStringLiteral("Auto Add New Selections to database"));
    Command3.Move(5280, 120, 1200, 375);
    Command3.Click = [this] { Command3_Click(); };
    Frame7.setCaption(QStringLiteral("Chart Helper"));
    Frame7.Move(4900, 600, 5900, 1400);
    {
        const char* names[] = {"Calc", "Rst", "", "", "Top40", "Country", "Dance"};
        for (int i = 0; i < 7; ++i) {
            CmdCht.add(i).setCaption(QString::fromLatin1(names[i]));
            CmdCht(i).Move(120 + i * 800, 300, 760, 375);
        }
    }
    Label7.Move(120, 800, 2800, 255);
    Label6.Move(3000, 800, 800, 255);
    DFrame.setCaption(QStringLiteral("Select Search"));
    DFrame.Move(120, 600, 4600, 4000);
    DFrame.setVisible(false);
    Drive1.Move(120, 270, 2000, 315);
    Dir1.Move(120, 660, 2000, 2000);
    Drive1.Click = [this] { Drive1_Change(); };
    Dir1.Change = [this] { Dir1_Change(); };
    // The folder "Continue Wizard" imports.
    FolderPath.Move(120, 3300, 4360, 600);
    Dir1.setPath(Drive1.Drive());
    Label11.setCaption(QStringLiteral("Format Select:"));
    Label11.Move(2240, 270, std::max(1200.0, CaptionWidth(Label11, Label11.Caption())), 255);
    Combo6.Move(2240, 560, 1500, 315);
    Combo6.AddItem(QStringLiteral("Title"));
    Combo6.AddItem(QStringLiteral("Artist"));
    // The entry's text is itself the setting. Combo6_Click and addSong compare it with "Title",
    // and any other text means that the artist comes first in a file name.
    Combo6.setText(QStringLiteral("Title"));
    Combo6.Click = [this] { Combo6_Click(); };
    Label9.setCaption(QStringLiteral("Title - Artist"));
    Label9.Move(2240, 960, 2000, 255);
    Label12.setCaption(QStringLiteral("Press (Continue Wizard) when the desired folder has been selected"));
    Label12.Move(2240, 1300, 2200, 700);
    Label13.setCaption(QStringLiteral("Duplicates Will Be Ignored"));
    Label13.Move(2240, 2050, 2200, 255);
    Label13.setHeight(std::max(255.0, WrappedCaptionHeight(Label13, Label13.Caption())));
    SrchGo.setCaption(QStringLiteral("Continue Wizard"));
    SrchGo.Move(120, 2800, 1800, 375);
    Label5.setCaption(QStringLiteral("Working..."));
    Label5.Move(2240, 2850, 1800, 255);
    SrchGo.Click = [this] { SrchGo_Click(); };
}

// Tab 4 "Preview"; its handlers and ranges are set by wirePreview().
void frmSonvareDb::buildPreviewTab() {
    Container* t4 = SSTab1.page(4);
    Frame14.setCaption(QStringLiteral("Selection Preview"));
    Frame14.Move(120, 120, 6000, 3800);
    PreviewHost.Move(120, 270, 5700, 1800);
    // The cue boxes hold a position of an hour-long file to the thousandth ("3599.999").
    labelled(&Frame14, 30, "Start Position", 120, 2200, 1200);
    SetStart.setCaption(QStringLiteral("Set Start"));
    SetStart.Move(2700, 2200, 1000, 330);
    TestStart.setCaption(QStringLiteral("Test"));
    TestStart.Move(3780, 2200, 700, 330);
    labelled(&Frame14, 31, "End Position", 120, 2600, 1200);
    SetEnd.setCaption(QStringLiteral("Set End"));
    SetEnd.Move(2700, 2600, 1000, 330);
    TestEnd.setCaption(QStringLiteral("Test"));
    TestEnd.Move(3780, 2600, 700, 330);
    chkFields.add(7, &Frame14).setCaption(QStringLiteral("Fade In"));
    chkFields(7).Move(120, 3050, 1200, 255);
    chkFields.add(8, &Frame14).setCaption(QStringLiteral("Fade Out"));
    chkFields(8).Move(1400, 3050, 1200, 255);
    // Boxes 28 and 29 show the same two columns, Size and MixOut, as boxes 7 and 13 on the first
    // tab.
    labelled(t4, 28, nullptr, 6240, 120, 1200);
    SetMixIn.setCaption(QStringLiteral("Set Mix In"));
    SetMixIn.Move(7500, 120, 1200, 330);
    TestMixIn.setCaption(QStringLiteral("Test"));
    TestMixIn.Move(8780, 120, 700, 330);
    labelled(t4, 29, nullptr, 6240, 520, 1200);
    SetMixOut.setCaption(QStringLiteral("Set MixOut"));
    SetMixOut.Move(7500, 520, 1200, 330);
    TestMixOut.setCaption(QStringLiteral("Test"));
    TestMixOut.Move(8780, 520, 700, 330);
    labelled(t4, 32, "Volume", 6240, 920, 900);
    VolUpDn.Move(8450, 920, 255, 315);
    VolUpDn.setBuddy(&txtFields(32));
    labelled(t4, 33, nullptr, 8800, 920, 900);
    Frame15.setCaption(QStringLiteral("Change Playback Rate"));
    Frame15.Move(6240, 1400, 4000, 1000);
    Slider1.Move(120, 270, 3700, 400);
    const char* marks[] = {"0.5", "1.0", "1.5"};
    for (int i = 0; i < 3; ++i) {
        SliderMarks(i).setCaption(QString::fromLatin1(marks[i]));
        SliderMarks(i).Move(120 + i * 1700, 690, 400, 255);
    }
    LblStatus.add(46).Move(120, 4000, 10000, 255);
}

// The data controls, the search lists' rows and the field bindings of Data1.
void frmSonvareDb::bindData() {
    // Only the record sources are set here; the database names follow in Form_Load, which then
    // refreshes Data1, Data2 and DataSearch. DataSearch reads the same table as Data1 through a
    // control of its own, so that the search lists can be filled and moved without moving the row
    // shown.
    Data1.setRecordSource(browse::songTable());
    Data2.setRecordSource(QStringLiteral("Type Lookup"));
    Data2.setVisible(false);
    Data3.setRecordSource(browse::songTable());
    Data3.setVisible(false);
    DataSearch.setRecordSource(browse::songTable());
    DataSearch.setVisible(false);
    for (DBCombo* c : {&DBCombo1, &DBCombo2, &DBCombo3, &DBCombo4}) c->setRowSource(&Data2, QStringLiteral("Type"));
    DBComboTitleSrch.setRowSource(&DataSearch, song::Title);
    DBComboArtistSearch.setRowSource(&DataSearch, song::Artist);

    // Each pair is a box index and the song column it shows. Several columns stand twice because
    // two tabs show them, for example MixOut in boxes 13 and 29. A box listed here must have been
    // added by one of the build functions, since txtFields is asked for it by index.
    const std::pair<int, int> boxes[] = {
        {0, song::RecID},
        {2, song::Title},
        {3, song::Artist},
        {1, song::LongTitle},
        {10, song::LastPlayed},
        {7, song::Size},
        {13, song::MixOut},
        {12, song::CreationDate},
        {8, song::Field1},
        {23, song::MaxPlayDay},
        {21, song::MaxPlayWeek},
        {19, song::MaxMonth},
        {45, song::HowManyToday},
        {46, song::HowManyThisWeek},
        {47, song::HowManyThisMonth},
        {24, song::DailyReset},
        {25, song::WeeklyReset},
        {26, song::MonthlyReset},
        {14, song::T40},
        {15, song::C40},
        {17, song::D40},
        {16, song::AM40},
        {4, song::RTW},
        {5, song::RequestThisMonth},
        {6, song::RequestAllTime},
        {11, song::AccessDate},
        {37, song::MaxPlayDay},
        {38, song::MaxPlayWeek},
        {39, song::MaxMonth},
        {40, song::HowManyToday},
        {41, song::HowManyThisWeek},
        {42, song::HowManyThisMonth},
        {34, song::DailyReset},
        {35, song::WeeklyReset},
        {36, song::MonthlyReset},
        {30, song::StartPos},
        {31, song::EndPos},
        {28, song::Size},
        {29, song::MixOut},
        {32, song::StartVol},
    };
    for (const auto& [box, column] : boxes) bindField(new TextBoxBinding(txtFields(box), songColumnName(column)));
    // This binding and Combo1's below are kept in members as well, because showTimeFormats
    // rewrites the two boxes and must then clear their changed marks.
    bindField(text2Binding_ = new LengthBoxBinding(Text2, songColumnName(song::Length),
                                                   QStringLiteral("a length (h:mm:ss)")));
    bindField(new TextBoxBinding(Text1, songColumnName(song::ScheduleSelect)));
    bindField(new TextBoxBinding(TxtTotalPlays, songColumnName(song::TotalRequest)));
    bindField(new DBComboBinding(DBCombo1, songColumnName(song::Category)));
    bindField(new DBComboBinding(DBCombo2, songColumnName(song::Type)));
    bindField(new DBComboBinding(DBCombo3, songColumnName(song::Speed)));
    bindField(new DBComboBinding(DBCombo4, songColumnName(song::Category)));
    bindField(new TimeComboBinding(Combo2, songColumnName(song::ValidStartTime)));
    bindField(new TimeComboBinding(Combo4, songColumnName(song::ValidEndTime)));
    bindField(new TimeComboBinding(Combo3, songColumnName(song::ValidStartTime2)));
    bindField(new TimeComboBinding(Combo5, songColumnName(song::ValidEndTime2)));
    bindField(combo1Binding_ = new LengthComboBinding(Combo1, songColumnName(song::MinTimeBetweenPlays),
                                                      QStringLiteral("a time (hh:mm)")));
    // Relies on the seven weekday columns being numbered one after the other from ValidMonday, in
    // the order of the check boxes.
    for (int i = 0; i < 7; ++i) bindField(new CheckBoxBinding(chkFields(i), songColumnName(song::ValidMonday + i)));
    bindField(new CheckBoxBinding(chkFields(7), songColumnName(song::FadeIn)));
    bindField(new CheckBoxBinding(chkFields(8), songColumnName(song::FadeOut)));
}

// The callers pass a binding fresh from `new` and do not free it. bindings_ takes it before Data1
// is given the same pointer.
void frmSonvareDb::bindField(BoundControl* b) {
    bindings_.emplace_back(b);
    Data1.bind(b);
}

// Turns a button name from browse's sort tables into the control. The two arrays run in step, so a
// button added to one needs its name at the same place in the other. An unknown name gives a null
// pointer, which the callers do not test for.
CommandButton* frmSonvareDb::sortButton(const char* name) {
    const QLatin1String n(name);
    CommandButton* all[] = {&SortTitle,      &SortArtist,   &SortNone, &SortRequest, &SortSpecial, &SortTop40,
                            &SortTopCountry, &SortTopDance, &Command5, &Command4,    &Command6};
    const char* names[] = {"SortTitle",      "SortArtist",   "SortNone", "SortRequest", "SortSpecial", "SortTop40",
                           "SortTopCountry", "SortTopDance", "Command5", "Command4",    "Command6"};
    for (size_t i = 0; i < std::size(all); ++i)
        if (n == QLatin1String(names[i])) return all[i];
    return nullptr;
}

// Gives the four data controls their database before the first Refresh, which needs it. Data2 is
// read before Data1, so the category lists have their rows when the first song is shown. The tab
// is chosen while there may still be no current row; SSTab1_Click allows for that by working with
// an empty Value.
void frmSonvareDb::Form_Load() {
    Snv1State& st = state();
    for (DataControl* d : {&Data1, &Data2, &Data3, &DataSearch}) d->setDatabaseName(st.DB_Path);
    SSTab1.setTab(1);
    Frame7.setVisible(true);
    st.Cht_Pos = 1;
    Data2.Refresh();
    DataSearch.Refresh();
    Data1.Refresh();
}

// Stops the preview's timer and the watch on its opening before the window goes, as leaving the
// Preview tab does.
void frmSonvareDb::Form_Unload(int&) {
    APTimer.setEnabled(false);
    endPreviewWatch();
}

void frmSonvareDb::cmdClose_Click() { Unload(); }

// Adds a song under a given title and artist instead of those split from the file name. The file
// itself is still found as in cmdAdd_Click, and an empty artist counts as not given.
void frmSonvareDb::Asf_Add(const QString& title, const QString& artist) { addSong(std::pair(title, artist)); }

// Makes the player on first use and returns the same one from then on; its two handlers are
// attached once, at that moment. Even a question about its play state creates it, so
// Data1_Reposition tests the tab before it asks.
MediaPlayer& frmSonvareDb::ActiveMoviePreview() {
    if (!preview_) {
        preview_ = CreateMediaPlayer(PreviewHost.widget());
        preview_->setOpenStateChangeHandler(
            [this](int oldState, int newState) { ActiveMoviePreview_OpenStateChange(oldState, newState); });
        preview_->setErrorHandler([this] { ActiveMoviePreview_Error(); });
    }
    return *preview_;
}

// Passes a path through the drive mapping and returns the result, leaving it in st.Net_Path as
// well. The flag is 1 when the preview is to open the file and 0 when the path is to be stored in
// a row; it stands in NetF_Flag only during the call. The drive table is read from the settings
// database on each call that needs mapping, so a changed table takes effect at once.
QString frmSonvareDb::netFile(const QString& path, int flag) {
    Snv1State& st = state();
    st.Net_Path = path;
    st.NetF_Flag = flag;
    // A failure while the table is read or applied ends only this block. The assignment is then
    // not reached, and the path comes back as it was given.
    Skip("Library editor: Net_File", [&] {
        if (NetPathMappable(st.Net_Path, st.Run_Mode))
            st.Net_Path = MapNetPath(st.Net_Path, flag, st.Run_Mode, ReadDriveTable(MapPath(SettingsDatabasePath())));
    });
    st.NetF_Flag = 0;
    return st.Net_Path;
}

// Stores what is typed in the boxes before an action that would replace it. It returns true when
// there is no row and no edit, when the save succeeded, and also when the save failed without a
// refused value. False therefore means one thing: a box holds text its column does not take.
// Callers must then leave the row as it is.
bool frmSonvareDb::saveOperatorEdits() {
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow() && rs.editMode() == Recordset::EditMode::None) return true;
    // A value a box holds that its field cannot take has been said by Data1;
    // nothing was written and the boxes keep what the operator typed.
    return Data1.UpdateRecord() || Data1.refusedValues().isEmpty();
}

// Changes the row shown through a function and returns whether the change was stored. Typed text
// is saved first, since filling the controls again at the end would otherwise wipe it out. The
// results of setValue inside fn are not looked at here; the answer comes from Update, and a failed
// one is cancelled so that no edit stays open on the row.
bool frmSonvareDb::editRow(const std::function<void(Recordset&)>& fn) {
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return false;
    if (!saveOperatorEdits()) return false;
    if (!rs.Edit()) return false;
    fn(rs);
    const bool ok = rs.Update();
    if (!ok) rs.CancelUpdate();
    Data1.UpdateControls();
    showTimeFormats();
    return ok;
}

// Puts the length and the minimum time into their boxes in the editor's own formats. Clearing the
// changed marks afterwards is needed: the text was set by the program, and if it counted as typed
// the next save would write it back. A minimum time of 0:10:30 shown as "00:10" would then lose
// its seconds.
void frmSonvareDb::showTimeFormats() {
    const Recordset& rs = Data1.Recordset();
    Text2.setText(browse::formatHhMmSs(rs.value(song::Length)));
    text2Binding_->setDataChanged(false);
    Combo1.setText(browse::formatHhMm(rs.value(song::MinTimeBetweenPlays)));
    combo1Binding_->setDataChanged(false);
}

// ---------------------------------------------------------------------------
// Record display

void frmSonvareDb::Data1_Reposition() {
    // Redraws what depends on the row after each move of Data1: the row guards, the caption, the
    // clone mark, the time boxes, the sort and role lights and the preview. Lights are first all
    // set to normal and then switched on singly, so nothing of the row before remains lit.
    Snv1State& st = state();
    Recordset& rs = Data1.Recordset();

    // Guards, the playlist button and the repair button; a row without a
    // path skips them.
    const Value longTitle = rs.hasCurrentRow() ? rs.value(song::LongTitle) : Value();
    if (!longTitle.isNull()) {
        const QString path = longTitle.toText();
        // The preview cannot edit a CD row or a playlist header, so landing on one there leaves
        // the tab. A move between rows has no previous tab to return to, unlike SSTab1_Click, and
        // goes to tab 2.
        if (SSTab1.Tab() == 4 && isCdRow(longTitle)) {
            MsgBox(QStringLiteral("You Cannot Edit a CD file, Use The CD Player to Edit."), vbOKOnly,
                   QStringLiteral("Edit On CD Not Allowed"));
            SSTab1.setTab(2);
            return;
        }
        if (SSTab1.Tab() == 4 && isPlaylistHeader(longTitle)) {
            MsgBox(QStringLiteral("You Cannot Edit a PLAY LIST file, Use The JukeBox to Edit."), vbOKOnly,
                   QStringLiteral("Edit On Play List Not Allowed"));
            SSTab1.setTab(2);
            return;
        }
        BtnRand.setVisible(isPlaylistHeader(longTitle));
        // Green marks a playlist that plays in random order; the usual button colour marks one
        // that does not.
        if (isPlaylistHeader(longTitle)) BtnRand.setBackColor(isRandomPlaylist(longTitle) ? kGreen : vbButtonFace);
        cmdRefresh.setVisible(!isCdRow(longTitle));
    }

    // AbsolutePosition counts from 0 and is -1 without a current row. Position 41 is shown as
    // "Record: 42", and a list without a current row as "Record: 0".
    const long long pos = rs.AbsolutePosition();
    Data1.setCaption(QStringLiteral("Record: ") + QString::number(pos + 1));
    st.Rec_Pos = pos;
    // An empty list ends the display here, since the lines below read columns of a row.
    if (rs.RecordCount() == 0) return;
    if (st.Rec_Pos == -1) {
        rs.MoveFirst();  // raises the display again for the first row
        return;
    }
    st.Rec_Pos = rs.AbsolutePosition();

    showCloneMark();

    showTimeFormats();

    // Normal colours, then the active sort.
    for (CommandButton* b :
         {&CmdDaily, &CmdNormal, &CmdSnipit, &CmdTop40, &CmdTopDance, &CmdTopCountry, &CmdTopRequest})
        b->setBackColor(kNormal);
    for (const browse::SortEntry& e : browse::sortTable()) sortButton(e.button)->setBackColor(kNormal);
    CmdNextLetter.setVisible(false);
    CmdPrevLetter.setVisible(false);
    // Nothing lights up when the list shown belongs to no sort, for example. The letter buttons
    // come back only for sorts whose entry says that they can be walked by letter.
    if (const std::optional<browse::SortLight> l = browse::sortLight(Data1.shownList())) {
        sortButton(l->button)->setBackColor(kLightGreen);
        CmdNextLetter.setVisible(l->letters);
        CmdPrevLetter.setVisible(l->letters);
    }

    // Chart boxes and the role.
    for (int box : {14, 15, 16, 17}) txtFields(box).setBackColor(kWindow);
    LabelSpecial.setToolTipText(QString());
    const Value source = rs.value(song::Source);
    const SongRole role = songRole(source);
    if (role == SongRole::Normal) {
        // A position of 0 means that the song is not on that chart; one position above 0 on any of
        // the four is enough. The note appears only while the double play setting TwoX_On is 1 as
        // well.
        const bool charted = rs.value(song::T40).toDouble() > 0 || rs.value(song::C40).toDouble() > 0 ||
                             rs.value(song::D40).toDouble() > 0 || rs.value(song::AM40).toDouble() > 0;
        if (charted && st.TwoX_On == 1) {
            LabelSpecial.setCaption(QStringLiteral("2X Play Is Active"));
            LabelSpecial.setToolTipText(QStringLiteral(" This is a Charted Song, It Will Be Played Twice as Much"));
        } else {
            LabelSpecial.setCaption(QString());
        }
        CmdNormal.setBackColor(kLightGreen);
    } else {
        LabelSpecial.setCaption(source.toText());
        struct RoleLight {
            SongRole role;
            CommandButton* button;
            int chartBox;
        };
        // Each entry joins a role to its button and, for the four chart roles, to the chart box
        // that lights up with it. TopDance lights CmdTopDance and box 17; Snipit and TimedPromo
        // have no box, marked by -1.
        const RoleLight lights[] = {{SongRole::Snipit, &CmdSnipit, -1},         {SongRole::Top40, &CmdTop40, 14},
                                    {SongRole::TopDance, &CmdTopDance, 17},     {SongRole::TopAC, &CmdTopCountry, 15},
                                    {SongRole::TopRequest, &CmdTopRequest, 16}, {SongRole::TimedPromo, &CmdDaily, -1}};
        for (const RoleLight& l : lights) {
            if (l.role != role) continue;
            l.button->setBackColor(kLightGreen);
            if (l.chartBox >= 0) txtFields(l.chartBox).setBackColor(kLightGreen);
        }
    }

    // Jukebox warning.
    if (libraryLinkHooks().viewerShown())
        LblStatus(46).setCaption(QStringLiteral("You Shouldn't do this When JukeBox Is Running"));

    // The preview follows the row while its tab is shown; a row without a
    // path opens nothing.
    if (SSTab1.Tab() == 4 && !longTitle.isNull() && ActiveMoviePreview().PlayState() != media::kPlaying) {
        // Reached only on the Preview tab, for a row with a path, and while nothing is playing, so
        // a move does not cut off a running preview.
        const QString path = longTitle.toText();
        // The display is also raised again for the same row, for example after a save; a file the
        // preview already shows is not opened a second time.
        if (!previewShows(path)) {
            Skip("Library editor: preview", [&] {
                const QString here = netFile(path, 1);
                // The failure ends the block before previewFile_ changes. Moving over rows with
                // missing files thus raises no box, whereas SSTab1_Click tells the operator when
                // the tab is opened on such a row.
                if (!isAddress(here) && !QFileInfo(MapPath(here)).isFile()) Fail(QStringLiteral("no such file"));
                ActiveMoviePreview().Open(isAddress(here) ? here : MapPath(here));
                previewFile_ = here;
                Slider1.setValue(5);
                ActiveMoviePreview().setVolume(0);
                LblStatus(46).setCaption(QStringLiteral("Setup READY for: ") + rs.value(song::Title).toText());
            });
        }
    }
}

// Shows whether a clone is ready to paste and whether the row shown is its master. The paste
// button is visible while Clone_On is 1, except on the master itself, where pasting would change
// nothing. A Clone_RecID below 0 stands for no master and matches no row.
void frmSonvareDb::showCloneMark() {
    Snv1State& st = state();
    const Recordset& rs = Data1.Recordset();
    Command2.setVisible(st.Clone_On == 1);
    CommandClone.setBackColor(kNormal);
    CommandClone.setCaption(QStringLiteral("Clone Settings"));
    if (Visible() && st.Clone_RecID >= 0 && rs.hasCurrentRow() && rs.value(song::RecID).toInt() == st.Clone_RecID) {
        CommandClone.setBackColor(kLightGreen);
        CommandClone.setCaption(QStringLiteral("Master Record"));
        Command2.setVisible(false);
    }
}

// ---------------------------------------------------------------------------
// Tabs, save, repair

void frmSonvareDb::SSTab1_Click(int PreviousTab) {
    // Checks whether the tab just chosen suits the row and prepares it. The Preview tab starts the
    // timer and opens the row's file; every other tab stops the timer and the watch on the
    // opening. A row without a path gets the Preview tab with nothing opened and no message.
    Snv1State& st = state();
    const int tab = SSTab1.Tab();
    Recordset& rs = Data1.Recordset();
    const Value longTitle = rs.hasCurrentRow() ? rs.value(song::LongTitle) : Value();
    if (tab == 4 && isCdRow(longTitle)) {
        MsgBox(QStringLiteral("You Cannot Edit a CD file, Use The CD Player to Edit."), vbOKOnly,
               QStringLiteral("Edit On CD Not Allowed"));
        // Goes back to the tab the operator came from before any timer is started or file opened.
        SSTab1.setTab(PreviousTab);
        return;
    }
    if (tab == 4 && isPlaylistHeader(longTitle)) {
        MsgBox(QStringLiteral("You Cannot Edit a PLAY LIST file, Use The JukeBox to Edit."), vbOKOnly,
               QStringLiteral("Edit On Play List Not Allowed"));
        SSTab1.setTab(PreviousTab);
        return;
    }
    if (tab == 4) {
        APTimer.setEnabled(true);
        if (!longTitle.isNull()) {
            const QString here = netFile(longTitle.toText(), 1);
            bool opened = false;
            if (isAddress(here) || QFileInfo(MapPath(here)).isFile()) {
                // A file that exists may still be refused by the player. `opened` then stays
                // false, and the operator gets the same message as for a missing file.
                try {
                    ActiveMoviePreview().Open(isAddress(here) ? here : MapPath(here));
                    // Recorded only after Open returned, so that the name stands for a file the
                    // player accepted.
                    previewFile_ = here;
                    opened = true;
                    watchPreviewOpen();
                } catch (const MediaError&) {
                }
            }
            if (!opened) {
                MsgBox(QStringLiteral("There's Something Wrong With This File"), vbOKOnly,
                       QStringLiteral("You Need To REPAIR This File"));
                return;
            }
        }
    } else {
        APTimer.setEnabled(false);
        endPreviewWatch();
    }
    if (tab == 3) {
        // The folder frame closes whenever this tab is chosen, so code that wants it open must
        // show it after setTab(3), as Command9_Click does. The instruction returns only when
        // neither search list stands in its place.
        DFrame.setVisible(false);
        Label10.setVisible(!DBComboTitleSrch.Visible() && !DBComboArtistSearch.Visible());
        Label6.setCaption(QString::number(st.Cht_Pos));
        Label7.setCaption(QStringLiteral("Ready"));
        CmdCht(0).setVisible(st.Daily_Job == 1);
    }
}

void frmSonvareDb::cmdUpdate_Click() {
    // Saves the boxes, fills them again from the row and then goes to the row last written. The
    // refill is what brings two boxes bound to one column, such as 23 and 37, back to the same
    // value.
    Recordset& rs = Data1.Recordset();
    // A row that was not saved stays, with what the operator typed.
    if (!Data1.UpdateRecord()) return;
    // Boxes that show the same field again show what was saved.
    if (rs.hasCurrentRow()) {
        Data1.UpdateControls();
        showTimeFormats();
    }
    Skip("Library editor: update", [&] {
        // A negative bookmark means that no row has been written. Staying put when the row is
        // already the right one avoids another round of the display.
        const Recordset::Bookmark last = rs.LastModified();
        if (last >= 0 && (!rs.hasCurrentRow() || rs.bookmark() != last)) rs.setBookmark(last);
    });
}

// Tests a chosen file and leaves the verdict in st.File_Chk, which callers must read after the
// call. st.Url_Text changes only for a shortcut and then holds its address. A refused shortcut
// gets two messages, the refusal and the general warning; an accepted one gets the warning alone.
void frmSonvareDb::Chk_UrlFile(const QString& fileName) {
    Snv1State& st = state();
    const browse::UrlCheck check = browse::checkUrlShortcut(fileName);
    st.File_Chk = check.File_Chk;
    if (!check.shortcut) return;
    st.Url_Text = check.Url_Text;
    if (check.File_Chk != QLatin1String("Good"))
        MsgBox(QStringLiteral("Invalid File Type Referenced! ") + check.File_Chk);
    MsgBox(QString::fromLatin1(kUrlWarning));
}

void frmSonvareDb::cmdRefresh_Click() {
    Snv1State& st = state();
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return;
    // Saved before the title is read, so the search below uses a title the operator has just
    // corrected.
    if (!saveOperatorEdits()) return;
    const QString title = rs.value(song::Title).toText();
    FileBox box;
    box.DialogTitle = QStringLiteral("Title Repair Search");
    box.FileName = QString();
    box.Flags = cdlOFNHideReadOnly;
    // The first filter looks for files named after the song: the title "Blue Song" gives the
    // pattern "Blue Song*.*".
    box.Filter = QStringLiteral("Title (") + title + QStringLiteral("*)|") + title + QStringLiteral("*.*") +
                 QStringLiteral(
                     "| Audio files (wav mp3 asf url wma)|*.wav;*.mp3;*.asf;*.url;*.wma"
                     "|Movie files (*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;*.m1v;*.mp2)"
                     "|*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;*.m1v;*.mp2"
                     "|Video for Windows files (.avi)|*.avi|All files (*.*)|*.*");
    const QString chosen = ShowOpen(box);
    Chk_UrlFile(chosen);
    // Nothing is stored for a refused shortcut or a cancelled box; the row keeps its old path.
    if (st.File_Chk != QLatin1String("Good") || chosen.isEmpty()) return;
    // A shortcut stores its address, unmapped, as adding does.
    const bool shortcut = chosen.endsWith(QLatin1String("url"));
    const QString stored = shortcut ? st.Url_Text : netFile(StoredPath(chosen), 0);
    editRow([&](Recordset& r) { r.setValue(song::LongTitle, Value(stored)); });
}

// ---------------------------------------------------------------------------
// Sorts and stepping

void frmSonvareDb::GetQryScrn() {
    // Shows the list that Data1's tag names. An unknown tag, a query that fails and a list without
    // rows all lead to the fallback sort, and if that fails too the plain song table is shown. The
    // tag is changed together with the fallback, so it goes on naming the sort that was asked for
    // last.
    BusyPointer busy;
    if (!saveOperatorEdits()) return;
    Data1.setDatabaseName(state().DB_Path);
    const QString query = browse::sortQuery(Data1.Tag());
    bool ok = !query.isEmpty() && Data1.showList(query);
    if (!ok || Data1.Recordset().RecordCount() == 0) {
        Data1.setTag(browse::fallbackSortTag());
        ok = Data1.showList(browse::fallbackSortTag());
        if (!ok) Data1.showList(browse::songTable());
    }
}

void frmSonvareDb::sortBy(const char* tag) {
    // The tag has to be set first, because GetQryScrn takes the query from it and has no
    // parameter.
    Data1.setTag(QString::fromLatin1(tag));
    GetQryScrn();
}

void frmSonvareDb::SortTitle_Click() { sortBy("Title Sort"); }
void frmSonvareDb::SortArtist_Click() {
    sortBy("Artist Sort");
    // The search lists are read again in artist order too, so that DataSearch follows this sort.
    DataSearch.setRecordSource(QStringLiteral("Artist Sort"));
    DataSearch.Refresh();
}
void frmSonvareDb::SortNone_Click() { sortBy("Recordings1"); }
void frmSonvareDb::SortRequest_Click() { sortBy("RequestThisMonth"); }
void frmSonvareDb::SortSpecial_Click() { sortBy("Special"); }
void frmSonvareDb::SortTop40_Click() { sortBy("Charts"); }
// The tag decides the list, not the name of the button: SortTopCountry shows "Most Plays" and
// SortTopDance shows "Categories".
void frmSonvareDb::SortTopCountry_Click() { sortBy("Most Plays"); }
void frmSonvareDb::SortTopDance_Click() { sortBy("Categories"); }
void frmSonvareDb::Command5_Click() { sortBy("FName"); }
void frmSonvareDb::Command4_Click() { sortBy("MaxPlys"); }
void frmSonvareDb::Command6_Click() { sortBy("LastPlay"); }

void frmSonvareDb::cmdNext_Click() {
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return;
    // Goes round at the end: in a list of 100 rows, position 99 gives 99 + 1 >= 100 and leads back
    // to the first row. CmdPrev_Click does not go round and stays on the first row.
    if (rs.AbsolutePosition() + 1 >= rs.RecordCount()) rs.MoveFirst();
    else rs.MoveNext();
}

void frmSonvareDb::CmdPrev_Click() {
    Recordset& rs = Data1.Recordset();
    if (rs.AbsolutePosition() > 0) rs.MovePrevious();
}

void frmSonvareDb::CmdNextLetter_Click() {
    BusyPointer busy;
    Recordset& rs = Data1.Recordset();
    // The walk depends on the sort in force: letterWalkColumn picks the column from the list
    // shown, and true asks for the next letter where CmdPrevLetter_Click passes false. A negative
    // target means there is nowhere to go, and a target equal to the present row is not moved to,
    // which spares a redraw.
    const long long to = browse::letterWalkTarget(rs, browse::letterWalkColumn(Data1.shownList()), true);
    if (to >= 0 && to != rs.AbsolutePosition()) rs.setAbsolutePosition(to);
}

void frmSonvareDb::CmdPrevLetter_Click() {
    BusyPointer busy;
    Recordset& rs = Data1.Recordset();
    const long long to = browse::letterWalkTarget(rs, browse::letterWalkColumn(Data1.shownList()), false);
    if (to >= 0 && to != rs.AbsolutePosition()) rs.setAbsolutePosition(to);
}

// ---------------------------------------------------------------------------
// Search

void frmSonvareDb::prepareSearch(const QString& query, DBSearchList& shown, DBSearchList& hidden, bool lastRow) {
    // Loads the same sorted list into Data1 and DataSearch and puts one search list in the place
    // of the other. Unsaved text that a column refuses stops it before anything on the tab has
    // changed.
    if (!saveOperatorEdits()) return;
    DFrame.setVisible(false);
    hidden.setVisible(false);
    shown.setVisible(true);
    Label10.setVisible(false);
    bool ok = false;
    {
        BusyPointer busy;
        // Both controls get the same source, so the row picked in the list can be found in Data1
        // by its bookmark without reading Data1 again.
        Data1.setRecordSource(query);
        DataSearch.setRecordSource(query);
        ok = Data1.Refresh() && DataSearch.Refresh();
        if (ok && lastRow) {
            // The artist search asks for this and the title search does not. Both cursors move, so
            // the list and the editor stand on the same last row.
            Data1.Recordset().MoveLast();
            DataSearch.Recordset().MoveLast();
        }
    }
    if (!ok) {
        // Neither list can be trusted to hold the rows asked for, so both are hidden and the
        // instruction takes their place. The busy pointer has already gone with the block above
        // when the message waits for its answer.
        DBComboTitleSrch.setVisible(false);
        DBComboArtistSearch.setVisible(false);
        Label10.setVisible(true);
        MsgBox(QString::fromLatin1(kNetworkTraffic), vbOKOnly);
    }
}

void frmSonvareDb::TitleSrcBtn_Click() {
    prepareSearch(QStringLiteral("Title Sort"), DBComboTitleSrch, DBComboArtistSearch, false);
}

void frmSonvareDb::ArtistSrcBtn_Click() {
    prepareSearch(QStringLiteral("Artist Sort"), DBComboArtistSearch, DBComboTitleSrch, true);
}

bool frmSonvareDb::landOn(long long recId) {
    // Moves Data1 to a row by its key. The list at hand is tried first, as it usually needs no
    // reading; if the row is not in it, the record source is read again and tried once more. False
    // means that the reading failed or that the row is in neither.
    Recordset& rs = Data1.Recordset();
    if (rs.isOpen() && rs.setBookmark(recId)) return true;
    // Not in the present list (a sort installed another): re-read it.
    if (!Data1.Refresh()) return false;
    return Data1.Recordset().setBookmark(recId);
}

void frmSonvareDb::searchChosen(DBSearchList& list, bool busy) {
    // Held in an optional so that it can be ended before the message at the bottom; otherwise the
    // busy pointer would stay while the operator is asked to read it.
    std::optional<BusyPointer> pointer;
    if (busy) pointer.emplace();
    const QString text = list.Text();
    if (text.isEmpty()) return;
    const Recordset& rows = DataSearch.Recordset();
    if (!rows.isOpen() || rows.RecordCount() == 0) return;
    // The list stays while the row shown has what cannot be saved.
    if (!saveOperatorEdits()) return;
    // The text must match a row exactly, and the first such row wins when several songs share a
    // title. Without a match `at` is below 0: the list closes, the editor stays on its row and no
    // message appears.
    const long long at = list.firstExact(text);
    bool ok = true;
    if (at >= 0) ok = landOn(rows.bookmarkAt(at));
    list.setVisible(false);
    Label10.setVisible(true);
    pointer.reset();
    if (!ok) MsgBox(QString::fromLatin1(kNetworkTraffic), vbOKOnly);
}

void frmSonvareDb::DBComboTitleSrch_DblClick() { searchChosen(DBComboTitleSrch, true); }
void frmSonvareDb::DBComboArtistSearch_DblClick() { searchChosen(DBComboArtistSearch, false); }

// ---------------------------------------------------------------------------
// Clone settings

void frmSonvareDb::CommandClone_Click() {
    BusyPointer busy;
    Snv1State& st = state();
    Recordset& rs = Data1.Recordset();
    if (!saveOperatorEdits()) return;
    // Clone_On allows pasting; Clone_RecID says from which row. Only the key is remembered, not
    // the settings, so later changes to the master are included when cloneMasterSet reads it.
    st.Clone_On = 1;
    if (rs.hasCurrentRow()) st.Clone_RecID = rs.value(song::RecID).toInt();
    showCloneMark();
    // showCloneMark sets the button back to normal when the row shown does not count as the
    // master, so the colour is set once more after it.
    CommandClone.setBackColor(kLightGreen);
}

void frmSonvareDb::Command2_Click() { Paste_Clone(); }

// Reads the clone settings fresh from the master row. Nothing comes back when cloning is off, when
// no master was chosen or when its row has been deleted; Paste_Clone then does nothing, and
// addSong falls back on its other defaults.
std::optional<std::vector<Value>> frmSonvareDb::cloneMasterSet() {
    Snv1State& st = state();
    if (st.Clone_On != 1) return std::nullopt;
    Recordset master;
    // The master is read on a cursor of its own; a deleted master gives nothing.
    const bool found = Skip("Library editor: clone master", [&] {
        // The order matters: the key is tested before the query runs, and hasCurrentRow is asked
        // only of a recordset that opened. The cursor is separate, so Data1 stays where it is,
        // even with a new row begun in addSong.
        if (st.Clone_RecID < 0 ||
            !master.open(Data1.database(),
                         QStringLiteral("SELECT * FROM Recordings1 WHERE %1 = ?").arg(songColumnJet(song::RecID)),
                         {Value(st.Clone_RecID)}) ||
            !master.hasCurrentRow())
            Fail(QStringLiteral("the clone master row is gone"));
    });
    if (!found) return std::nullopt;
    return browse::readCloneSet(master);
}

void frmSonvareDb::Paste_Clone() {
    // Read before editRow begins, so that a missing master leaves the row unopened and the typed
    // text unsaved.
    const std::optional<std::vector<Value>> set = cloneMasterSet();
    if (!set) return;
    // The copy shows the master's minimum time "hh:mm" in Combo1 (the record
    // display's format), the stored value keeping its seconds.
    editRow([&](Recordset& r) { browse::writeCloneSet(*set, r); });
}

void frmSonvareDb::CmdFindClone_Click() {
    Recordset& rs = Data1.Recordset();
    if (!saveOperatorEdits()) return;
    Data1.Refresh();
    // The bookmark of a song row is its RecID, which lets the remembered key be used directly.
    // Without a master the editor only reads its list again and changes the tab.
    if (state().Clone_RecID >= 0) rs.setBookmark(state().Clone_RecID);
    SSTab1.setTab(1);
}

// ---------------------------------------------------------------------------
// Adding aids

void frmSonvareDb::Combo6_Click() {
    Label9.setCaption(Combo6.Text() == QLatin1String("Title") ? QStringLiteral("Title - Artist")
                                                              : QStringLiteral("Artist - Title"));
}

void frmSonvareDb::Command7_Click() {
    editRow([this](Recordset& r) {
        // Each box is judged by itself: "6" is written, while an empty text or "6.5" is no whole
        // number and leaves its column unchanged without stopping the other.
        bool ok = false;
        const int mixIn = txtFields(9).Text().trimmed().toInt(&ok);
        if (ok) r.setValue(song::Size, Value(mixIn));
        const int mixOut = txtFields(18).Text().trimmed().toInt(&ok);
        if (ok) r.setValue(song::MixOut, Value(mixOut));
    });
}

void frmSonvareDb::Command1_Click() {
    frmTypeLookup& w = frmTypeLookup::instance();
    w.setTop(Screen::Height() * 0.05);
    w.setLeft(Screen::Width() * 0.05);
    w.Show();
}

// The four category combos draw their entries from Data2, so this one refresh renews them all when
// the focus leaves the button.
void frmSonvareDb::Command1_LostFocus() { Data2.Refresh(); }

// ---------------------------------------------------------------------------
// Adding songs

void frmSonvareDb::cmdAdd_Click() { addSong(std::nullopt); }

void frmSonvareDb::addSong(const std::optional<std::pair<QString, QString>>& names) {
    // Adds one song. The file comes from a box when Auto_Mode is 0 and from st.Auto_File
    // otherwise; the title and artist come from the file name unless the caller gives them. Every
    // column is written to one new row that is stored by a single Update, so a failure halfway
    // stores nothing of the song. There is no return value: after a failure the wizard is hidden,
    // and Speed_Load takes that as its sign to stop.
    Snv1State& st = state();
    Recordset& rs = Data1.Recordset();
    // Fixed at the start, as it decides both whether the wizard's choices go into the row and
    // which error message appears. isLoaded is asked first, so instance() is not called for a
    // wizard that is not loaded.
    const bool wizardMode = st.Auto_Mode == 1 && AdWiz::isLoaded() && AdWiz::instance().Visible();
    // The row shown is saved first; one that cannot be saved keeps the editor on it.
    if (!saveOperatorEdits()) return;
    // One trap for every step: a refusal cancels the row begun, which no
    // later move may store.
    const bool added = Skip("Library editor: add", [&] {
        QString fileName;
        if (st.Auto_Mode == 0) {
            FileBox box;
            box.DialogTitle = QStringLiteral("Add New File to DJ DataBase");
            box.FileName = QString();
            box.Flags = cdlOFNHideReadOnly;
            box.Filter = QStringLiteral(
                "Audio files (wav mp3 asf url wma)|*.wav;*.mp3;*.asf;*.url;*.wma"
                "|Movie files (*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;*.m1v;*.mp2)"
                "|*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;*.m1v;*.mp2"
                "|Video for Windows files (.avi)|*.avi|All files (*.*)|*.*");
            // Leaving the lambda by a plain return counts as success for Skip. A cancelled box
            // therefore passes over the error handling at the end without a message.
            const QString chosen = ShowOpen(box);
            // A cancelled box adds nothing and says nothing.
            if (chosen.isEmpty()) return;
            Chk_UrlFile(chosen);
            if (st.File_Chk != QLatin1String("Good")) Fail(QStringLiteral("the shortcut was refused"));
            fileName = StoredPath(chosen);
        } else {
            fileName = StoredPath(st.Auto_File);
        }
        if (fileName.isEmpty()) Fail(QStringLiteral("no file"));
        // Worked out before AddNew, so a file name that leaves no base name ends the add with no
        // row begun.
        const std::optional<QString> base = songadd::baseName(fileName);
        if (!base) Fail(QStringLiteral("no name left in ") + fileName);
        if (!rs.AddNew()) Fail(rs.lastError());
        // Turns a refused column into the end of the whole add, so that no later step goes on with
        // an incomplete row.
        auto write = [&rs](int column, const Value& v) {
            if (!rs.setValue(column, v)) Fail(rs.lastError());
        };
        if (fileName.endsWith(QLatin1String("asx")) || fileName.endsWith(QLatin1String("ASX")))
            MsgBox(QStringLiteral("WARNING, (ASX) files may give undesired results during mixing"));
        // For a shortcut this value is replaced further down by the address it holds. Other files
        // keep this path, mapped with flag 0 for storing.
        write(song::LongTitle, netFile(fileName, 0));
        songadd::SongParts parts = songadd::splitBaseName(*base, Combo6.Text() == QLatin1String("Title"));
        // Given names replace both parts taken from the file name. An empty artist becomes "not
        // given", so completeSongParts can fill it instead of an empty text being stored.
        if (names) {
            parts.title = names->first;
            parts.artist = names->second.isEmpty() ? std::nullopt : std::optional<QString>(names->second);
        }
        const std::optional<Value> created = songadd::fileDate(MapPath(fileName));
        if (!created) Fail(QStringLiteral("cannot read the date of ") + fileName);
        // A file the players cannot open is no song: refused now rather than when it is played.
        if (const QString why = songadd::readProblem(MapPath(fileName)); !why.isEmpty())
            Fail(fileName + QStringLiteral(": ") + why);
        write(song::CreationDate, *created);
        // A shortcut's row holds its address, unmapped; its own name gave the title.
        if (fileName.endsWith(QLatin1String("url"))) write(song::LongTitle, Value(st.Url_Text));
        // Supplies whatever part is still missing, with the base name at hand and a function for
        // asking the operator. Both parts are read without a test right after it, so it has to
        // return them filled.
        parts = songadd::completeSongParts(
            parts, *base, [](const QString& prompt, const QString& caption, const QString& defaultText) {
                return InputBox(prompt, caption, defaultText);
            });
        write(song::Title, Value(*parts.title));
        write(song::Artist, Value(*parts.artist));
        // Clone settings and wizard choices are both optional and are passed on as null pointers
        // when absent. newRowDefaults combines them with the two mix defaults of the session.
        const std::optional<std::vector<Value>> clone = cloneMasterSet();
        std::optional<songadd::WizardChoices> wizard;
        if (wizardMode) wizard = AdWiz::instance().choices();
        QString minTime = Combo1.Text();
        const auto defaults = songadd::newRowDefaults(txtFields(9).Text(), txtFields(18).Text(),
                                                      clone ? &*clone : nullptr, wizard ? &*wizard : nullptr, &minTime);
        // An empty default box or one with "6.5" stops the add here; boxes 9 and 18 therefore
        // start with a number.
        if (!defaults) Fail(QStringLiteral("a mix default is not a whole number"));
        if (!songadd::writeColumns(*defaults, rs)) Fail(rs.lastError());
        if (!rs.Update()) Fail(rs.lastError());
        // Puts the editor on the row just added, which also raises the display for it.
        rs.MoveLast();
    });
    if (added) return;
    // A failure before AddNew has no row to cancel. One after it must cancel, since a move away
    // could otherwise store the half-filled row.
    if (rs.editMode() == Recordset::EditMode::AddNew) rs.CancelUpdate();
    Data1.UpdateControls();
    // Hiding the wizard is more than tidying up: the loops in Speed_Load test its visibility, and
    // this is how they learn that an add has failed.
    if (wizardMode && AdWiz::instance().Visible()) {
        MsgBox(QStringLiteral("File Load error. Please fix the problem on the Add Wizard and retry"));
        AdWiz::instance().Hide();
    } else {
        MsgBox(QStringLiteral("File open error."), vbOKOnly, QStringLiteral("File Load Error"));
    }
}

void frmSonvareDb::Speed_Load() {
    // Imports the folder chosen in Dir1. It asks whether to add everything or file by file, reads
    // which files the library holds, lists the folder, and puts each name through the duplicate
    // tests, the readability test and the sound test before cmdAdd_Click adds it. Events run
    // between files, so the program may end or the wizard may be closed in the middle; both are
    // tested again after each such point.
    Snv1State& st = state();
    if (!saveOperatorEdits()) {
        st.Auto_Mode = 0;
        return;
    }
    AdWiz& wiz = AdWiz::instance();
    int count = 0;
    // Every way out leaves the import stopped and its start button shown.
    auto stop = [&] {
        st.Auto_Mode = 0;
        wiz.Command1.setVisible(true);
        Screen::SetBusy(false);
    };
    wiz.Command1.setVisible(false);
    Label5.setCaption(QStringLiteral("Working"));
    Label5.setVisible(true);
    Refresh();
    const int mode = MsgBox(folderimport::addAllQuestion(), vbYesNoCancel + vbQuestion,
                            QStringLiteral("Auto Add ALL Records"));
    if (mode == vbCancel) {
        MsgBox(QStringLiteral("Sorry That You Feel That Way"));
        stop();
        return;
    }
    // Yes adds every new file without a further question, No asks for each one, and Cancel has
    // already left above.
    const bool askEach = mode == vbNo;
    st.Auto_Mode = 0;
    // The folder as the list read it; each file by its native path, stored in
    // the one stored form. A file without a program form that leads back to
    // it is left out and named at the end; the rest of the folder goes on.
    const QString folder = Dir1.Path();
    const QString nativeFolder = Dir1.NativePath();
    const auto inFolder = [&nativeFolder](const QString& name) {
        return nativeFolder.endsWith(QLatin1Char('/')) ? nativeFolder + name : nativeFolder + QLatin1Char('/') + name;
    };
    // The files the library holds, by the files themselves: one found again
    // through a link (a folder holding a link to itself, a music folder
    // reached by two paths) is already there, also one this pass added.
    // Read on a worker thread on a connection of its own (a large library
    // takes longer than a tick) while the players and the windows go on.
    folderimport::LibraryFiles libraryFiles;
    {
        QString error;
        bool read = false;
        // A connection of its own keeps the worker thread off the one that the windows use
        // meanwhile. `read` and `error` are written on the worker thread and looked at only after
        // RunBesideEvents has returned.
        Database library = Database::open(Data1.DatabaseName(), &error, Database::Sharing::Separate);
        if (library.isOpen()) RunBesideEvents([&] { read = libraryFiles.read(library, &error); });
        // Once the program has ended, the function leaves without touching the wizard or the
        // labels again, and so without calling stop().
        if (programEnded()) return;
        if (!read)
            Notice(QStringLiteral("Auto Load Wizard: the library's files cannot be read, names alone are compared: ") +
                   error);
    }
    folderimport::PassCount pass;
    QStringList looked;  // the names of the folder the pass looked at
    const auto skip = [&pass](const QString& native, const QString& name, const QString& problem) {
        // The log gets the full path; the closing box gets the short name with the reason in
        // brackets.
        Notice(QStringLiteral("Auto Load Wizard: ") + native + QStringLiteral(" skipped: ") + problem);
        pass.skipped << name + QStringLiteral(" (") + problem + QLatin1Char(')');
    };
    // Each new file is opened as the players would open it, on a worker
    // thread while the players and the windows go on: one in which they find
    // no sound (random bytes named like a song, a WAV of only its header) is
    // named, not added. Made at the first new file.
    std::unique_ptr<MediaProbe> probe;
    const auto holdsSound = [&](const QString& native, const QString& name) {
        // Something other than a regular file, such as a pipe, is not given to the players for a
        // trial. True here means only that the sound test raises no objection; addSong still makes
        // its own checks.
        if (!folderimport::regularFile(native)) return true;
        // One probe serves the whole pass. A folder with nothing new never needs it and does not
        // pay for making it.
        if (!probe) probe = std::make_unique<MediaProbe>();
        MediaProbeResult found;
        RunBesideEvents([&] { found = probe->probe(native); });
        if (found.sound) return true;
        Notice(QStringLiteral("Auto Load Wizard: ") + native +
               QStringLiteral(" not added: the players find no sound in it (") + found.why + QLatin1Char(')'));
        pass.unreadable << name + QStringLiteral(" (") + found.why + QLatin1Char(')');
        return false;
    };
    // The folder's names of every pattern first: a file reached by its own
    // name and through a link in one pass keeps its own name, whichever
    // sorts first (the names that are no link go in a first round, the
    // links in a second).
    std::vector<QStringList> listed;
    for (const char* pattern : folderimport::searchPatterns()) {
        QStringList unreadable;
        // No list at all means that the folder could not be read and ends the pass. Single names
        // that cannot be used come back in `unreadable` and are only noted as skipped.
        const std::optional<QStringList> names = ListFiles(nativeFolder, QString::fromLatin1(pattern), &unreadable);
        if (!names) {
            stop();
            MsgBox(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be read."));
            return;
        }
        for (const QString& name : unreadable) skip(inFolder(name), name, folderimport::fileProblem(inFolder(name)));
        // Both kinds are remembered, so that the count at the end does not report a skipped name a
        // second time as passed over.
        looked << unreadable << *names;
        listed.push_back(*names);
    }
    for (const bool links : {false, true}) {
        // If a.wav is a link to b.wav in the same folder, the first round adds b.wav. The second
        // round finds a.wav to be a file of this pass and counts it under secondNames.
        for (const QStringList& names : listed) {
            if (!wiz.Visible()) break;
            for (const QString& name : names) {
                const QString native = inFolder(name);
                if (QFileInfo(native).isSymLink() != links) continue;
                // Each file added before is committed: the players, the playout
                // tick and the windows run before the next one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                // The events just handled may have ended the program or closed the wizard. The
                // break leaves only the inner loop; the test at the head of the outer one ends the
                // rest.
                if (programEnded()) return;
                if (!wiz.Visible()) break;
                st.Auto_File = StoredPath(native);
                wiz.Label1.setCaption(QStringLiteral("Loading... ") + st.Auto_File);
                wiz.Refresh();
                // The path is compared in the form addSong would store, hence netFile with flag 0.
                // This test also works when the library's files could not be read above.
                if (folderimport::inLibrary(Data1.database(), netFile(st.Auto_File, 0))) {
                    ++pass.already;
                    continue;
                }
                // Another name of a file this pass added is not in the database "already".
                if (libraryFiles.addedByPass(native)) {
                    ++pass.secondNames;
                    continue;
                }
                // Has to come after addedByPass: add() puts a file into both sets, so a second
                // name of a file from this pass would otherwise be counted as already there.
                if (libraryFiles.holds(native)) {
                    ++pass.already;
                    ++pass.throughLink;
                    continue;
                }
                if (const QString problem = folderimport::fileProblem(native); !problem.isEmpty()) {
                    skip(native, name, problem);
                    continue;
                }
                const bool sound = holdsSound(native, name);
                // The sound test let events run as well, so the end of the program and the wizard
                // are tested again before its answer is used.
                if (programEnded()) return;
                if (!wiz.Visible()) break;
                if (!sound) continue;
                // With Auto_Mode at 1, addSong takes st.Auto_File instead of showing a file box,
                // and applies the choices of the visible wizard.
                st.Auto_Mode = 1;
                Screen::SetBusy(false);
                if (askEach) {
                    const int answer = MsgBox(folderimport::addOneQuestion(st.Auto_File), vbYesNoCancel + vbQuestion,
                                              QStringLiteral("Auto Add New Record"));
                    // Cancel ends the pass at once, without the count box; songs added up to here
                    // stay in the library. No goes on to the next file.
                    if (answer == vbCancel) {
                        MsgBox(QStringLiteral("Sorry That You Feel That Way"));
                        stop();
                        return;
                    }
                    if (answer == vbNo) {
                        Screen::SetBusy(true);
                        continue;
                    }
                }
                if (st.Auto_File.endsWith(QLatin1String("asx")) || st.Auto_File.endsWith(QLatin1String("ASX")))
                    MsgBox(QStringLiteral("WARNING, (ASX) files may give undesired results during mixing"));
                // Reports nothing back. If the add fails it hides the wizard, and the next turn of
                // the loop stops on that. The count raised below is then not shown, because the
                // function leaves before the count box.
                cmdAdd_Click();
                libraryFiles.add(native);
                ++count;
                Screen::SetBusy(true);
            }
        }
    }
    Screen::SetBusy(false);
    if (!wiz.Visible()) {
        // A load error hid the wizard; it keeps the operator's values.
        stop();
        return;
    }
    Skip("Library editor: count", [&] {
        // Every other name of the folder that is no folder: hidden, or no media file of the kinds loaded.
        QHash<QString, int> left;
        // Each name looked at is counted up here and counted down by the folder's full list. With
        // a.wav looked at and notes.txt also in the folder, a.wav ends at 0 and notes.txt at -1,
        // so one file was passed over. A name found by two patterns stands at 2 and does not fall
        // below 0.
        for (const QString& name : looked) ++left[name];
        for (const QString& name : FolderFileNames(nativeFolder))
            if (--left[name] < 0) ++pass.passedOver;
        pass.added = count;
        MsgBox(folderimport::countBox(pass));
    });
    wiz.Label1.setCaption(QStringLiteral("Autoload WIZARD Complete"));
    Skip("Library editor: request page", [] { reloadRequestPage(); });
    // Yes closes the wizard and returns to the editor, where another folder can be chosen. The new
    // songs stay added, but the editor does not move to them.
    if (MsgBox(QStringLiteral("Would you like to add another Folder?"), vbYesNo, QStringLiteral("Continue Autoload")) ==
        vbYes) {
        stop();
        wiz.Hide();
        SetFocus();
        return;
    }
    // New rows are at the end of the plain song table, so that list is shown before the move to
    // the last row. With nothing added, the editor keeps its list, row and tab.
    if (count > 0) {
        SortNone_Click();
        Data1.Recordset().MoveLast();
        SSTab1.setTab(4);
    }
    st.Auto_Mode = 0;
    Label5.setCaption(QStringLiteral("Complete"));
    MsgBox(folderimport::closingMessage(count));
    wiz.Hide();
    stop();
    SetFocus();
}

// Offers the import of a delivered database and clears the delivery away afterwards. Nothing
// happens unless linstall.txt exists, names a folder and that folder holds the database. The
// delivery stays after a failure or when the operator wants to keep it; after a completed import,
// or a No to both questions, the database and linstall.txt are removed.
void frmSonvareDb::DJ_Imp() {
    if (!QFileInfo::exists(MapPath(dbimport::installListPath()))) return;
    const std::optional<QString> folder = dbimport::readInstallList();
    if (!folder) return;
    const QString source = dbimport::importDatabase(*folder);
    if (!QFileInfo::exists(MapPath(source))) return;
    int added = 0;
    if (MsgBox(dbimport::importQuestion(source), vbYesNo) == vbYes) {
        // The delivered file is read on a connection of its own, never through
        // DataSearch; a file that cannot be read whole adds nothing and stays.
        // Read, like the write below, on a worker thread while the players
        // and the windows go on.
        QString error;
        // Mapped here, before the worker thread starts, so that the thread needs only the finished
        // path.
        const QString file = MapPath(source);
        std::optional<std::vector<std::vector<Value>>> rows;
        RunBesideEvents([&] { rows = ReadTableReadOnly(file, browse::songTable(), &error); });
        if (programEnded()) return;
        // Missing rows mean a failed read, which is different from an empty table: an empty table
        // is imported as 0 rows and the delivery is then removed.
        if (!rows) {
            MsgBox(QStringLiteral("The database at (") + source + QStringLiteral(") cannot be read (") + error +
                   QStringLiteral("). Nothing was added and it stays for a later import."));
            return;
        }
        BusyPointer busy;
        // Typed text is stored before the write begins. If a value is refused, nothing has been
        // imported yet and the delivery stays.
        if (!saveOperatorEdits()) return;
        // The rows go in as one transaction on a connection of their own,
        // written on a worker thread while the players, the playout tick and
        // the windows go on: an import that fails or is cut short (even by a
        // kill) adds nothing, and the delivery stays for another try.
        QString why;
        Database library = Database::open(Data1.DatabaseName(), &why, Database::Sharing::Separate);
        std::optional<dbimport::ImportPlan> plan;
        if (library.isOpen()) plan = dbimport::planImport(library, &why);
        if (plan) {
            // The progress texts take over the record caption during the write, so the old one is
            // kept to be put back.
            const QString before = Data1.Caption();
            // addRows calls the progress function on the worker thread, while the caption belongs
            // to the user-interface thread, so each call is handed over. It may run after this
            // window has gone; the QPointer is then null and the call does nothing.
            QPointer<frmSonvareDb> self(this);
            const auto shown = [self](long long written, long long total) {
                onUiThread([self, written, total] {
                    if (self) self->showImportProgress(written, total);
                });
            };
            dbimport::ImportResult done;
            RunBesideEvents([&] { done = dbimport::addRows(library, *plan, *rows, shown); });
            // Tested before the caption is restored, as the window is not to be touched once the
            // program has ended.
            if (programEnded()) return;
            Data1.setCaption(before);
            added = done.added;
            why = done.error;
            // The program's own connection learns of the rows written beside it.
            if (why.isEmpty()) Data1.database().noteWrite();
        }
        library.close();
        // Covers each step in turn: `why` holds the error of opening, of planning or of writing,
        // whichever stopped the import, and is empty only after a commit.
        if (!why.isEmpty()) {
            Warning(QStringLiteral("Database import: ") + source + QStringLiteral(" was not imported: ") + why);
            Data1.Refresh();
            MsgBox(QStringLiteral("The database at (") + source + QStringLiteral(") could not be imported (") + why +
                   QStringLiteral("). Nothing was added and it stays for a later import."));
            return;
        }
    } else {
        // Yes keeps the delivery, and the question comes again the next time. No shows the message
        // about the folder and goes on to the removal below, with `added` still 0.
        if (MsgBox(dbimport::keepQuestion(source), vbYesNo) == vbYes) return;
        MsgBox(dbimport::manualMessage(*folder));
    }
    // The two removals are tried separately, so a failure of one does not prevent the other.
    // Either one is enough to stop the question from coming back, because both files are required
    // at the top.
    Skip("Library editor: remove the import database", [&] {
        if (!RemoveDatabaseFile(MapPath(source))) Fail(QStringLiteral("cannot delete ") + source);
    });
    Skip("Library editor: remove linstall.txt", [] {
        if (!QFile::remove(MapPath(dbimport::installListPath()))) Fail(QStringLiteral("cannot delete linstall.txt"));
    });
    // Shows the plain song table and its last row, where imported songs stand; the closing message
    // follows when the editor is already there.
    SortNone_Click();
    Data1.Recordset().MoveLast();
    MsgBox(dbimport::closingMessage(added, 0));
    Skip("Library editor: request page", [] { reloadRequestPage(); });
    SetFocus();
}

// Takes the texts from the longest to the shortest and shows the first that fits the caption. If
// none fits, or there is no navigator to measure with, the shortest is used. The list must hold at
// least one text, since last() is read without a test.
void frmSonvareDb::showImportProgress(long long written, long long total) {
    const QStringList texts = dbimport::progressTexts(written, total);
    for (const QString& text : texts) {
        if (Data1.navigator() && Data1.navigator()->captionFits(text)) {
            Data1.setCaption(text);
            return;
        }
    }
    Data1.setCaption(texts.last());
}

// Tells the operator how to choose a folder and then opens the folder frame. Command9_Click passes
// true to add the hint about the Continue Wizard button; Command3_Click passes false.
void frmSonvareDb::showFolderStep(bool pressContinue) {
    QString text = QStringLiteral(
                       "Select a DRIVE and Folder to autoload from -- NOTE: This allows you to load existing "
                       "MP3,ASF,WMA,WAV files already stored on your computer or network. -- If you need to record "
                       "or extract a CD to these file types, use the Sonvare Live Recorder on the file menu or, Rip "
                       "CDs with programs like ") +
                   folderimport::cdRipperName();
    if (pressContinue) text += QStringLiteral(" -- Press The (Continue Wizard) button when ready to continue");
    MsgBox(text);
    showFolderFrame();
}

void frmSonvareDb::showFolderFrame() {
    // The frame takes the instruction's place.
    Label10.setVisible(false);
    // Written here as well as in Dir1_Change, so the caption is right even if the folder has not
    // been changed since the window was built.
    FolderPath.setCaption(QStringLiteral("Folder: ") + Dir1.Path());
    DFrame.setVisible(true);
    Label5.setVisible(false);
}

void frmSonvareDb::Command9_Click() {
    // Comes before showFolderStep, because choosing tab 3 hides the folder frame that
    // showFolderStep opens.
    SSTab1.setTab(3);
    Show();
    showFolderStep(true);
}

void frmSonvareDb::Command3_Click() { showFolderStep(false); }

void frmSonvareDb::Drive1_Change() {
    // A new drive sends the folder list to that drive; the folder caption follows through
    // Dir1_Change.
    Dir1.setPath(Drive1.Drive());
    Drive1.setToolTipText(Drive1.Drive());
}

void frmSonvareDb::Dir1_Change() {
    Dir1.setToolTipText(Dir1.Path());
    FolderPath.setCaption(QStringLiteral("Folder: ") + Dir1.Path());
}

// Only places and shows the wizard. The folder is not handed over here: Speed_Load reads it from
// Dir1 when it runs, so a folder changed in between is the one imported.
void frmSonvareDb::SrchGo_Click() {
    AdWiz& wiz = AdWiz::instance();
    wiz.setTop(Screen::Height() * 0.05);
    wiz.setLeft(Screen::Width() * 0.05);
    wiz.Show();
}

}  // namespace snv
