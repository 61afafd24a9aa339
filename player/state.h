#pragma once
// Program-wide state of the main program, one struct with the names the
// program's procedures use. A single instance is reached through state();
// tests call resetState() to start from the start values.

#include <QHash>
#include <QString>
#include <array>
#include <vector>

#include "shared/break_order.h"

namespace snv {

// Sl_State: what a slot holds.
constexpr int kSlEmpty = 0;    // nothing
constexpr int kSlChosen = 1;   // an item chosen, not opened yet
constexpr int kSlCued = 2;     // opened and cued in its player
constexpr int kSlPlaying = 3;  // playing

// The player slot table: parallel arrays indexed by slot 1..15 (element 0 unused).
// Slots 1..6 are the set on air, 7..12 the next set, 13 a song waiting behind its
// chart intro, 14 the seventh player, 15 the CD.
struct SlotTable {
    static constexpr int kSlots = 15;
    std::array<QString, kSlots + 1> Sl_File;
    std::array<QString, kSlots + 1> Sl_Title;
    std::array<int, kSlots + 1> Sl_Done{};
    std::array<int, kSlots + 1> Sl_State{};  // kSlEmpty, kSlChosen, kSlCued, kSlPlaying
    std::array<long long, kSlots + 1> Sl_RecId{};
    std::array<int, kSlots + 1> Sl_Special{};
    std::array<int, kSlots + 1> Sl_Vol{};
    std::array<double, kSlots + 1> Sl_Start{};
    std::array<double, kSlots + 1> Sl_End{};  // -1 or 0: to the end of the file
    std::array<double, kSlots + 1> Sl_MixIn{};
    std::array<double, kSlots + 1> Sl_MixOut{};
    std::array<bool, kSlots + 1> Sl_FadeIn{};
    std::array<bool, kSlots + 1> Sl_FadeOut{};
    // Skipped (Skip_One): the item fades from the skip to its end, whatever
    // its own mix-out lead, and no longer rises through its intro.
    std::array<bool, kSlots + 1> Sl_Skipped{};
    std::array<double, kSlots + 1> Sl_Len{};  // play length as a date-time duration
    // The item was chosen for an open request of a listener or of the
    // jukebox page (the engine's request stage; a playlist's songs are none).
    std::array<bool, kSlots + 1> Sl_Req{};

    // Empties one slot to its start values.
    void clear(int slot);
    // Copies the item of slot `from` into slot `to`: its file, title, row,
    // volume, play range, mix points, fade flags, length and request mark. The slot's role
    // (Sl_Special) and its state (Sl_Done, Sl_State) are the caller's.
    void copyItem(int from, int to);
    // Copies everything of slot `slot` of `other` into the same slot here:
    // the item, its role and its state.
    void copySlotFrom(const SlotTable& other, int slot);
    void clearAll();
};

// CD_Mix: the CD in the mix.
constexpr int kCdMixOff = 0;         // no CD in the mix
constexpr int kCdMixReady = 1;       // a disc is read and its track rows exist; slot 15 may take a track
constexpr int kCdMixPlaying = 2;     // a CD track plays after player 6
constexpr int kCdMixPlayingOut = 3;  // that track passed its mix-out point and plays out; slot 15 is empty again

// Brk_Phase: the scheduled break.
constexpr int kBrkNone = 0;   // no break
constexpr int kBrkArmed = 1;  // a break order is armed
constexpr int kBrkOn = 2;     // in the break
constexpr int kBrkOver = 3;   // the break is over

// Brk_Pressed: the hold of the chain stands (the request page's button,
// Command7, shows "Resume" while it does, "Break" otherwise; the on-air
// window's Pause At End and Resume set and clear the same hold).
constexpr int kBreakOff = 0;  // no Break stands
// The operator's (the page's Break or the on-air window's Pause At End,
// pressed by hand before a scheduled break started).
constexpr int kBreakOperator = 1;
constexpr int kBreakScheduled = 2;  // a scheduled break pressed it at its start: the pause is the break's own

// Ply_Pause beyond the six players of a set: the chain holds after player 6,
// before the seventh item that waits to follow it (nothing after player 6
// starts, not the next set either, until Resume).
constexpr int kPauseSeventh = 7;

// Log_Mode: the daily log's hand-over.
constexpr int kLogIdle = 0;     // logging on, no line waiting
constexpr int kLogWaiting = 1;  // a composed line waits in Log_Line for the playout tick
constexpr int kLogOff = 2;      // logging off

// Qry_Mode: the selection engine's stage.
constexpr int kQryPromo = 0;        // timed promos
constexpr int kQryRequest = 1;      // requests
constexpr int kQryChart = 2;        // chart decision (passes at once to rotation)
constexpr int kQryRotation = 3;     // block search, chart list, least-played turn, normal rotation
constexpr int kQryRandom = 4;       // random pick
constexpr int kQryRandomMade = 5;   // random pick made
constexpr int kQrySeventh = 8;      // first query of slot 14 with the seventh player
constexpr int kQryCd = 10;          // CD stage (slot 15)
constexpr int kQryCdFallback = 11;  // CD fallback
// What the candidate filter leaves in Qry_Mode while it judges a row (it puts
// the stage back before it returns).
constexpr int kQryFilterRefused = 8;   // outside its time windows or over a play limit
constexpr int kQryFilterWrongDay = 9;  // not valid on the day

// The playlist editor's state (Pl_Mode).
constexpr int kPlOff = 0;       // no playlist is edited
constexpr int kPlChoosing = 1;  // the operator chooses an existing playlist
constexpr int kPlNew = 2;       // a new header was made, editing has not begun
constexpr int kPlEditing = 10;  // editing: every request numbers its song
// The mode of Clr_Sel (Pl_Pick).
constexpr int kPlPickClear = 0;  // clear every open request
constexpr int kPlPickTake = 1;   // take the first requested header
constexpr int kPlPickTaken = 2;  // a header was taken
// The column of the jukebox page's letter jumps (Srch_Fld).
constexpr int kSrchTitle = 1;
constexpr int kSrchArtist = 2;

struct Snv1State {
    Snv1State();

