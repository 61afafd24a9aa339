#pragma once
// Program-wide state of the station manager, one struct with the names its
// procedures use. The start procedure (station/manager/main.h) gives the
// values of its table their start values; the main window's load handler
// sets its own. A single instance is reached through station::state(); tests
// call station::resetState() to start from the start values.

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "shared/break_order.h"
#include "station/broadcast/station_fields.h"
#include "station/manager/station_info.h"

namespace snv::station {

// What the broadcaster's stream shows, beside Enc_On (on the air), Enc_Name
// (the preset) and Enc_Ref of SnvstState. The broadcaster
// (station/broadcast/enc_rep.h) alone writes them, at every change of its
// stream, and then calls streamChanged(); the station manager's window and
// its engines read them here and never the broadcaster's window.
struct StreamShown {
    // The 3rd Party mode is on the air: an outside program streams and nobody here counts its listeners.
    bool outside = false;
    QString listeners = QStringLiteral("0");  // the count; "Remote" in the 3rd Party mode
    // The two listen links: "None" until the stream is first seen on the air;
    // the host name and machine address in the 3rd Party mode.
    QString localLink = QStringLiteral("None");
    QString internetLink = QStringLiteral("None");
    QString outsideLink;  // the 3rd Party listen link (the broadcaster's Text6)
    // A stream that went off the air by itself waits for its next try.
    bool retrying = false;
    // A start is under way: its encoder waits for its first output.
    bool starting = false;
};

struct SnvstState {
    // Set by the start procedure, in this order.
    double Auto_Bc = 0;                  // 1: automatic broadcast start pending
    double Enc_Speed = 0;                // broadcast preset
    QString Enc_Name;                    // broadcast preset label
    double Wiz_On = 0;                   // setup wizard running
    bool Close_Req = false;              // close asked while on the air or publishing; the main tick closes later
    bool Sy_Loaded = false;              // media sync settings loaded
    bool Sy_Busy = false;                // media sync field check running
    int Chk_Bad = 0;                     // text check result
    double Enc_Retry = 0;                // broadcaster restart countdown
    int Hist_Cnt = 0;                    // lines in the broadcaster history
    double Login_State = 0;              // 0: first login of the web cycle not yet done
    double Req_Mode = 0;                 // request cycle mode
    int Ftp_Acct = 1;                    // account of the next send
    static constexpr int kAccountB = 2;  // any other value: account A
    double Req_Lines = 0;                // line count of the request file
    static constexpr double kReqLinesMax = 5000;
    int16_t Req_Seen = 0;   // Req_Lines when "wait" was last written; 0 after "clear"
    bool Full_Upd = false;  // a full web update is due
    double Web_On = 0;      // 1: web communication switched on
    double Web_Step = 0;    // web update sequence step
    double Stn_Upd = 0;     // station record refresh requested
    double Pl_Step = 0;     // player files and station record
    static constexpr double kPlIdle = 0, kPlDue = 1;
    double Mk_Dir = 2;       // station folders still to create on the web servers
    double Inet_State = 0;   // last state of the transfer control
    double Xfer_Delay = 60;  // seconds before the next web update step
    double Web_Pause = 0;    // 1 once the pause after a web update step was taken
    // The two FTP accounts, from the station folder's account file.
    QString Ftp_HostA, Ftp_UserA, Ftp_PassA;
    QString Ftp_HostB, Ftp_UserB, Ftp_PassB;
    QString Stn_Id;  // the station id; "" when stid.txt could not be read

