#include "player/requests/request.h"

#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWidget>
#include <algorithm>
#include <set>

#include "platform/database.h"
#include "platform/recordset.h"
#include "platform/datetime.h"
#include "platform/event.h"
#include "platform/logging.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/library/song_table.h"
#include "player/settings/snviis_ini.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/media.h"
#include "platform/prev_instance.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/requests/chart_playlists.h"
#include "player/requests/mailfrm.h"
#include "player/requests/playlist_edit.h"
#include "player/requests/queue_times.h"
#include "player/requests/status_out.h"
#include "player/version.h"
#include "player/playout/player_set.h"
#include "player/schedule/main_window_calls.h"
#include "player/playout/breaks.h"
#include "player/playout/form1.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/video_window.h"
#include "player/state.h"

namespace snv {

namespace {

using namespace requests;

constexpr const char* kQuestion =
    "YES = NEW Playlist -- NO = EDIT Existing Playlist. -- WARNING! All Open requests That have not been cued "
    "will be removed. Also, The Players will be disabled during edit";
constexpr const char* kSelectPlaylist =
    "Select your playlist name in the Jukebox by requesting it. Then Press the -- PlyLst Select -- Button To Continue";
constexpr const char* kPressInOrder =
    "Now, Press The Request Button - IN ORDER - for all of the selections on this playlist -- Note: The list is sorted "
    "by Descending Playlist Order then by Selection Titles. Selecting A title will move it to the top of the list.";
constexpr const char* kSaved =
    "Thankyou! Your List Is Saved! You Can Edit its' Play schedule and frequency in the Program director";
constexpr const char* kNotSaved =
    "Sorry! Your List Was NOT Saved. The playlist and its numbers are as they were; press -- Save Playlist -- to "
    "try again. Reason: ";
constexpr const char* kEditUndone =
    "Sorry! Your List Was NOT Saved. Another copy of the program sharing this music database took this edit for "
    "one left behind by a copy that had ended, and took its order numbers off. The playlist keeps the songs it "
    "had before; choose it with -- Add/Modify Playlist -- to edit it again. Playlist: ";

// The sort buttons: caption, tooltip, record source and the caption of
// Label16 afterwards (10 and 11 are the playlist editor's).
struct SortButton {
    const char* caption;
    const char* tip;
    const char* source;
    const char* label;
};
constexpr SortButton kSorts[] = {
    {"Title", "Sort By Title", "Title Sort", "List Is Sorted By TITLE"},
    {"Artist", "Sort By Artist", "Artist Sort", "List Is Sorted By ARTIST"},
    {"Plays or Newest", "Sort By Most Played Songs or by Newest Additions to the database", nullptr, nullptr},
    {"Most Requested", "Sort By Most Requested", "RequestThisMonth", "Sorted By MOST REQUESTED"},
    {"POP Only", "Sort by POP category only", "PopRock", "Sorted By POP/ROCK ONLY"},
    {"Dance Only", "Sort by DANCE HOT/ONLY category only", "TopDance", "Sorted By DANCE Only"},
    {"AM/AC Only", "Sort by AM category only", "AdultCon", "Sorted By Adult Music Only"},
    {"Charts Only", "Sort by Charted songs only", "Top40", "Sorted By Top CHARTS Only"},
    {"Country Only", "Sort by COUNTRY category only", "TopCountry", "Sorted By Country Only"},
    {"PlayList Titles Only", "Sort by PLAY LISTS category only", "PLNames", "Sorted By PLAYLIST Only"},
    {"Add/Modify Playlist", "Add or Modify a Playlist", nullptr, nullptr},
    {"Playlist", nullptr, nullptr, nullptr},
    {"Current Requests/Playlist", "Sort By Current Request Then by Title", "CRequest", "Sorted By Current Requests"},
};

QString text(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

// The statement that sets Sel of the song whose RecID is the last parameter
// to `value` (a number or a parameter).
QString setSelOfSong(const char* value) {
    return QStringLiteral("UPDATE \"Recordings1\" SET %1 = %2 WHERE %3 = ?")
        .arg(songColumnSql(song::Sel), QLatin1String(value), songColumnSql(song::RecID));
}

// How long after a press the write-ahead log it left long is copied back:
// time for the page to be drawn first.
constexpr int kLogCopyDelayMs = 100;

// The keys of the songs whose Sel is a number above 0, found through the
// Sel index (a value above 0 there holds every value above 0 here); nothing,
// with the reason in why, when they cannot be read.
std::optional<std::set<long long>> requestedSongs(const Database& db, QString* why) {
    QueryRows above;
    std::set<long long> keys;
    if (above.open(db, QStringLiteral("SELECT %1, %2 FROM \"Recordings1\" WHERE %2 > 0")
                           .arg(songColumnSql(song::RecID), songColumnSql(song::Sel)))) {
        while (above.next())
            if (above.value(1).toDouble() > 0) keys.insert(above.value(0).toInt());
    }
    if (!above.isOpen() || !above.lastError().isEmpty()) {
        *why = above.lastError();
        return std::nullopt;
    }
    return keys;
}

// A database step that answered false fails with its reason.
void need(bool ok, const QString& why) {
    if (!ok) Fail(why);
}

// Mouse movements over the window itself.
class MouseWatch : public QObject {
public:
    MouseWatch(QWidget* area, std::function<void()> moved) : area_(area), moved_(std::move(moved)) {
        area_->setMouseTracking(true);
        area_->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == area_ && event->type() == QEvent::MouseMove) runEvent(moved_);
        return false;
    }

private:
    QPointer<QWidget> area_;
    std::function<void()> moved_;
};

}  // namespace

Request::Request() {
    setCaption(QStringLiteral("Sonvare Music System Request List (Click Here To View Jukebox)"));
    Move(0, 0, 10500, 7560);

    Place(Label17, {3000, 120, 4500, 360}, QString::fromLatin1(kTitle));
    ReqBrowser1.Move(240, 480, 10000, 900);
    Place(Label16, {240, 1440, 4900, kLabelHeight}, QStringLiteral("List Is Sorted By Title"));
    Place(Label15, {5280, 1440, 4900, kLabelHeight}, QString());

    // Slots 1-7 on the left, 8-14 on the right.
    for (Frame* f : {&Frame1, &Frame2}) {
        f->setCaption(QStringLiteral("Juke Box"));
        f->setToolTipText(QStringLiteral("Click To View Jukebox"));
    }
    // The slots start below the frames' caption in the font in use.
    Frame1.Move(120, 1740, 5040, 3900);
    const double first = std::max(240.0, CaptionBottom(Frame1));
    Frame1.setHeight(std::max(3900.0, first + 6 * 520 + 540));
    Frame2.Move(5280, 1740, 5040, Frame1.Height());
    for (int i = 1; i <= kSlots; ++i) {
        Frame* on = i <= 7 ? &Frame1 : &Frame2;
        const double top = first + ((i - 1) % 7) * 520;
        Label& artist = Label1.add(i, on);
        artist.setBackColor(kArtistTeal);
        artist.Move(120, top, 4800, 240);
        Place(RB.add(i, on), {120, top + 240, 3960, 270});
        CommandButton& count = RD.add(i, on);
        count.setBackColor(kChartViolet);
        count.Move(4140, top + 240, 780, 270);
        RB(i).Click = [this, i] { RB_Click(i); };
        RD(i).Click = [this, i] { RD_Click(i); };
    }

    const double row1 = 5760;
    Place(Command3, {120, row1, 1000, kButtonHeight}, QStringLiteral("Prev Page"));
    Command3.Click = [this] { Command3_Click(); };
    Place(Command4, {1140, row1, 1000, kButtonHeight}, QStringLiteral("Next Page"));
    Command4.Click = [this] { Command4_Click(); };
    Place(Command2, {2220, row1, 1000, kButtonHeight}, QStringLiteral("Prev Letter"));
    Command2.Click = [this] { Command2_Click(); };
    Place(Command5, {3240, row1, 1000, kButtonHeight}, QStringLiteral("Next Letter"));
    Command5.Click = [this] { Command5_Click(); };
    Place(Command11, {4320, row1, 600, kButtonHeight}, QStringLiteral("Srch"),
          QStringLiteral("Search By Title/Artist"));
    Command11.Click = [this] { Command11_Click(); };
    Place(DBCombo1, {4980, row1, 2400, kComboHeight});
    DBCombo1.setListField(QStringLiteral("Title"));
    DBCombo1.setPrompt(QStringLiteral("Type Here to refine search"));
    DBCombo1.setVisible(false);
    DBCombo1.Click = [this] { DBCombo1_Click(); };
    Place(Command1, {7440, row1, 700, kButtonHeight}, QStringLiteral("S Off"),
          QStringLiteral("Toggle View Of Snipits Off And On"));
    Command1.Click = [this] { Command1_Click(); };
    Place(Command10, {8160, row1, 700, kButtonHeight}, QStringLiteral("H Off"),
          QStringLiteral("Toggle Special Categories Off and On (Holiday, Xmas) Must Appear in 3rd Category"));
    Command10.Click = [this] { Command10_Click(); };
    // The page and letter buttons as wide as their captions need in the font
    // in use, each keeping its gap to the one before; the search box gives
    // up the width they take.
    double wider = 0;
    for (CommandButton* b : {&Command3, &Command4, &Command2, &Command5, &Command11}) {
        b->setLeft(b->Left() + wider);
        const double need = CaptionWidth(*b, b->Caption());
        if (need > b->Width()) {
            wider += need - b->Width();
            b->setWidth(need);
        }
    }
    DBCombo1.Move(DBCombo1.Left() + wider, row1, DBCombo1.Width() - wider);

    // The letters and "Sort".
    for (int i = 0; i <= 26; ++i) {
        CommandButton& b = BLtr(i);
        if (i < 26) {
            Place(b, {120.0 + i * 360, 6180, 360, kButtonHeight}, QString(QChar(u'A' + i)));
        } else {
            Place(b, {120.0 + i * 360, 6180, 600, kButtonHeight}, QStringLiteral("Sort"),
                  QStringLiteral("Sort Jukebox By Title, Artist Etc..."));
        }
        b.Click = [this, i] { BLtr_Click(i); };
    }

    // The sort buttons: 0..10 and 12 in Frame3, 11 on the page.
    Place(Frame3, {1560, 1740, 7380, 2040}, QStringLiteral("Select Sort Type"));
    Frame3.setBackColor(vbButtonFace);
    for (int i = 0; i <= 12; ++i) {
        CommandButton& b = i == 11 ? BtnSrt.add(i, this) : BtnSrt.add(i, &Frame3);
        const SortButton& s = kSorts[i];
        const int at = i == 12 ? 11 : i;
        if (i == 11) {
            Place(b, {8880, row1, 1440, kButtonHeight}, text(s.caption));
        } else {
            Place(b, {120.0 + (at % 3) * 2400, 300.0 + (at / 3) * 420, 2340, 375}, text(s.caption), text(s.tip));
        }
        b.Click = [this, i] { BtnSrt_Click(i); };
    }

    const double row3 = 6660;
    Place(Command7, {120, row3, 900, 375}, QStringLiteral("Break"),
          QStringLiteral("Pause At End Of Current Selection"));
    // A page loaded again while a Break stands shows it.
    showBreak();
    Command7.Click = [this] { Command7_Click(); };
    Place(Command8, {1080, row3, 1380, 375}, QStringLiteral("Hold Request"),
          QStringLiteral("Puts All Requested Songs On Hold"));
    Command8.Click = [this] { Command8_Click(); };
    Place(CmdBP, {2520, row3, 480, 375}, QStringLiteral("BP"),
          QStringLiteral("Block Party Active When Lit (Configure In Setup Screen)"));
    CmdBP.Click = [this] { CmdBP_Click(); };
    Place(Command6, {3060, row3, 420, 375}, QStringLiteral("P"), QStringLiteral("Toggle Marquee Screen"));
    Command6.Click = [this] { Command6_Click(); };
    Place(Command12, {3540, row3, 3000, 375}, QStringLiteral("Show/Hide  Marquee Message"));
    Command12.Click = [this] { Command12_Click(); };
    Place(Command9, {6600, row3, 600, 375}, QStringLiteral("C/O"),
          QStringLiteral("Open Category Override Screen (Cntl+O)"));
    Command9.Click = [this] { Command9_Click(); };
    Place(Command13, {7260, row3, 420, 375}, QStringLiteral("H"), QStringLiteral("Create Auto HTML WEB Request Pages"));
    Command13.Click = [this] { Command13_Click(); };
    Place(cmdClose, {7740, row3, 1095, 375}, QStringLiteral("&Run"));
    cmdClose.Click = [this] { cmdClose_Click(); };

    datPrimaryRS.setRecordSource(QStringLiteral("Title Sort"));
    datPrimaryRS.setVisible(false);

    Frame4.Move(2760, 2400, 4080, 1200);
    Place(Label2, {120, 360, 3840, 600}, QStringLiteral("Please Wait... Automatic Loading In Process."));
    Image1.Move(3480, 120, 480, 480);
    Image1.setVisible(false);
    Image1.Click = [this] { Image1_Click(); };

    DataPL.setRecordSource(QStringLiteral("Playlist"));
    DataTcheck.setRecordSource(QStringLiteral("SRequest"));
    DataTcheck.setVisible(false);
    DataPL.setVisible(false);

    mouseWatch_ = std::make_unique<MouseWatch>(containerWidget(), [this] { Form_MouseMove(); });

    TimerMar.setHandler([this] { TimerMar_Timer(); });
    TimerMar.setInterval(10000);
    TimerMar.setEnabled(true);

    logCopy_.setHandler([this] {
        logCopy_.setEnabled(false);
        const Database db = datPrimaryRS.database();
        if (db.isOpen()) DeferredCheckpoints::checkpoint(db);
    });
    logCopy_.setInterval(kLogCopyDelayMs);
}

void Request::Form_Load() {
    Snv1State& st = state();
    Frame4.setVisible(false);
    showLetters(true);
    for (CommandButton* b : {&Command9, &Command10, &Command8, &BtnSrt(10), &BtnSrt(11)}) b->setVisible(true);

    // The marquee; its pages are the station's own or else the program's.
    if (!ensureMarqueePages()) Notice("Request: marquee", QStringLiteral("the marquee pages cannot be written"));
    if (ReqBrowser1.Tag() == QLatin1String("1") || st.Mq_Show) {
        ReqBrowser1.setTag(QStringLiteral("1"));
        ReqBrowser1.setVisible(true);
        reqbr();
    } else {
        ReqBrowser1.setVisible(false);
        ReqBrowser1.setTag(QStringLiteral("0"));
    }

    Command2.setVisible(true);
    Command5.setVisible(true);
    Frame3.setVisible(false);
    Label16.setCaption(QStringLiteral("List Is Sorted By Title"));
    Command11.setVisible(true);

    st.Srch_Fld = kSrchTitle;
    st.Stat_Player = 0;
    Label15.setCaption(QString());

    DataPL.setDatabaseName(st.DB_Path);
    DataPL.Refresh();
    DataTcheck.setDatabaseName(st.DB_Path);
    datPrimaryRS.setDatabaseName(st.DB_Path);
    datPrimaryRS.Refresh();
    st.Pg_Total = datPrimaryRS.Recordset().RecordCount() - 1;
    st.Pg_Start = 0;

    Show_Page();

    Command6.setBackColor(vbButtonFace);
    Command6.setCaption(QStringLiteral("P"));
    Stat_Out();

    // Holiday songs show from the 1st to the 25th of December.
    const double now = Now();
    if (Month(now) == 12 && Day(now) <= 25) {
        Command10.setCaption(QStringLiteral("H On"));
        Command10.setBackColor(kGreen);
    }

    // The page was reloaded while a playlist is chosen or edited: it goes
    // on where it was, its Save button the way out.
    if (st.Pl_Mode != kPlOff) Skip("Request: playlist mode", [this] { resumePlaylistMode(); });
}

void Request::Form_Unload(int& /*Cancel*/) { Screen::SetBusy(false); }

void Request::Form_Resize() {}

requests::PageFilters Request::filters() const {
    return {Command1.Caption() != QLatin1String("S Off"), Command10.Caption() != QLatin1String("H Off")};
}

void Request::Show_Page() {
    Snv1State& st = state();
    for (int i = 1; i <= kSlots; ++i) RB(i).setToolTipText(QString());
    Screen::SetBusy(true);
    // Queue times that cannot be read must not keep the page from showing.
    Skip("Show_Page: queue times", [this] { CheckTime(); });
    // A list run by the handler that shows it, with nothing written since,
    // is current already.
    if (!listFresh()) datPrimaryRS.Refresh();
    listFresh_ = false;
    const std::vector<SlotLook> looks = fillPage(datPrimaryRS.Recordset(), st, filters(), Now());
    for (size_t k = 0; k < looks.size(); ++k) {
        const int i = static_cast<int>(k) + 1;
        const SlotLook& look = looks[k];
        Label1(i).setVisible(true);
        RB(i).setVisible(true);
        RD(i).setVisible(true);
        Label1(i).setCaption(look.artist);
        RB(i).setCaption(look.title);
        RD(i).setCaption(look.count);
        RB(i).setBackColor(look.back);
        RB(i).setToolTipText(look.tip);
    }
    if (looks.size() < static_cast<size_t>(kSlots)) {
        st.Pg_Slot = static_cast<int>(looks.size()) + 1;
        Hide_Rest();
    }
    Screen::SetBusy(false);
}

void Request::Hide_Rest() {
    for (int i = std::max(state().Pg_Slot, 1); i <= kSlots; ++i) {
        Label1(i).setVisible(false);
        RB(i).setVisible(false);
        RD(i).setVisible(false);
    }
    Screen::SetBusy(false);
}

void Request::Command3_Click() {
    prevPage(state());
    Show_Page();
}

void Request::Command4_Click() {
    nextPage(state());
    Show_Page();
}

void Request::Form_MouseMove() {
    if (mouseMoved(state())) {
        for (int i = 0; i <= 26; ++i) BLtr(i).setBackColor(vbButtonFace);
        for (int i = 1; i <= kSlots; ++i) Label1(i).setBackColor(kArtistTeal);
    }
}

void Request::showLetters(bool on) {
    for (int i = 0; i <= 25; ++i) BLtr(i).setVisible(on);
}

void Request::setList(const QString& source) {
    datPrimaryRS.setRecordSource(source);
    runList();
}

void Request::runList() {
    need(datPrimaryRS.Refresh(), datPrimaryRS.lastError());
    listSerial_ = datPrimaryRS.database().writeSerial();
    listFresh_ = true;
}

bool Request::listFresh() const { return listFresh_ && datPrimaryRS.database().writeSerial() == listSerial_; }

void Request::BtnSrt_Click(int Index) {
    Snv1State& st = state();
    // While the nightly job builds an automatic playlist every press is the editor's.
    if (st.Daily_Job > 1) Index = 11;
    showLetters(true);
    Command2.setVisible(true);
    Command5.setVisible(true);
    st.Srch_Fld = kSrchTitle;
    Command11.setVisible(Index == 0 || Index == 1);

    const auto rows = [this] { return datPrimaryRS.Recordset().RecordCount(); };
    bool as10 = false;
    if (Index == 0 || Index == 1) {
        Skip("Request: sort", [&] { setList(text(kSorts[Index].source)); });
        st.Pg_Start = 0;
        Frame3.setVisible(false);
        Label16.setCaption(text(kSorts[Index].label));
        if (Index == 1) st.Srch_Fld = kSrchArtist;
    } else if (Index == 2) {
        const bool plays = MsgBox(QStringLiteral("Answer YES for Most Played sort or answer NO for Newest Songs sort"),
                                  vbYesNo, QStringLiteral("Select Sort Type")) == vbYes;
        Skip("Request: sort", [&] { setList(plays ? QStringLiteral("MOST PLAYED") : QStringLiteral("NewMusic")); });
        Label16.setCaption(plays ? QStringLiteral("Sorted By MOST PLAYED") : QStringLiteral("Sorted By Newest Music"));
        showLetters(false);
    } else if (Index == 3) {
        Skip("Request: sort", [&] { setList(QStringLiteral("RequestThisMonth")); });
        if (rows() <= 0) {
            // Nobody requested a song this month: the title list, under the
            // spelling the web list writer knows it by.
            Skip("Request: sort", [&] { setList(QStringLiteral("title Sort")); });
            Label16.setCaption(QStringLiteral("Sorted By TITLE Only"));
        } else {
            Label16.setCaption(text(kSorts[3].label));
        }
        showLetters(false);
    } else if (Index == 10 || Index == 11) {
        Skip("Request: playlist", [&] { as10 = playlistButton(Index); });
    } else if (Index >= 4 && Index <= 12) {
        Skip("Request: sort", [&] { setList(text(kSorts[Index].source)); });
        Label16.setCaption(text(kSorts[Index].label));
    }

    if (Index >= 2) {
        if (rows() <= 0 && st.Daily_Job > 1) {
            // An empty chart at night: the playlist keeps its header and
            // loses its rows; no box, no further header.
            Notice("Request: automatic playlist",
                   QStringLiteral("no records found for: ") + datPrimaryRS.RecordSource());
        } else if (rows() <= 0) {
            Skip("Request: sort", [&] { setList(QStringLiteral("Title Sort")); });
            showLetters(true);
            const QString empty = QStringLiteral("Sorry, No Records Found For:  ") + Label16.Caption();
            if (quietSorts_) {
                Notice("Request: sort", empty);
            } else {
                MsgBox(empty, vbInformation, QStringLiteral("Sort Changed to Title"));
            }
            Label16.setCaption(QStringLiteral("Sorted By TITLE Only"));
            if (as10) Skip("Request: new playlist", [&] { New_PlyLst(); });
        }
        if (Index <= 8) {
            Command2.setVisible(false);
            Command5.setVisible(false);
        }
        st.Pg_Start = 0;
        Frame3.setVisible(false);
    }

    Skip("Request: sort", [&] {
        if (!listFresh()) runList();
        st.Pg_Total = rows() - 1;
        Show_Page();
    });
}

std::optional<SortedColumn> Request::sortedList(int column) const {
    const Recordset& rs = datPrimaryRS.Recordset();
    if (!rs.isOpen()) return std::nullopt;
    // The stored query's own order: one column ascending (ties in key order).
    const QString sql = rs.database().queryDef(rs.source()).sql();
    static const QRegularExpression order(
        QStringLiteral(R"(\bORDER\s+BY\s+(?:["\[`]?Recordings1["\]`]?\s*\.\s*)?["\[`]?(Title|Artist)["\]`]?)"
                       R"((?:\s+ASC)?(?:\s*,\s*rowid)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = order.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    const int ordered = m.captured(1).compare(QLatin1String("Artist"), Qt::CaseInsensitive) == 0 ? song::Artist
                                                                                                 : song::Title;
    if (ordered != column) return std::nullopt;
    // Sorted without regard to case only where the column says so.
    const auto info = rs.database().columnInfo(QStringLiteral("Recordings1"), m.captured(1));
    if (!info || info->collation.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) != 0) return std::nullopt;
    return SortedColumn([&rs, column](long long row) { return rs.valueAt(row, column); }, rs.RecordCount());
}

void Request::BLtr_Click(int Index) {
    Snv1State& st = state();
    if (Index == 26) {
        // The list is run again, so the page is drawn from it again: every
        // request button then names the row it requests.
        runList();
        st.Pg_Total = datPrimaryRS.Recordset().RecordCount() - 1;
        Show_Page();
        Frame3.setVisible(true);
        return;
    }
    const QString letter = Index <= 25 ? QString(QChar(u'A' + Index)) : QString();
    runList();
    const Recordset& rs = datPrimaryRS.Recordset();
    std::optional<long long> found;
    if (Index == 27) {
        const int column = DBCombo1.ListField().compare(QLatin1String("Artist"), Qt::CaseInsensitive) == 0
                               ? song::Artist
                               : song::Title;
        if (const auto sorted = sortedList(column)) found = firstEqual(*sorted, st.Srch_Text);
        else found = firstEqual(rs.columnValues(column), st.Srch_Text);
    } else {
        const int column = st.Srch_Fld == kSrchArtist ? song::Artist : song::Title;
        if (const auto sorted = sortedList(column)) found = firstWithLetter(*sorted, letter);
        else found = firstWithLetter(rs.columnValues(column), letter);
    }
    if (found && *found <= st.Pg_Total) {
        st.Pg_Start = *found;
    } else {
        MsgBox(QStringLiteral("Letter Not Found: ") + letter, vbOKOnly, QStringLiteral("Search Aborted"));
        st.Pg_Start = 0;
    }
    Show_Page();
}

void Request::Command2_Click() {
    Snv1State& st = state();
    const int column = st.Srch_Fld == kSrchArtist ? song::Artist : song::Title;
    if (const auto sorted = sortedList(column)) st.Pg_Start = prevLetter(*sorted, st.Pg_Start, st.Pg_Cur);
    else st.Pg_Start = prevLetter(datPrimaryRS.Recordset().columnValues(column), st.Pg_Start, st.Pg_Cur);
    Show_Page();
}

void Request::Command5_Click() {
    Snv1State& st = state();
    const int column = st.Srch_Fld == kSrchArtist ? song::Artist : song::Title;
    if (const auto sorted = sortedList(column)) st.Pg_Start = nextLetter(*sorted, st.Pg_Start, st.Pg_Cur);
    else st.Pg_Start = nextLetter(datPrimaryRS.Recordset().columnValues(column), st.Pg_Start, st.Pg_Cur);
    Show_Page();
}

void Request::Command11_Click() {
    const QString source = datPrimaryRS.RecordSource();
    if (source == QLatin1String("Title Sort")) {
        DBCombo1.setListField(QStringLiteral("Title"));
    } else if (source == QLatin1String("Artist Sort")) {
        DBCombo1.setListField(QStringLiteral("Artist"));
    } else {
        return;
    }
    DBCombo1.setVisible(true);
}

void Request::DBCombo1_Click() {
    state().Srch_Text = DBCombo1.Text();
    DBCombo1.setVisible(false);
    BLtr_Click(27);
}

void Request::Command1_Click() {
    const bool on = Command1.Caption() == QLatin1String("S Off");
    Command1.setCaption(on ? QStringLiteral("S On") : QStringLiteral("S Off"));
    Command1.setBackColor(on ? kGreen : vbButtonFace);
}

void Request::Command10_Click() {
    const bool on = Command10.Caption() == QLatin1String("H Off");
    Command10.setCaption(on ? QStringLiteral("H On") : QStringLiteral("H Off"));
    Command10.setBackColor(on ? kGreen : vbButtonFace);
}

void Request::RB_Click(int Index) {
    state().Pg_Hit = Index;
    Req_Add();
}

void Request::RD_Click(int Index) {
    state().Pg_Hit = Index;
    Req_Undo();
}

void Request::Req_Add() {
    Snv1State& st = state();
    Recordset& rs = datPrimaryRS.Recordset();
    need(rs.setAbsolutePosition(st.Pg_Rec[static_cast<size_t>(st.Pg_Hit)]), rs.lastError());
    need(addRequest(rs, st), rs.lastError());
    Show_Page();
}

void Request::Req_Undo() {
    Snv1State& st = state();
    Recordset& rs = datPrimaryRS.Recordset();
    need(rs.setAbsolutePosition(st.Pg_Rec[static_cast<size_t>(st.Pg_Hit)]), rs.lastError());
    Skip("Request: take back", [&] {
        need(undoRequest(rs, st,
                         [](const QString& next) {
                             return InputBox(
                                 QStringLiteral("Enter the number to Continue The Count From.  Or Press Cancel "
                                                "to Clear this selection"),
                                 QString(), next);
                         }),
             rs.lastError());
    });
    Skip("Request: take back", [&] { Show_Page(); });
}

bool Request::playlistButton(int Index) {
    Snv1State& st = state();
    if (Index == 10 && st.Pl_Mode > kPlOff) Index = 11;
    if (Index == 11) {
        if (st.Pl_Mode == kPlEditing) {
            Save_PlyLst();
            return false;
        }
        if (st.Pl_Mode == kPlChoosing || st.Pl_Mode == kPlNew) {
            Edit_PlyLst();
            return false;
        }
    }

    // Add or modify.
    st.Pl_Pick = kPlPickClear;
    // The nightly job edits its automatic playlists without asking.
    st.Pl_Ask = st.Daily_Job > 1 ? vbNo
                                 : MsgBox(QString::fromLatin1(kQuestion), vbYesNoCancel,
                                          QStringLiteral("SNVMS Add/Modify PlayList"));
    if (st.Pl_Ask == vbCancel) return false;

    // The operator waits for the page: the commits below never copy the
    // write-ahead log back into the file; when they left it long, the copy
    // runs just after the page is drawn. The nightly job has nobody waiting
    // and copies it as it goes.
    std::optional<DeferredCheckpoints> held;
    if (st.Daily_Job <= 1) held.emplace(datPrimaryRS.database(), &logPages_);
    const auto copyLater = qScopeGuard([&] {
        if (!held) return;
        held.reset();
        if (logPages_ >= DeferredCheckpoints::kAutoCheckpointPages) logCopy_.setEnabled(true);
        logPages_ = 0;
    });

    // Playlist mode: the player on air finishes its song and nothing follows.
    if (frmViewer::isLoaded() && frmViewer::instance().Visible()) {
        Timer& tick = frmViewer::instance().TimerViewer;
        st.Pl_TickStopped = st.Pl_TickStopped || tick.Enabled();
        tick.setEnabled(false);
    }
    Clr_Sel();
    BtnSrt(11).setCaption(QStringLiteral("PlyLst Select"));
    st.Req_Hold = 1;
    showPlaylistMode();

    if (st.Pl_Ask == vbNo) {
        st.Pl_Mode = kPlChoosing;
        setList(QStringLiteral("PLNames"));
        Label16.setCaption(QStringLiteral("Select Playlist from list"));
        // The nightly job looks for its header itself.
        if (st.Daily_Job <= 1) {
            MsgBox(QString::fromLatin1(kSelectPlaylist), vbOKOnly);
        } else if (!markAutoHeader()) {
            New_PlyLst();
            Edit_PlyLst();
        }
    } else {
        New_PlyLst();
        Edit_PlyLst();
    }
    return true;
}

void Request::showPlaylistMode() {
    TimerMar.setEnabled(false);
    for (Control* c :
         std::initializer_list<Control*>{&Command8, &Command1, &Command10, &Command7, &Command6, &ReqBrowser1})
        c->setVisible(false);
    Label17.setCaption(state().Daily_Job > 1 ? QStringLiteral("Automatic Playlist Mode")
                                             : QStringLiteral("Playlist Mode is On"));
    // The status line's queue time does not apply while requests are held:
    // it names the playlist once one is made or chosen.
    Label15.setCaption(QString());
    Label15.setForeColor(kQueueGreen);
}

void Request::resumePlaylistMode() {
    Snv1State& st = state();
    showPlaylistMode();
    if (st.Pl_Mode == kPlNew || st.Pl_Mode == kPlEditing) showPlaylistName();
    // As the sort buttons leave it in playlist mode: no search box.
    Command11.setVisible(false);
    if (st.Pl_Mode == kPlEditing) {
        BtnSrt(11).setCaption(QStringLiteral("Save Playlist"));
        BtnSrt(10).setVisible(false);
        Label16.setCaption(QStringLiteral("Sorted By PlayList Then Title"));
        setList(st.Daily_Job > 1 ? QStringLiteral("Top40") : QStringLiteral("CRequest"));
    } else {
        BtnSrt(11).setCaption(QStringLiteral("PlyLst Select"));
        Label16.setCaption(QStringLiteral("Select Playlist from list"));
        setList(QStringLiteral("PLNames"));
    }
    st.Pg_Total = datPrimaryRS.Recordset().RecordCount() - 1;
    st.Pg_Start = 0;
    Show_Page();
}

void Request::showPlaylistName() {
    Label15.setCaption(QStringLiteral("Playlist: ") + state().Pl_Name);
    Label15.setForeColor(kQueueGreen);
}

bool Request::markAutoHeader() {
    Snv1State& st = state();
    st.Pl_AutoName = charts::phaseName(st.Daily_Job);
    Recordset& rs = datPrimaryRS.Recordset();
    // The headers of that name, found through the title index; the first of
    // them in the list's order counts.
    Recordset named;
    need(named.open(rs.database(), QStringLiteral("SELECT * FROM Recordings1 WHERE [Title] = ? ORDER BY [RecID]"),
                    {Value(st.Pl_AutoName)}),
         named.lastError());
    std::set<Recordset::Bookmark> headers;
    for (long long r = 0; r < named.RecordCount(); ++r) {
        const std::vector<Value> row = named.rowAt(r);
        if (row.size() > static_cast<size_t>(song::LongTitle) && row[song::Title].toText() == st.Pl_AutoName &&
            row[song::LongTitle].toText().startsWith(QLatin1String("DJPL")))
            headers.insert(named.bookmarkAt(r));
    }
    std::optional<long long> first;
    for (long long r = 0; !headers.empty() && r < rs.RecordCount() && !first; ++r)
        if (headers.count(rs.bookmarkAt(r))) first = r;
    if (first) {
        // Only the first of headers sharing the name is rebuilt, and only it
        // is marked: a duplicate never becomes a request.
        const std::vector<Value> row = rs.rowAt(*first);
        Database db = rs.database();
        Transaction tx(db);
        need(tx.active() && db.executeNative(setSelOfSong("1"), {row[song::RecID]}) &&
                 ownPlaylistEdit().note(db, row[song::RecID].toInt(), 1) && tx.commit(),
             db.lastError());
        runList();
        st.Pl_Found = 1;
        return true;
    }
    return false;
}

void Request::Clr_Sel() {
    Snv1State& st = state();
    Recordset& rs = datPrimaryRS.Recordset();
    if (st.Pl_Pick == kPlPickClear) {
        // The requests go and the edit is marked begun, together: a run that
        // ends before the save leaves the next start the mark to undo it by.
        Database db = rs.database();
        need(ownPlaylistEdit().begin(db), db.lastError());
        return;
    }
    if (st.Pl_Pick != kPlPickTake) return;
    // The first requested row of the list shown is the playlist's header:
    // the requested rows are the few the Sel index gives (a value above 0
    // there holds every value above 0 here), looked for in the list's order.
    QString why;
    const std::optional<std::set<long long>> found = requestedSongs(rs.database(), &why);
    need(found.has_value(), why);
    std::set<long long> requested = *found;
    // Another copy's live edit keeps its numbers: none of its songs is a header requested here.
    {
        Database db = rs.database();
        const std::optional<std::set<long long>> others = ownPlaylistEdit().othersSongs(db);
        need(others.has_value(), db.lastError());
        for (long long id : *others) requested.erase(id);
    }
    for (long long r = 0; !requested.empty() && r < rs.RecordCount(); ++r) {
        if (!requested.count(rs.bookmarkAt(r))) continue;
        Database db = rs.database();
        Transaction tx(db);
        need(tx.active(), db.lastError());
        need(rs.setAbsolutePosition(r) && rs.Edit(), rs.lastError());
        st.Pl_Pick = kPlPickTaken;
        st.Pl_Name = rs.value(song::Title).toText();
        st.Pl_Id = rs.value(song::RecID).toInt();
        const long long sel = rs.value(song::Sel).toInt();
        if (st.Daily_Job <= 1) {
            // The request of the header is not counted.
            for (int c : {song::RTW, song::RequestThisMonth, song::RequestAllTime})
                rs.setValue(c, Value(std::max<long long>(rs.value(c).toInt() - sel, 0)));
        }
        rs.setValue(song::Sel, Value(0));
        need(rs.Update(), rs.lastError());
        need(ownPlaylistEdit().note(db, st.Pl_Id, 0) && tx.commit(), db.lastError());
        showPlaylistName();
        return;
    }
}

void Request::New_PlyLst() {
    Snv1State& st = state();
    st.Pl_Mode = kPlNew;
    // The nightly job names its automatic playlist itself.
    const bool automatic = charts::isPhase(st.Daily_Job);
    st.Pl_Name = automatic ? st.Pl_AutoName : InputBox(QStringLiteral("Enter New Playlist name"));
    Recordset& rs = datPrimaryRS.Recordset();
    need(rs.AddNew(), rs.lastError());
    if (automatic) {
        // The automatic header with its ready-made play schedule.
        for (const auto& [column, value] : charts::headerColumns(st.Daily_Job)) rs.setValue(column, value);
    } else {
        rs.setValue(song::Title, Value(st.Pl_Name));
        rs.setValue(song::Artist, Value(QStringLiteral("SNVMS PlayList")));
        rs.setValue(song::LongTitle, Value(QStringLiteral("DJPLRandom")));
    }
    need(rs.Update(), rs.lastError());
    st.Pl_Id = rs.LastModified();
    showPlaylistName();
}

void Request::Edit_PlyLst() {
    Snv1State& st = state();
    Screen::SetBusy(true);
    BtnSrt(11).setCaption(QStringLiteral("Save Playlist"));
    BtnSrt(10).setVisible(false);
    st.Pl_Pick = kPlPickTake;
    Clr_Sel();
    if (st.Pl_Mode == kPlChoosing && st.Pl_Pick != kPlPickTaken && st.Pl_Id == 0) {
        // No header requested and none chosen before: still choosing.
        BtnSrt(11).setCaption(QStringLiteral("PlyLst Select"));
        BtnSrt(10).setVisible(true);
        Screen::SetBusy(false);
        if (st.Daily_Job <= 1) {
            MsgBox(QString::fromLatin1(kSelectPlaylist), vbOKOnly);
        } else {
            Notice("Request: automatic playlist", QStringLiteral("no header to rebuild for ") + st.Pl_AutoName);
        }
        return;
    }
    if (st.Daily_Job <= 1) MsgBox(QString::fromLatin1(kPressInOrder), vbOKOnly);
    st.Pl_Mode = kPlEditing;
    st.Pl_Seq = 1;
    if (st.Daily_Job > 1) {
        // The nightly job numbers the chart list (automatic chart playlists).
        setList(QStringLiteral("Top40"));
        return;
    }
    setList(QStringLiteral("Title Sort"));
    Label16.setCaption(QStringLiteral("Sorted By PlayList Then Title"));

    // The saved songs take their order numbers again.
    need(DataPL.Refresh(), DataPL.lastError());
    Recordset& pl = DataPL.Recordset();
    Database db = datPrimaryRS.Recordset().database();
    const std::vector<Value> owners = pl.columnValues(playlist::PlaylistRecID);
    long long highest = 0;
    for (size_t r = 0; r < owners.size(); ++r) {
        if (!met(equals(owners[r], Value(st.Pl_Id)))) continue;
        const std::vector<Value> entry = pl.rowAt(static_cast<long long>(r));
        if (entry.size() <= playlist::PlayOrder) continue;
        const Value songId = entry[playlist::SongRecID];
        const auto exists = db.scalar(
            QStringLiteral("SELECT 1 FROM \"Recordings1\" WHERE %1 = ?").arg(songColumnSql(song::RecID)), {songId});
        if (!exists || exists->isNull()) continue;  // the song is gone
        const Value order = entry[playlist::PlayOrder];
        Skip("Request: playlist load", [&] {
            Transaction tx(db);
            need(tx.active() && db.executeNative(setSelOfSong("?"), {order, songId}) &&
                     ownPlaylistEdit().note(db, songId.toInt(), order.toInt()) && tx.commit(),
                 db.lastError());
            highest = std::max(highest, order.toInt());
        });
    }
    if (highest > 0) st.Pl_Seq = highest + 1;

    setList(QStringLiteral("CRequest"));
    showLetters(true);
    Screen::SetBusy(false);
}

void Request::Save_PlyLst() {
    Snv1State& st = state();
    Screen::SetBusy(true);
    QString why;
    bool undone = false;
    if (!writePlaylist(why, undone)) {
        Screen::SetBusy(false);
        if (undone) {
            // Nothing of this edit is left to save: the playlist keeps its
            // rows, the editor closes and the numbers set since go too.
            Warning(QStringLiteral("Request: save playlist: ") + st.Pl_Name +
                    QStringLiteral(" not saved, it keeps its old songs: ") + why);
            Skip("Request: save playlist", [this] {
                Database db = datPrimaryRS.Recordset().database();
                Transaction tx(db);
                need(tx.active() && ownPlaylistEdit().undoLeftovers(db) && tx.commit(), db.lastError());
            });
            const QString name = st.Pl_Name;
            End_PlyLst();
            if (st.Daily_Job <= 1) MsgBox(QString::fromLatin1(kEditUndone) + name, vbOKOnly + vbExclamation);
            return;
        }
        if (st.Daily_Job > 1) {
            // The nightly job goes on with its next playlist; this one keeps its old rows.
            Notice("Request: automatic playlist",
                   st.Pl_Name + QStringLiteral(" not saved, it keeps its old songs: ") + why);
            End_PlyLst();
            return;
        }
        // Nothing changed: the editor stays open with its numbers and the save can be tried again.
        Warning(QStringLiteral("Request: save playlist: ") + why);
        MsgBox(QString::fromLatin1(kNotSaved) + why, vbOKOnly + vbExclamation);
        return;
    }
    End_PlyLst();
    Screen::SetBusy(false);
    if (st.Daily_Job <= 1) MsgBox(QString::fromLatin1(kSaved), vbOKOnly);
}

bool Request::writePlaylist(QString& why, bool& undone) {
    Snv1State& st = state();
    undone = false;
    // The save relies on the edit's slot lock: held on the file now at its path.
    ownPlaylistEdit().keepLock();
    if (!DataPL.Refresh()) {
        why = QStringLiteral("the table Playlist cannot be opened: ") + DataPL.lastError();
        return false;
    }
    Recordset& pl = DataPL.Recordset();
    Database db = pl.database();
    // Every numbered song of the song table, in the order of "CRequest"
    // (the nightly job walks the list it shows).
    Recordset songs;
    const QString source = st.Daily_Job > 1 ? datPrimaryRS.RecordSource() : QStringLiteral("CRequest");
    if (!songs.open(datPrimaryRS.Recordset().database(), source)) {
        why = songs.lastError();
        return false;
    }
    // The nightly job numbers each song of its chart range (1000 + position).
    const bool automatic = charts::isPhase(st.Daily_Job);
    // Otherwise the numbered songs are the few the Sel index gives (a value
    // above 0 there holds every value above 0 here), taken in the list's order.
    std::set<long long> numbered;
    if (!automatic) {
        std::optional<std::set<long long>> found = requestedSongs(songs.database(), &why);
        if (!found) return false;
        numbered = std::move(*found);
        // Only this edit's songs: another copy's live edit keeps its numbers.
        // An edit without a mark of its own saves every numbered song.
        Database own = songs.database();
        if (ownPlaylistEdit().owns(own)) {
            const std::optional<std::set<long long>> mine = ownPlaylistEdit().songs(own);
            if (!mine) {
                why = own.lastError();
                return false;
            }
            std::erase_if(numbered, [&](long long id) { return !mine->count(id); });
        }
    }
    const int day = Day(Now());

    // One transaction from the deletion of the old rows to the last new
    // row: a step that fails leaves the playlist and the numbers as they were.
    Transaction tx(db);
    const auto failed = [&](const QString& error) {
        why = error;
        return false;
    };
    if (!tx.active()) return failed(db.lastError());
    // An edit another copy undid (it took this one for an edit whose copy
    // had ended) has no numbers left to save: the playlist keeps its rows.
    if (ownPlaylistEdit().owns(db)) {
        const std::optional<bool> stands = ownPlaylistEdit().markStands(db);
        if (!stands) return failed(db.lastError());
        if (!*stands) {
            undone = true;
            return failed(QStringLiteral("another copy of the program undid this edit"));
        }
    }
    if (!db.executeNative(QStringLiteral("DELETE FROM \"Playlist\" WHERE \"Playlist RecID\" = ?"), {Value(st.Pl_Id)}))
        return failed(db.lastError());
    // The edit ends with the save.
    if (!ownPlaylistEdit().removeMark(db)) return failed(db.lastError());
    // The chart list is read in one pass of its query, only the fields the
    // chart order and the new entry need; each song's Sel goes back to 0
    // through one statement prepared once.
    std::optional<OrderedRows> chart;
    if (automatic)
        chart.emplace(songs, std::vector<int>{song::RecID, song::Title, song::Sel, song::Source, song::T40, song::C40,
                                              song::D40, song::AM40});
    QueryRows unnumber;
    if (!unnumber.open(db, setSelOfSong("0"))) return failed(unnumber.lastError());
    for (long long r = 0; r < songs.RecordCount(); ++r) {
        std::vector<Value> row;
        if (automatic) {
            row = chart->rowAt(r);
            if (const auto order = charts::chartOrder(row, st.Daily_Job, day)) row[song::Sel] = Value(*order);
        } else if (numbered.count(songs.bookmarkAt(r))) {
            row = songs.rowAt(r);
        }
        if (row.size() <= static_cast<size_t>(song::Sel)) continue;
        if (row[song::Sel].isNull() || row[song::Sel].toDouble() <= 0) continue;
        if (!pl.AddNew()) return failed(pl.lastError());
        pl.setValue(playlist::PlayOrder, row[song::Sel]);
        pl.setValue(playlist::SongRecID, row[song::RecID]);
        pl.setValue(playlist::PlaylistName, Value(st.Pl_Name));
        pl.setValue(playlist::PlaylistRecID, Value(st.Pl_Id));
        pl.setValue(playlist::EntryTitle, Value(row[song::Title].toText() + QStringLiteral("-") + Str(st.Pl_Id)));
        if (!pl.Update()) {
            const QString error = pl.lastError();
            pl.CancelUpdate();
            return failed(error);
        }
        if (!unnumber.runWith({row[song::RecID]})) return failed(unnumber.lastError());
    }
    // The pass ends before the commit (it would hold the log).
    chart.reset();
    if (!tx.commit()) {
        const QString error = db.lastError();
        // A commit that did not happen leaves the transaction open: end it.
        db.executeNative(QStringLiteral("ROLLBACK"));
        return failed(error);
    }
    return true;
}

void Request::End_PlyLst() {
    Snv1State& st = state();
    // An edit that ended without a save (the nightly job's) is over too.
    Skip("Request: end of the playlist edit", [this] {
        Database db = datPrimaryRS.Recordset().database();
        need(ownPlaylistEdit().removeMark(db), db.lastError());
    });
    ownPlaylistEdit().release();
    st.Pl_Pick = kPlPickClear;
    st.Pl_Mode = kPlOff;
    Label15.setCaption(QStringLiteral("Select A Song"));
    Label16.setCaption(QStringLiteral("Sorted By Title"));
    Command6.setVisible(true);
    Label17.setCaption(QString::fromLatin1(kTitle));
    st.Req_Hold = 0;
    BtnSrt(11).setCaption(QStringLiteral("Playlist"));
    BtnSrt(10).setVisible(true);
    TimerMar.setEnabled(true);
    for (Control* c : std::initializer_list<Control*>{&Command8, &Command1, &Command10, &Command7}) c->setVisible(true);
    if (ReqBrowser1.Tag() == QLatin1String("1")) ReqBrowser1.setVisible(true);
    // Only a tick that playlist mode switched off comes back on: a pause
    // of the operator's or of a break stays.
    if (st.Pl_TickStopped && frmViewer::isLoaded() && frmViewer::instance().Visible())
        frmViewer::instance().TimerViewer.setEnabled(true);
    st.Pl_TickStopped = false;
}

void Request::CheckTime() {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    if (Ply_Objs(7).PlayState() == media::kPlaying) {
        SetMainCaption(OnAirMainCaption(t.Sl_Title[14]));
        Ply_Forms(7).setCaption(t.Sl_Title[14]);
    } else if (!HeldForBreak(st)) {
        // A player held for a break has not been heard: the title stays
        // with the song before it.
        const int onAir = std::clamp(st.Ply_Now, 1, SlotTable::kSlots);
        SetMainCaption(OnAirMainCaption(t.Sl_Title[onAir]));
    }

    // The slots' play time first, so that the queue times never keep an
    // old value when the open requests cannot be read.
    st.Q_Len = QueuedLength(t, st.Ply_Now);
    st.Q_Ahead = st.Q_Len;
    if (!DataTcheck.Refresh()) Fail(QStringLiteral("the open requests cannot be read: ") + DataTcheck.lastError());
    std::vector<OpenRequest> requests;
    Recordset& rs = DataTcheck.Recordset();
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            requests.push_back({rs.value(song::Sel), rs.value(song::Length)});
    }
    AddRequestedLength(requests, &st.Q_Ahead);
}

void Request::TimerMar_Timer() {
    // A tick fired inside a tick returns at once.
    if (tickBusy_) return;
    tickBusy_ = true;
    const auto idle = qScopeGuard([this] { tickBusy_ = false; });
    Snv1State& st = state();
    blockPartyButton();
    // The nightly job (its steps handle their own failures); a failure of
    // the window itself ends this tick.
    if (!Skip("Request: nightly job", [this] { nightlyWindow(); })) return;
    // Automatic start, once: Run_Mode goes to 0 before the press, so "Run
    // Juke Box" does not take the program for remote use and no later tick
    // presses it again. A second copy never starts by itself: the first one
    // plays through the same sound output and writes the same daily log
    // (its operator can still press Run).
    if (st.Run_Mode == 2 && PrevInstance()) {
        st.Run_Mode = 0;
        Notice("Request: automatic start",
               QStringLiteral("another copy of the program runs on this machine; this copy does not start "
                              "the jukebox by itself"));
    }
    if (st.Run_Mode == 2) {
        Frame4.setVisible(true);
        Label2.setVisible(true);
        Refresh();
        st.Run_Mode = 0;
        // Nobody pressed Run: a CD drive that cannot be had is logged.
        const CdPanelUnattended unattended;
        RunJukebox();
        Frame4.setVisible(false);
        Label2.setVisible(false);
        Refresh();
    }
    songChange();
    Skip("Request: waiting web requests", [this] { unseenRequests(); });
}

void Request::unseenRequests() {
    // The intake runs only while its window is loaded with Enabled ticked.
    // The number processed last is the window's while it is loaded, else the
    // one it saved.
    const bool loaded = Mailfrm::isLoaded();
    const bool intakeOn = loaded && Mailfrm::instance().TimerMail.Enabled();
    const int processed = loaded ? state().Dir_LineSaved : ReadSnviisSavedLine();
    unseen_.look(intakeOn, QStringLiteral("c:\\ktrvsnv\\"), processed);
}

void Request::showBreak() {
    const bool stands = state().Brk_Pressed != kBreakOff;
    Command7.setCaption(stands ? QStringLiteral("Resume") : QStringLiteral("Break"));
    Command7.setBackColor(stands ? kYellow : kBreakReady);
}

void Request::Command7_Click() {
    Snv1State& st = state();
    // The jukebox has not run yet.
    if (!frmViewer::isLoaded() || !frmViewer::instance().Visible()) {
        MsgBox(QStringLiteral("Sorry, Not Yet"), vbOKOnly);
        return;
    }
    // A hold stands (this button's Break, the on-air window's Pause At End
    // or a scheduled break's): Resume lets it go, whatever is on air.
    if (st.Brk_Pressed != kBreakOff) {
        ResumeHold();
        return;
    }
    // The on-air window's Pause At End takes a hold by the same rule, and
    // refuses it with the same words.
    PressHoldAtEnd();
}

void Request::Command8_Click() {
    Snv1State& st = state();
    if (st.Req_Hold == 0) {
        st.Req_Hold = 1;
        Command8.setBackColor(kYellow);
    } else if (st.Req_Hold == 1) {
        st.Req_Hold = 0;
        Command8.setBackColor(vbButtonFace);
    }
}

}  // namespace snv