    SlotTable Sl_Table;
    int Ply_Ld = 0;
    int Ply_Now = 6;

    // Playout
    int Viewer_On = 0, Ld_Pend = 0, Ld_End = 0, Ld_Busy = 0, Skip_Quiet = 0, Tick10_Cnt = 0;
    int Ply7_Was = 0, Ply7_Busy = 0, Rec_Busy = 0;
    int Ply7_On = 0, Air_State = 0;
    // 1 from player 7 starting to play until its item's turn has ended: only
    // the first stop after a play empties slot 14, which later may hold the
    // next seventh item opened by the fill.
    int Ply7_Played = 0;
    // The next seventh item when a fill chose it while player 7 still had its
    // turn (slot 14 of this table; its Sl_State[14] kSlEmpty when none waits):
    // it takes slot 14, and is opened, once that turn has ended (Ply7_KickOut),
    // so the item on player 7 keeps its slot, its title and its completion.
    SlotTable Ply7_Next;
    // 1 while the item on air is too short for a background fill of the next
    // set; the request page writes its status files only while no fill is due.
    int Short_Sel = 0;
    // The disc identifier of the disc last read, and 1 while the CD poll asks
    // for the titles of a new disc (nothing may switch the playout tick on).
    long long CD_Id = 0;
    int CD_Entry = 0;
    // The players (1..7) the operator's Pause (File > Pause) paused, none
    // while it holds nothing: the seventh player's timer leaves the playout
    // tick off while one of them stays paused, the resume scan starts none of
    // them, and only File > Pause or the hold's Resume plays them again.
    // Held_Tick: the playout tick ran when they were paused (File > Pause
    // gives it back as it found it).
    std::array<bool, 8> Ply_Held{};
    bool Held_Tick = false;
    int Anti_Skip = 0;
    int Ply7_MixIni = 7;
    double Ply7_Mix = 7;
    bool Video_On = false, CD_Shown = false;
    bool Ply7_Mode = true, Mq_Show = true;
    int CD_Mix = kCdMixOff;  // kCdMix...
    QString CD_Key;  // disc key of the disc waiting to join the mix; "CD 0" (no disc) from the query catalogue at start
    int CD_Track = 0;  // track the CD player is told to seek
    int Cue_Wait = 0;
    // The display size the video of the player on air is being tried at (2, 0, 1, 6; 8 ends the search).
    int Vid_Size = 0;
    // Ticks the load cycle has waited at its end for a first item of the set
    // to be ready; at frmViewer::kOpenTicks the items still opening are replaced.
    int Open_Wait = 0;
    // The player (1..7) whose item could not be opened, reported by its error
    // event. 0 for none.
    int Ld_Failed = 0;
    // Players 1..6 whose item the load cycle opened but could not cue (it was
    // still opening when the cycle ended): each is cued once its item is
    // ready, and passed over when its turn comes while it is still opening.
    std::array<bool, 7> Cue_Late{};
    // The on-air window's counts: seconds to the mix point of the item on
    // air, and the talk or voice-over seconds shown.
    double Mix_Left = 0, Air_Count = 0;
    // The fader: the player it handles (1..7; the mix-out scan's loop index
    // too), and per player 1..6 the volume change of the current fade step
    // and the volume it leads to (hundredths of a dB), kept between ticks.
    int Ply_Scan = 0;
    std::array<double, 7> Fade_Step{}, Fade_Vol{};

