#include "player/playout/form1.h"

#include <QPointer>

#include "platform/dialogs.h"
#include "platform/logging.h"
#include "platform/prev_instance.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/playout/cd_disc.h"
#include "player/playout/cd_playout_link.h"
#include "player/playout/cd_tracks.h"
#include "player/selection/selection_host.h"
#include "player/state.h"

namespace snv {

namespace {

constexpr Color kLightBlue = 0xFF8080;
constexpr int kAliasInUse = CdErr::DuplicateAlias;
constexpr int kCdSlot = 15;

// Thrown when the window was unloaded while one of its boxes was open: the
// handler that showed the box must not go on with a window that is gone.
struct PanelClosed {};

// Throws PanelClosed when the window went while a box was open.
void stillOpen(const QPointer<Form1>& self) {
    if (!self || !self->Loaded()) throw PanelClosed{};
}

QString number(long long n) { return QString::number(n); }

int& unattendedOpens() {
    static int n = 0;
    return n;
}

constexpr const char* kCdInUse =
    "The CD is in use, Please unload the program causing the problem and re-start the Sonvare";

}  // namespace

CdPanelUnattended::CdPanelUnattended() { ++unattendedOpens(); }
CdPanelUnattended::~CdPanelUnattended() { --unattendedOpens(); }
bool CdPanelUnattended::active() { return unattendedOpens() > 0; }

template <class F>
void Form1::guarded(F body) {
    try {
        body();
    } catch (const PanelClosed&) {
    }
}

Form1::Form1() : device_(CreateCdDevice()) {
    setCaption(QStringLiteral("Sonvare CD Player"));
    Move(0, 0, 7320, 6840);

    Frame1.Move(120, 60, 6960, 1860);
    Frame1.setCaption(QStringLiteral("Sonvare"));
    timeWindow.Move(120, 300, 2400, 375);
    timeWindow.setLocked(true);
    Picture1.Move(2760, 240, 495, 495);
    Picture2.Move(2760, 240, 495, 495);
    Picture3.Move(2760, 240, 495, 495);
    Picture1.setBackColor(RGB(255, 128, 128));
    Picture2.setBackColor(RGB(128, 255, 128));
    Picture3.setBackColor(RGB(128, 128, 255));
    Label1.Move(3480, 300, 3360, 255);
    totalplay.Move(120, 780, 6720, 255);
    tracktime.Move(120, 1080, 3240, 255);
    Label2.Move(120, 1440, 6720, 255);
    Label2.setCaption(QStringLiteral("The Sonvare Music System Is In The Mix"));

    struct Transport {
        CommandButton& button;
        const char* caption;
        const char* tip;
    };
    const Transport transport[] = {
        {btrack, "|<<", "Rewind 1 Track"},
        {rew, "<<", "Rewind"},
        {play, ">", "Play"},
        {pause, "||", "Pause"},
        {stopbtn, "x", "Stop"},
        {ff, ">>", "Fast Forward"},
        {ftrack, ">>|", "Skip"},
        {eject, "EJ", "Eject"},
    };
    double left = 120;
    for (const Transport& t : transport) {
        t.button.Move(left, 2040, 780, 375);
        t.button.setCaption(QString::fromLatin1(t.caption));
        t.button.setToolTipText(QString::fromLatin1(t.tip));
        t.button.setEnabled(false);
        left += 870;
    }

    CmdHide.Move(120, 2520, 1095, 375);
    CmdHide.setCaption(QStringLiteral("Hide"));
    CmdHide.setToolTipText(QStringLiteral("Use this to keep your CD In The Mix"));
    cmdClose.Move(1320, 2520, 1095, 375);
    cmdClose.setCaption(QStringLiteral("Close"));
    cmdClose.setToolTipText(QStringLiteral("This Will Close The CD Player and remove from the mix"));
    CmdInfo.Move(2520, 2520, 1095, 375);
    CmdInfo.setCaption(QStringLiteral("Info"));
    Label3.Move(3720, 2460, 3360, 1095);
    Label3.setCaption(QStringLiteral(
        "Load a CD and it's in the mix. Press the \"Hide\" button to keep in the mix or, Press \"Close\" to Remove "
        "from the Mix. Use the Program Manager to Schedule."));

    Data1.setVisible(false);
    DBGrid1.Move(120, 3660, 6960, 2640);
    DBGrid1.setCaption(QStringLiteral("Active CD Catalog"));
    DBGrid1.setColumns({{QStringLiteral("Trk"), QStringLiteral("Drive")},
                        {QStringLiteral("Title"), QStringLiteral("Title")},
                        {QStringLiteral("Artist"), QStringLiteral("Artist")},
                        {QStringLiteral("Active"), QStringLiteral("AliasDrive"), true},
                        {QStringLiteral("MixIn"), QStringLiteral("Size")},
                        {QStringLiteral("MixOut"), QStringLiteral("Mix Out")}});

    play.Click = [this] { play_Click(); };
    pause.Click = [this] { pause_Click(); };
    stopbtn.Click = [this] { stopbtn_Click(); };
    eject.Click = [this] { eject_Click(); };
    ff.Click = [this] { ff_Click(); };
    rew.Click = [this] { rew_Click(); };
    ftrack.Click = [this] { ftrack_Click(); };
    btrack.Click = [this] { btrack_Click(); };
    CmdHide.Click = [this] { CmdHide_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
    CmdInfo.Click = [this] { CmdInfo_Click(); };
    DBGrid1.ButtonClick = [this](int ColIndex) { DBGrid1_ButtonClick(ColIndex); };

    Timer1.setInterval(1000);
    Timer1.setHandler([this] { Timer1_Timer(); });
}

Form1::~Form1() = default;

// ---- Opening and closing

bool Form1::LoadAndShow() {
    Form1& w = instance();
    if (!w.Loaded()) return false;
    w.Show();
    return true;
}

bool Form1::TrackWaiting() {
    const Snv1State& st = state();
    return isLoaded() && st.CD_Mix == kCdMixReady && st.Sl_Table.Sl_State[kCdSlot] != kSlEmpty;
}

void Form1::Form_Load() {
    // The selection engine seeks the disc to the track it chose for slot 15.
    selection::selectionHost().setSeekTrack([] {
        if (isLoaded()) instance().Seek_Trk();
    });
    Snv1State& st = state();
    const CdPlayoutHooks viewer = cdPlayoutHooks();
    Data1.setDatabaseName(st.DB_Path);
    Data1.setRecordSource(QStringLiteral("Recordings1"));
    DBGrid1.setVisible(false);
    Label3.setVisible(false);
    Picture1.setVisible(false);
    Picture3.setVisible(false);
    Trk_Skip = 0;
    Mix_Stop = 0;
    st.CD_Mix = kCdMixOff;
    st.CD_Shown = true;
    emptyCdSlot();
    viewer.setNextSetCaption(QStringLiteral("Next Set"));
    viewer.setCdButt(kLightGreen, QStringLiteral("Hide CD"));
    Timer1.setEnabled(false);
    Ff_Step = 5;
    Disc_In = false;

    // The drive cannot be had (no drive, busy, in use by another program or
    // by another copy of this one): one box says why (the drive's own reason,
    // or that it is in use), only the log when nobody is at the program, and
    // the panel stays closed. The program goes on.
    QPointer<Form1> self(this);
    try {
        const bool opened = !PrevInstance() && Send_Mci(QStringLiteral("open cdaudio alias cd wait shareable"), false);
        if (!opened) {
            const bool inUse = PrevInstance() || Mci_Err == CdErr::DuplicateAlias || Mci_Err == CdErr::DeviceOpen;
            const QString why = inUse ? QString::fromLatin1(kCdInUse) : device_->mciGetErrorString(Mci_Err);
            Notice(QStringLiteral("CD panel: the drive cannot be opened: ") + why);
            if (!CdPanelUnattended::active()) {
                MsgBox(why, vbOKOnly);
                stillOpen(self);
            }
            openFailed_ = true;
            Unload();
            return;
        }
        Send_Mci(QStringLiteral("set cd time format tmsf wait"), !CdPanelUnattended::active());
    } catch (const PanelClosed&) {
        return;
    }
    Timer1.setEnabled(true);
}

void Form1::Form_Unload(int& Cancel) {
    Snv1State& st = state();
    Send_Mci(QStringLiteral("close all"), false);
    st.CD_Mix = kCdMixOff;
    emptyCdSlot();
    Hide_Cd();
    st.CD_Shown = false;
}

void Form1::cmdClose_Click() {
    Send_Mci(QStringLiteral("close all"), false);
    state().CD_Mix = kCdMixOff;
    emptyCdSlot();
    Unload();
}

void Form1::CmdHide_Click() {
    Hide();
    Hide_Cd();
}

void Form1::CmdInfo_Click() {
    Picture1.setVisible(false);
    Picture2.setVisible(false);
    Picture3.setVisible(false);
    Label3.setVisible(!Label3.Visible());
}

// Gives the playout window back its CD panel button and, once the CD has
// left the mix, the seventh player it had before the panel opened. The
// seventh player is only ever switched on here: when it is on already it
// stays on. A panel that never opened leaves it alone.
void Form1::Hide_Cd() {
    const CdPlayoutHooks viewer = cdPlayoutHooks();
    if (!viewer.viewerVisible()) return;
    const Snv1State& st = state();
    viewer.setNextSetCaption(QStringLiteral("Next Set"));
    if (viewer.cdButtBackColor() == kLightGreen) viewer.setCdButt(kLightBlue, QStringLiteral("View CD"));
    if (!openFailed_ && st.Ply7_Was == 1 && st.CD_Mix == kCdMixOff && st.Ply7_On == 0) viewer.Cmd7th_Click();
}

void Form1::emptyCdSlot() {
    SlotTable& table = state().Sl_Table;
    table.Sl_Done[kCdSlot] = 1;
    table.Sl_State[kCdSlot] = kSlEmpty;
}

// ---- The device

bool Form1::Send_Mci(const QString& command, bool showErrors) {
    QString none;
    Mci_Err = device_->mciSendString(command, none);
    if (showErrors && Mci_Err != 0 && Mci_Err != kAliasInUse) {
        Err_Text = device_->mciGetErrorString(Mci_Err);
        const int code = Mci_Err;
        QPointer<Form1> self(this);
        MsgBox(Err_Text, vbOKOnly);
        stillOpen(self);
        return code == 0;
    }
    return Mci_Err == 0;
}

void Form1::askDrive(const QString& command) { device_->mciSendString(command, Mci_Reply); }

void Form1::playOrSeek(long long target) {
    Mci_Cmd = (Cd_Playing ? QStringLiteral("play cd from ") : QStringLiteral("seek cd to ")) + number(target);
    Send_Mci(Mci_Cmd, true);
}

void Form1::setTransportEnabled(bool on) {
    for (CommandButton* b : {&play, &pause, &ff, &rew, &ftrack, &btrack, &stopbtn}) b->setEnabled(on);
}

// ---- Transport

void Form1::playCd() {
    Send_Mci(QStringLiteral("play cd"), true);
    Cd_Playing = true;
}

void Form1::play_Click() {
    guarded([this] { playCd(); });
}

void Form1::CDAutplay() {
    guarded([this] { playCd(); });
}

void Form1::PlayInMix() {
    guarded([this] {
        Show();
        Refresh();
        playCd();
        state().CD_Mix = kCdMixPlaying;
    });
}

void Form1::pause_Click() {
    guarded([this] {
        Send_Mci(QStringLiteral("pause cd"), true);
        Cd_Playing = false;
        Cd_Update();
    });
}

void Form1::stopbtn_Click() {
    guarded([this] {
        Send_Mci(QStringLiteral("stop cd wait"), true);
        Mci_Cmd = QStringLiteral("seek cd to ") + number(Cur_Trk);
        Send_Mci(Mci_Cmd, true);
        Cd_Playing = false;
        state().CD_Mix = kCdMixReady;
        emptyCdSlot();
        cdPlayoutHooks().setNextSetCaption(QStringLiteral("CD Was Stopped"));
        Cd_Update();
    });
}

void Form1::eject_Click() {
    guarded([this] {
        Send_Mci(QStringLiteral("set cd door open"), true);
        DBGrid1.setVisible(false);
        Cd_Update();
    });
}

// Moves Ff_Step seconds forward (+1) or back (-1) on the disc, counted in
// milliseconds; a target the drive refuses is dropped without a word.
void Form1::stepPosition(int direction) {
    Send_Mci(QStringLiteral("set cd time format milliseconds"), true);
    QString position;
    device_->mciSendString(QStringLiteral("status cd position wait"), position);
    if (const auto ms = parseCdCount(position)) {
        const long long target = *ms + direction * static_cast<long long>(Ff_Step) * 1000;
        Mci_Cmd = (Cd_Playing ? QStringLiteral("play cd from ") : QStringLiteral("seek cd to ")) + number(target);
        QString none;
        device_->mciSendString(Mci_Cmd, none);
    }
    Send_Mci(QStringLiteral("set cd time format tmsf"), true);
    Cd_Update();
}

void Form1::ff_Click() {
    guarded([this] { stepPosition(1); });
}

void Form1::rew_Click() {
    guarded([this] { stepPosition(-1); });
}

void Form1::nextTrack() {
    Trk_Skip = 0;
    if (Cur_Trk < Num_Trks) {
        playOrSeek(Cur_Trk + 1);
    } else {
        Send_Mci(QStringLiteral("seek cd to 1"), true);
    }
    Cd_Update();
}

void Form1::ftrack_Click() {
    guarded([this] { nextTrack(); });
}

void Form1::btrack_Click() {
    guarded([this] {
        int target = Cur_Trk;
        if (Pos_Min == 0 && Pos_Sec == 0) target = Cur_Trk > 1 ? Cur_Trk - 1 : Num_Trks;
        playOrSeek(target);
        Cd_Update();
    });
}

// ---- The CD in the mix

void Form1::Seek_Trk() {
    guarded([this] {
        Trk_Skip = 0;
        const int track = state().CD_Track;
        if (track >= 1 && track <= Num_Trks) {
            playOrSeek(track);
        } else {
            Send_Mci(QStringLiteral("seek cd to 1"), true);
        }
        Cd_Update();
    });
}

void Form1::DBGrid1_ButtonClick(int ColIndex) {
    if (ColIndex != 3) return;
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow() || !rs.Edit()) return;
    if (!rs.setValue(song::AliasDrive, Value(cdToggledActive(rs.value(song::AliasDrive)))) || !rs.Update())
        rs.CancelUpdate();
    DBGrid1.Refresh();
}

// The CD track that played in the mix has ended and the drive has run on
// into the next track: stop, and wait at the start of the finished track.
void Form1::mixStop() {
    Mix_Stop = 1;
    state().CD_Mix = kCdMixReady;
    Send_Mci(QStringLiteral("stop cd wait"), true);
    Mci_Cmd = QStringLiteral("seek cd to ") + number(Cur_Trk);
    Send_Mci(Mci_Cmd, true);
    Cd_Playing = false;
}

// Follows a CD track in the mix to its mix-out point, where the programme
// goes on and the CD slot is free again, and back to a waiting disc once
// the drive no longer plays.
void Form1::mixWatch() {
    Snv1State& st = state();
    const CdPlayoutHooks viewer = cdPlayoutHooks();
    cmdClose.setVisible(st.CD_Mix != kCdMixPlaying);
    if (Mix_Stop == 1 || st.CD_Mix == kCdMixPlaying) {
        Mix_Stop = 0;
        viewer.setMainCaption(Caption());
        const auto length = Cur_Trk >= 1 && Cur_Trk <= Num_Trks ? parseCdMsf(Trk_Len[Cur_Trk]) : std::nullopt;
        const Value mixOut = Data1.Recordset().value(song::MixOut);
        if (length && !mixOut.isNull() && cdTimeLeft(*length, Pos_Min, Pos_Sec) <= mixOut.toDouble()) {
            st.CD_Mix = kCdMixPlayingOut;
            emptyCdSlot();
            viewer.setNextSetCaption(viewer.nextSetCaption() + QStringLiteral(" Complete"));
            Hide();
            if (viewer.viewerVisible()) viewer.setCdButt(kLightBlue, QStringLiteral("View CD"));
        }
    }
    if (!Cd_Playing && st.CD_Mix == kCdMixPlayingOut) st.CD_Mix = kCdMixReady;
}

// ---- The poll

void Form1::Timer1_Timer() {
    guarded([this] {
        if (Trk_Skip == 1) nextTrack();
        Cd_Update();
    });
}

void Form1::Cd_Update() {
    // One poll at a time: the prompts for a new disc and the device's error
    // boxes are modal, and timers and the selection engine's seek can come
    // in while they are open.
    if (updating_) return;
    updating_ = true;
    struct Done {
        QPointer<Form1> self;
        ~Done() {
            if (self) self->updating_ = false;
        }
    } done{this};

    askDrive(QStringLiteral("status cd media present"));
    const auto present = parseCdFlag(Mci_Reply);
    if (!present) return;  // no readable answer: try again at the next poll
    if (!*present) {
        eject.setEnabled(false);
        if (Disc_In) {
            setTransportEnabled(false);
            Disc_In = false;
            Cd_Playing = false;
            totalplay.setCaption(QString());
            tracktime.setCaption(QString());
            timeWindow.setText(QString());
        }
        return;
    }
    if (!Disc_In && !readNewDisc()) return;
    followDrive();
}

// Reads a disc that has just come in: its table of contents, identifier and
// key, and its rows in the library (entering them when the disc is new).
// False while the disc cannot be read further (one track, unreadable replies,
// no database).
bool Form1::readNewDisc() {
    Snv1State& st = state();
    DBGrid1.setVisible(false);
    askDrive(QStringLiteral("status cd number of tracks wait"));
    const auto tracks = parseCdCount(Mci_Reply);
    if (!tracks) return false;
    Num_Trks = static_cast<int>(std::min<long long>(*tracks, 99));
    eject.setEnabled(true);
    if (Num_Trks <= 1) return false;

    askDrive(QStringLiteral("status cd length wait"));
    const auto total = parseCdMsf(Mci_Reply);
    if (!total) return false;
    totalplay.setCaption(QStringLiteral("Tracks: ") + number(Num_Trks) + QStringLiteral("  Total time: ") + Mci_Reply);
    Trk_Len.assign(static_cast<std::size_t>(Num_Trks) + 1, QString());
    for (int t = 1; t <= Num_Trks; ++t) {
        Mci_Cmd = QStringLiteral("status cd length track ") + number(t);
        askDrive(Mci_Cmd);
        Trk_Len[static_cast<std::size_t>(t)] = Mci_Reply;
    }
    const auto first = parseCdMsf(Trk_Len[1]);
    if (!first) return false;
    st.CD_Id = cdDiscId(*total, Num_Trks, *first);
    Label1.setCaption(QStringLiteral("ID = ") + Str(st.CD_Id));
    st.CD_Key = cdDiscKey(st.CD_Id);

    // From here on the grid lists every CD track row of the library.
    Data1.setDatabaseName(st.DB_Path);
    Data1.setRecordSource(QStringLiteral("CDNow"));
    if (!Data1.Refresh()) return false;
    const Recordset& rs = Data1.Recordset();
    Row_Pos = 0;
    const bool anyCdRows = rs.RecordCount() > 0;
    const long long known = findDiscRow(rs, st.CD_Key);
    if (anyCdRows) st.CD_Mix = kCdMixReady;
    if (known >= 0) {
        Row_Pos = known;
        moveToRow(Row_Pos);
    } else {
        enterNewDisc();
    }

    DBGrid1.Refresh();
    DBGrid1.setVisible(true);
    setTransportEnabled(true);
    Disc_In = true;
    Send_Mci(QStringLiteral("seek cd to 1"), true);
    return true;
}

// Asks the operator for the disc's title and each track's title and artist
// and adds one song-table row per track. The playout tick is off while the
// track prompts are open. A row the database refuses is left out; the disc
// counts as read all the same, so the operator is not asked again.
void Form1::enterNewDisc() {
    Snv1State& st = state();
    const CdPlayoutHooks viewer = cdPlayoutHooks();
    const QString defaultName = cdDiscKey(st.CD_Id);
    bool tickStopped = false;
    st.CD_Entry = 1;
    struct Restore {
        Snv1State& st;
        bool& tickStopped;
        ~Restore() {
            st.CD_Entry = 0;
            const CdPlayoutHooks viewer = cdPlayoutHooks();
            if (tickStopped && viewer.viewerVisible()) viewer.setTickEnabled(true);
        }
    } restore{st, tickStopped};

    QString discTitle = askInput(QStringLiteral("Enter Title For This CD"), QStringLiteral("Enter Title"), QString());
    if (discTitle.isEmpty()) discTitle = defaultName;
    int skip = 0;
    if (viewer.viewerVisible()) {
        viewer.setTickEnabled(false);
        tickStopped = true;
    }
    QString artist = defaultName;
    for (int t = 1; t <= Num_Trks; ++t) {
        const QString plain = QStringLiteral("Track") + number(t);
        QString title = plain;
        if (skip != vbYes)
            title = askInput(QStringLiteral("Enter Title For Track#") + Str(t), QStringLiteral("Enter Title"), plain);
        if (title.isEmpty()) {
            title = plain;
            skip = askSkip();
        }
        if (skip != vbYes) {
            artist = askInput(QStringLiteral("Enter Artist For Track#") + Str(t), QStringLiteral("Enter Artist"),
                              artist);
            if (artist.isEmpty()) {
                artist = defaultName;
                skip = askSkip();
            }
        }
        CdTrackEntry entry;
        entry.track = t;
        entry.title = title;
        entry.artist = artist;
        entry.discTitle = discTitle;
        entry.discKey = st.CD_Key;
        entry.length = parseCdMsf(Trk_Len[static_cast<std::size_t>(t)]).value_or(CdMsf{});
        addCdTrackRow(Data1.Recordset(), entry);
    }

    // The new rows join the list; the data control goes to track 1's row.
    Cur_Trk = 1;
    Data1.Refresh();
    const long long row = findTrackRow(Data1.Recordset(), st.CD_Key, 1);
    Row_Pos = row >= 0 ? row : 0;
    moveToRow(Row_Pos);
}

QString Form1::askInput(const QString& prompt, const QString& title, const QString& defaultText) {
    QPointer<Form1> self(this);
    const QString answer = InputBox(prompt, title, defaultText);
    stillOpen(self);
    return answer;
}

int Form1::askSkip() {
    QPointer<Form1> self(this);
    const int answer = MsgBox(QStringLiteral("Do You Want To Skip entering The rest of the info?"), vbYesNo,
                              QStringLiteral("Skip Entry?"));
    stillOpen(self);
    return answer;
}

void Form1::moveToRow(long long position) {
    Recordset& rs = Data1.Recordset();
    if (position >= 0 && position < rs.RecordCount() && rs.AbsolutePosition() != position)
        rs.setAbsolutePosition(position);
}

// Follows the drive: a new track selects its row and shows its titles; the
// position, the pictures, the mix watch and the time display follow every
// second.
void Form1::followDrive() {
    const CdPlayoutHooks viewer = cdPlayoutHooks();
    askDrive(QStringLiteral("status cd position"));
    const auto pos = parseCdTmsf(Mci_Reply);
    if (!pos) return;
    if (pos->track != Cur_Trk) {
        const int mix = state().CD_Mix;
        if (mix == kCdMixPlaying || mix == kCdMixPlayingOut) mixStop();
        if (viewer.viewerVisible()) viewer.setTickEnabled(false);
        Cur_Trk = pos->track;
        showTrackRow();
        if (viewer.viewerVisible()) viewer.setTickEnabled(true);
    }
    Cur_Trk = pos->track;
    Pos_Min = pos->minutes;
    if (!Label3.Visible() && pos->seconds != Pos_Sec) {
        const int picture = cdPictureFor(pos->seconds);
        Picture1.setVisible(picture == 1);
        Picture2.setVisible(picture == 2);
        Picture3.setVisible(picture == 3);
    }
    Pos_Sec = pos->seconds;
    mixWatch();
    timeWindow.setText(cdTimeDisplay(Cur_Trk, Pos_Min, Pos_Sec));
    if (Cur_Trk >= 1 && Cur_Trk <= Num_Trks)
        tracktime.setCaption(QStringLiteral("Track time: ") + Trk_Len[static_cast<std::size_t>(Cur_Trk)]);
    askDrive(QStringLiteral("status cd mode"));
    Cd_Playing = Mci_Reply.left(7) == QLatin1String("playing");
}

// Puts the data control on the current track's row (it stays on the row it
// was on when the library has none) and shows the track's titles; a track
// that is switched off is passed over at the next poll.
void Form1::showTrackRow() {
    Snv1State& st = state();
    DBGrid1.setVisible(false);
    Data1.Refresh();
    st.CD_Key = cdDiscKey(st.CD_Id);
    Trk_Skip = 0;
    const long long row = findTrackRow(Data1.Recordset(), st.CD_Key, Cur_Trk);
    if (row >= 0) Row_Pos = row;
    moveToRow(Row_Pos);
    DBGrid1.setVisible(true);
    const Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return;
    const Value disc = rs.value(song::Field1);
    const QString discTitle = disc.isNull() ? QStringLiteral("??") : disc.toText();
    if (cdTrackOff(rs.value(song::AliasDrive))) Trk_Skip = 1;
    setCaption(rs.value(song::Title).toText() + QStringLiteral(" - ") + rs.value(song::Artist).toText() +
               QStringLiteral(" - Sonvare"));
    Frame1.setCaption(discTitle);
}

}  // namespace snv