    // Set by the main window's load handler.
    double Songs_Left = 1;  // songs until the next status page update
    double Web_Tick = 1;    // main ticks until the next web cycle
    double Sch_Tick = 0;    // main ticks since the last schedule scan
    static constexpr double kWebTicks = 30, kScanTicks = 40;
    // The first scan after a start comes on this tick (about 3 s), not the 40th.
    static constexpr double kFirstScanTick = 3;
    double Brk_State = 0;  // 1 while break end actions are pending
    static constexpr double kBrkPending = 1;
    double Sys_Boot = 0, Pgm_Rst = 0, Boot_Warn = 0;  // break end actions: reboot, restart, warn first
    double Brk_Date = 0;                              // break end date
    double Brk_End = 0;                               // break end time
    // The schedule whose end actions are pending (its ID and name), and the
    // order its firing wrote: snv1's records of that order (and its held
    // break) say whether the break ran.
    double Brk_ActId = 0;
    QString Brk_ActName;
    BreakOrder Brk_ActOrder;
    // The moment the end actions first found snv1 still running for a
    // restart (0 when they have not): they wait a while for it to end.
    double Rst_Wait = 0;
    // The break last ordered: no other is ordered while its order waits
    // untaken. Its schedule's name, ID and end (a date and time, 0 for none).
    QString Brk_Name;
    double Brk_Id = 0;
    double Brk_Until = 0;
    double Brk_From = 0;  // its start (a date and time, 0 for none)
    // That order in the file: the last moment it was seen waiting there (0
    // once it is gone), and the moment snv1 took it, as its record says
    // (else the moment it was first seen gone); 0 once the scan has judged
    // the take (dropped by snv1 or taken after its break's end: it did not
    // run).
    double Brk_Seen = 0, Brk_Taken = 0;
    // That order as written, and the moment it was written (at a start of
    // the station manager: the moment it was found waiting), so that snv1's
    // record of its take (djtaken.ini) is known for this order's: the same
    // order, taken at or after that moment.
    BreakOrder Brk_Order;
    double Brk_Wrote = 0;
    // What that record said once the order was gone: kTakeHeld, kTakeDropped
    // (it came after its break's end), kTakeLetGo (held, then let go before
    // it started), kTakeRan (the break ran, its restart or reboot let go),
    // or kTakeUnknown (no record of it, as from an older snv1: judged by
    // Brk_Taken).
    static constexpr int kTakeUnknown = -1, kTakeHeld = 0, kTakeDropped = 1, kTakeLetGo = 2, kTakeRan = 3;
    int Brk_Take = kTakeUnknown;
    // That record when it says the break ran with its restart or reboot let
    // go (kTakeRan).
    BreakTake Brk_RanTake;
    // The record of a restart or reboot let go said last, so that it is
    // said once, whichever check finds it first.
    BreakTake Brk_LetGoSaid;
    // The breaks ordered that snv1 took and held, the newest last (at most
    // kBreakTakesKept): a later record of a drop of one (snv1 let it go
    // before it started) means it did not run; one of its restart or reboot
    // let go means it ran without them.
    struct HeldBreak {
        double id = 0;
        QString name;
        BreakOrder order;
        double wrote = 0;  // when its order was written
        double until = 0;  // its end
    };
    std::vector<HeldBreak> Brk_Held;
    // djtaken.ini as last looked at for them (its time and size), so that a
    // change is looked into at once.
    QString Brk_TakesSeen;
    // What the scan has logged of each schedule (by ID), so that it is said
    // once: why it will not run (with the record as it was), and what it
    // waits for.
    std::map<double, QString> Sch_Fault, Sch_Wait;
    // Schedules (by ID) whose last break did not run, and why, for the
    // editor's status line: "order not taken", "skipped", "let go unplayed".
    std::map<double, QString> Sch_Missed;
    // The order-write failure last logged ("" once a write succeeds).
    QString Sch_WriteFail;
    QString Host_Path;  // install folder of the main program, "c:\ktrvsnv\"

    // The broadcaster.
    double Enc_On = 0;  // 1 while broadcasting
    QString Enc_Ref;    // the player playlist's reference line of the running stream
    StreamShown Stream;
    // The station fields in use (station/broadcast/station_fields.h): read
    // at the station manager's start and the broadcaster's load, set by the
    // broadcaster's saves.
    StationFields Stn_Fields;
    // Codes of Enc_Speed (the preset pressed last).
    static constexpr double kSpeed28 = 1, kSpeed56 = 2, kSpeedIsdn = 3, kSpeed3rdParty = 4, kSpeedCustom = 5;

    // The send parameters of the transfer engine.
    QString Snd_File;  // file to send, relative to Host_Path
    QString Rmt_Dir;   // remote folder prefix, ending in "/"
    QString Rmt_Name;  // remote file name of the last send

    // The station information page's texts as last read or written (station\wbinfo.txt).
    StationInfo Stn_Info;
};

SnvstState& state();
// Back to the start values.
void resetState();

// Runs every StreamWatch: Enc_On, Enc_Name or Stream changed.
void streamChanged();

// Runs `changed` at each streamChanged() for as long as it lives (a window
// showing the stream holds one).
class StreamWatch {
public:
    explicit StreamWatch(std::function<void()> changed);
    ~StreamWatch();
    StreamWatch(const StreamWatch&) = delete;
    StreamWatch& operator=(const StreamWatch&) = delete;

private:
    friend void streamChanged();
    std::function<void()> changed_;
};

}  // namespace snv::station