    // Scheduled breaks. The Sm_ values are the break order last taken from
    // djsm.ini (SM_Check); Resume sets Sm_BrkDate, Sm_BrkEnd and Sm_BrkEndAt
    // to the moment it was pressed.
    bool Sm_Boot = false;     // reboot the computer at the break (the program ends itself)
    bool Sm_Restart = false;  // restart the program at the break (it ends itself)
    QString Sm_NewDb;         // first value of the "[Load NewDB]" pair; kept, not used
    double Sm_BrkStart = 0;   // break start, time of day
    double Sm_BrkEnd = 0;     // break end, time of day
    double Sm_BrkDate = 0;    // the order's date line: the day on or after which the break may end
    // The break's start and end as full date-times, placed by the order's
    // date line (BreakTimes, shared/break_order.h): the start and end tests
    // compare these with the clock, so a break over midnight or ending at
    // 23:59:59 ends at its end time.
    double Sm_BrkStartAt = 0, Sm_BrkEndAt = 0;
    bool Sm_BlkPty = false;  // block party during the break (copied into TwoFor_On at the start)
    int Sm_BlkSongs = 0;     // songs per block during the break (copied into Blk_Songs)
    bool Sm_CD = false;      // show (true) or close (false) the CD panel at the start
    bool Sm_Fade = false;    // fade out and skip the item on air at the start
    bool Sm_SelEnd = false;  // "[Selection End]"; kept, not used
    bool Sm_SetEnd = false;  // the chain still goes on to the next player during the break
    int Sm_Loaded = 0, Brk_Phase = kBrkNone, Tick_Cnt = 0, Ply_Pause = 0;  // Brk_Phase: kBrk...
    // Whether the request page's Break stands, and whose it is (kBreak...):
    // the one place that says so; the page's button only shows it. A
    // scheduled break's own (kBreakScheduled) is let go by its end (Resume
    // pressed); the operator's stands past a break's end until the
    // operator's Resume, and no restart or reboot break ends the program
    // under it.
    int Brk_Pressed = kBreakOff;
    // The break order last dropped because its end had come (logged once).
    QString Sm_Dropped;
    // When the order held was taken from djsm.ini (a full date-time).
    double Sm_TakenAt = 0;
    // The order held, as the file gave it (for the record of its drop).
    BreakOrder Sm_Held;
    // What is wrong with the held-break file, as last logged ("" once it
    // reads or is gone), so that it is said once.
    QString Sm_HeldUnread;

    // Log
    int Log_Mode = kLogOff;  // kLog...
    QString Log_Path;
    QString Log_Line;
    // 1 from player 6's hand-over (to the seventh player or a CD track) that
    // composed its "Complete at:" line until player 6 has stopped: the fader
    // then does not compose that item's line a second time.
    int Log_Six = 0;

    // Main window placement (twips) and state
    double Win_Left = 210, Win_Top = 525, Win_Width = 11565, Win_Height = 7950;
    int Win_State = 2;
    // The address the built-in browser opens next (auto_nav).
    QString Web_Url;

    // Block party and selection settings
    bool TwoFor_On = false, TwoFor_Tue = false;
    int Blk_Songs = 2, Blk_Chars = 5;
    int Snip_Max = 1;
    int LP_Every = 15;

    // Selection engine
    int Snip_Cnt = 0, Req_Skip = 0, Blk_Cnt = 0, Blk_Done = 0, LP_Alt = 0, LP_Cnt = 0;
    bool Wt_Reset = false;
    int Sel_Retry = 0, MFilter_On = 0, Chart_Sched = 0;
    std::array<QString, 5> Blk_Titles, Blk_Prev;
    QString Blk_Artist;
    int TwoX_On = 0, Chart_Every = 0, Chart_Cnt = 0;
    QString Sel_File;
    // Stage machine (Qry_Mode: kQry...) and row scan
    int Qry_Mode = kQryPromo, Sel_Found = 0, Qry_Start = 0, Qry_Pos = 0, Qry_Cnt = 0, Qry_Empty = 0;
    int Hot_Srch = 0, Blk_Full = 0, Blk_State = 0, Blk_Idx = 0, CD_Pos = 0;
    // Candidate filter: file type of the set, CD and timed-promo marks, chart mark
    QString Last_Ext;
    int CD_Qry = 0, TP_Now = 0, Hot_Dbl = 0;
    // Chart lead-in of the committed song
    QString Lead_Chart;
    int Lead_Pos = 0, Lead_Fld = 0;

    // Scheduling
    std::array<QString, 101> Act_Cat;  // 1..100
    // The number of active categories in Act_Cat after an evaluation.
    int Cat_Cnt = 0;
    double Ovr_Delay = 0, Ovr_Until = 0;
    int Ovr_On = 0;
    double Q_Len = 0, Q_Ahead = 0, Q_End = 0, Sched_Time = 0;

    // Requests and jukebox page
    int Req_Cnt = 0, Req_Pend = 0, Req_Hold = 0, Pl_Mode = 0, Pl_Rand = 0, Pl_Found = 0;
    // The words of the listener's request the intake took in last for each
    // song, by its RecID (kept for this run): a request whose song cannot be
    // played is said with them.
    QHash<long long, QString> Req_Asked;
    // Requests whose song could not be played, oldest first (the last
    // kUnplayedKept): the words they are said with and when (a date-time).
    struct UnplayedRequest {
        QString title;
        double at = 0;
    };
    std::vector<UnplayedRequest> Req_Unplayed;
    static constexpr std::size_t kUnplayedKept = 10;
    // Entering playlist mode switched the playout tick off: ending it switches
    // the tick back on. Kept here, so that a reload of the jukebox page in
    // between (an import) neither forgets it nor leaves the players stopped.
    bool Pl_TickStopped = false;
    int List_Busy = 0, Pg_Hit = 0;
    int Daily_Job = 1, First_Run = 1;
    int Pg_Idle = 10;
    // The jukebox page's list positions (0-based rows of its list): first
    // shown row, cursor, last row, slot being filled, and the row of each
    // slot 1..14; the column of the letter jumps (kSrchTitle, kSrchArtist)
    // and the text picked in the search box.
    long long Pg_Start = 0, Pg_Cur = 0, Pg_Total = 0;
    int Pg_Slot = 0;
    std::array<long long, 15> Pg_Rec{};
    int Srch_Fld = 1;
    QString Srch_Text;
    // The player for which the status files were written last (7: the
    // seventh item, which plays while Ply_Now stays 6).
    int Stat_Player = 0;
    // The title of the seventh item that started since the status files were
    // written last (empty when none): the seventh player sets it as the item
    // starts, and the next write takes it into the history, also when the
    // item found no write of its own while it played.
    QString Stat_Seventh;
    // The playlist editor: next order number, mode of Clr_Sel (kPlPick...),
    // header RecID and name of the playlist edited, answer to the
    // add-or-modify question (vbYes new, vbNo edit, vbCancel).
    long long Pl_Seq = 1;
    int Pl_Pick = 0;
    long long Pl_Id = 0;
    QString Pl_Name;
    int Pl_Ask = 0;
    // The name of the automatic chart playlist the nightly job builds.
    QString Pl_AutoName;
    QString Mq_Path;
    int Mq_Page = 1;
    std::array<QString, 12> Hist_Lines;  // 1..11

    // Request intake
    bool Dir_On = false, Dir_AutoLoad = false;
    int Dir_Line = 0, Dir_LineSaved = 0;
    int Dir_Tick = 10;
    std::array<QString, 6> Dir_Recent;  // 1..5
    double Dir_LastTime = 0;
    QString Dir_Name;
    // Minutes between checks, minutes left before the next one, and the
    // request file of the intake window.
    int Dir_Interval = 0, Dir_MinLeft = 0;
    QString Dir_File;

    // Library editor
    int Max_PreDay = 1, Max_PreWk = 2, Max_PreMo = 4;
    int Clone_On = 0, Auto_Mode = 0, NetF_Flag = 0;
    // The clone master by its RecID (-1: none chosen yet); it survives the
    // editor's Close and every sort, search and bulk pass.
    long long Clone_RecID = -1;
    // The next chart position of the chart frame's buttons.
    int Cht_Pos = 1;
    // The last internet shortcut checked: its address, and "Good" or the
    // refused ending.
    QString Url_Text, File_Chk;
    // The record display's position of the current row (-1: none).
    long long Rec_Pos = -1;
    // The path handed to and returned by the drive mapping (DJMain::Net_File).
    QString Net_Path;
    QString Auto_File;

    // Settings row and database
    QString DB_Path;
    QString DB_Copy;
    int Run_Mode = 1;
};

// The program's state.
Snv1State& state();
// Gives every value its start value (the dated ones from the current clock).
void resetState();

// The log file of the day of a date-time value, in the program's Windows form:
// "C:\ktrvsnv\djl" & month & day & ".log", each number with its leading blank
// (5 July: "C:\ktrvsnv\djl 7 5.log").
QString LogFileName(double date);

}  // namespace snv
