/*
 * Sends files and makes station folders one request at a time over a single transfer control, and
 * shows each stage on the window. Snd_Stat and submit put requests in the queue, startNext hands
 * the front one to the control, and the control's states come back to Inet1_StateChanged, which
 * takes the ended request off, runs its completion and starts the next. While running_ is set, the
 * front entry of the queue is the one the control works on. Failed folders are remembered for each
 * account, so that a later send makes the folder first.
 */
#include "station/manager/transfer_engine.h"

#include <QRegularExpression>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "station/state.h"

namespace snv::station {

namespace {

constexpr Color kBlack = 0;
constexpr Color kBlue = RGB(0, 0, 255), kMagenta = RGB(255, 0, 255), kDarkRed = RGB(192, 0, 0);

struct Lamp {
    int lamp;
    Color colour;
};

// The lamp each state lights (state 0 lights none).
Lamp lampOf(int state) {
    // Indexed by the state number, so the order of the entries matters: state 5 gives lamp 1 in
    // magenta, state 11 lamp 3 in dark red.
    static const Lamp table[] = {{-1, kBlack},  {0, kBlue},    {0, kMagenta}, {0, kGreen}, {1, kBlue},
                                 {1, kMagenta}, {1, kGreen},   {2, kBlue},    {2, kGreen}, {2, kMagenta},
                                 {3, kBlue},    {3, kDarkRed}, {3, kGreen}};
    // A state outside 0 to 12 would read past the table; it gets lamp -1, which the state handler
    // skips.
    return state >= 0 && state <= 12 ? table[state] : Lamp{-1, kBlack};
}

}  // namespace

QString SlowReplyText(const TransferReply& reply) {
    struct Kind {
        const char* verb;
        const char* words;
    };
    static const Kind kinds[] = {{"RNFR", "a rename"},
                                 {"RNTO", "a rename"},
                                 {"DELE", "a delete"},
                                 {"STOR", "an upload"},
                                 {"APPE", "an append"},
                                 {"RETR", "a download"},
                                 {"REST", "a download"},
                                 {"NLST", "a list"},
                                 {"LIST", "a list"},
                                 {"SIZE", "a question for a file's size"},
                                 {"MDTM", "a question for a file's time"},
                                 {"MKD", "a new folder"},
                                 {"CWD", "a change of folder"},
                                 {"PWD", "a question for its folder"},
                                 {"USER", "the login"},
                                 {"PASS", "the login"},
                                 {"AUTH", "the login"},
                                 {"PBSZ", "the login"},
                                 {"PROT", "the login"},
                                 {"PASV", "the opening of a data connection"},
                                 {"EPSV", "the opening of a data connection"},
                                 {"TYPE", "a transfer's setting"},
                                 {"QUIT", "the end of a session"}};
    // Stands for a command that the table does not hold; a match below replaces the whole phrase.
    QString words = QStringLiteral("the command ") + reply.command;
    for (const Kind& k : kinds)
        if (reply.command == QLatin1String(k.verb)) words = QLatin1String(k.words);
    // Rounds to the nearest second: 5400 ms gives 5 and 5500 ms gives 6.
    return QStringLiteral("The web host took ") + QString::number((reply.ms + 500) / 1000) +
           QStringLiteral(" s to answer ") + words;
}

// Cuts " after 2031 ms" and the like out of the reason. noteAccount compares these texts, and a
// waiting time that differs at each try would make the same failure look new and be logged again.
QString AccountFailureText(const TransferOutcome& o) {
    static const QRegularExpression waited(QStringLiteral(" after \\d+ ms"));
    return QStringLiteral("ErrorCode: ") + NumText(static_cast<long long>(o.code)) + QStringLiteral(" : ") +
           QString(o.text).remove(waited);
}

TransferAccount StationAccount(const SnvstState& st, int account) {
    if (account == SnvstState::kAccountB) return {st.Ftp_HostB, st.Ftp_UserB, st.Ftp_PassB};
    return {st.Ftp_HostA, st.Ftp_UserA, st.Ftp_PassA};
}

TransferEngine::TransferEngine(TransferView view) : view_(std::move(view)) {}

// The handler holds a bare pointer to this engine, so it is taken off before the members go; a
// state reported while the control is torn down then finds no handler.
TransferEngine::~TransferEngine() {
    if (inet1_) inet1_->StateChanged = nullptr;
}

TransferControl& TransferEngine::Inet1() {
    if (!inet1_) {
        inet1_ = CreateTransferControl();
        inet1_->StateChanged = [this](int s) { Inet1_StateChanged(s); };
    }
    return *inet1_;
}

// The second test covers the gap after the control has stopped executing while its last state is
// still undelivered. It counts only while running_ is set, since otherwise no request waits for
// that state.
bool TransferEngine::busy() {
    TransferControl& c = Inet1();
    return c.StillExecuting() || (running_ && EventQueue::pendingFrom(&c) > 0);
}

// Removes the running request without calling its completion. With a folder request, its send and
// an unrelated file in the queue, the first two go and the file stays for the next startNext.
void TransferEngine::dropRunning() {
    if (running_ && !queue_.empty()) {
        queue_.pop_front();
        // A send that waited for the dropped folder request goes with it.
        while (!queue_.empty() && queue_.front().afterFolder) queue_.pop_front();
    }
    running_ = false;
}

bool TransferEngine::folderDue(int account) const { return folderDue_[account == SnvstState::kAccountB ? 1 : 0]; }

// Does not empty the queue: requests that waited behind the dropped one stay, and the sender's
// next push goes behind them. The control is cancelled before the entry is dropped, so the queue
// never loses a request that the control still works on.
void TransferEngine::begin(const QString& caption) {
    view_.sendLabel(caption);
    Screen::SetBusy(true);
    Inet1().Cancel();
    // An ended request whose last state had not arrived yet never completes now.
    dropRunning();
    for (int i = 0; i <= 3; ++i) view_.lamp(i, kBlack);
}

void TransferEngine::finish(const QString& caption) {
    Screen::SetBusy(false);
    view_.sendLabel(caption);
}

void TransferEngine::startNext() {
    if (running_ || queue_.empty()) return;
    try {
        // running_ is set only after Execute has returned. If it throws, the request leaves the
        // queue, so that the next start does not meet it again, and the error goes on to whoever
        // called; the completion is not run.
        Inet1().Execute(queue_.front().request);
    } catch (...) {
        queue_.pop_front();
        throw;
    }
    running_ = true;
    highestState_ = 0;
}

void TransferEngine::push(Request r) {
    queue_.push_back(std::move(r));
    startNext();
}

// Account 0 keeps such a request out of the failure notes and the folder marks, which belong to
// Snd_Stat's requests.
void TransferEngine::submit(const TransferRequest& request, TransferDone done) {
    push({request, std::move(done), false, 0, false});
}

void TransferEngine::cancel() {
    Inet1().Cancel();
    dropRunning();
    // Requests queued behind the cancelled one would otherwise stand still, because no final state
    // comes to start them.
    Skip("transfer: next request", [this] { startNext(); });
}

TransferEngine::Started TransferEngine::Snd_Stat(TransferDone done, bool afterRunning) {
    SnvstState& st = state();
    // 1. Busy: nothing this time, or (asked for) the file waits for the running request.
    if (busy()) {
        // A folder request is not queued behind a running one: Mk_Dir stays above 0, and a later
        // call made while the control is free takes it up.
        if (!afterRunning || st.Mk_Dir > 0 || st.Stn_Id.trimmed().isEmpty()) return Started::Nothing;
        const int account = st.Ftp_Acct == SnvstState::kAccountB ? SnvstState::kAccountB : 1;
        // A file queued alone would go out before its folder is made; the folder and its send are
        // queued as a pair only further down, when the control is free.
        if (folderDue(account)) return Started::Nothing;
        const QString local = st.Host_Path + st.Snd_File;
        const QString remote = st.Rmt_Dir + st.Rmt_Name;
        // Queued without startNext, since the control is busy; the end of the running request
        // starts it. Paths and account are copied now, so later changes to Snd_File or Rmt_Name by
        // other senders do not touch this request.
        queue_.push_back({{StationAccount(st, account),
                           TransferVerb::Send,
                           MapPath(local),
                           remote,
                           QStringLiteral("send ") + local + QLatin1Char(' ') + remote,
                           {}},
                          std::move(done),
                          false,
                          account,
                          false});
        return Started::File;
    }
    try {
        // 3.
        begin(QStringLiteral("Sending Data Now"));
        // Without a station id the folder would be the server's root.
        if (st.Stn_Id.trimmed().isEmpty()) {
            view_.serverLabel(
                QStringLiteral("No station id (station\\stid.txt could not be read) - nothing was sent."));
            Screen::SetBusy(false);
            view_.sendLabel(QStringLiteral("Standby For Send"));
            if (view_.cannotSend) view_.cannotSend();
            return Started::Nothing;
        }
        Started started = Started::File;
        const auto folderOn = [&st](int account) -> TransferRequest {
            return {StationAccount(st, account),
                    TransferVerb::MakeDir,
                    {},
                    st.Stn_Id,
                    QStringLiteral("mkdir ") + st.Stn_Id,
                    {}};
        };
        // 4. A station folder is still to be made: that instead of the file.
        if (st.Mk_Dir > 0) {
            // The web run adds 1 to Web_Step before it plans a step. Set back to 29, it goes
            // through its steps again from the start, so the file that gave way to the folder gets
            // its turn later.
            st.Web_Step = 29;
            const int account = st.Mk_Dir == 1 ? 1 : SnvstState::kAccountB;
            push({folderOn(account), std::move(done), true, account, false});
            // Counts down through the accounts: 2 makes the folder on B and leaves 1, then 1 makes
            // it on A and leaves 0. Changed after push, so a request that could not be started
            // leaves Mk_Dir as it was.
            st.Mk_Dir = account == 1 ? 0 : 1;
            st.Rmt_Dir = st.Stn_Id + QLatin1Char('/');
            started = Started::Folder;
        } else {
            // 5.
            const int account = st.Ftp_Acct == SnvstState::kAccountB ? SnvstState::kAccountB : 1;
            const QString local = st.Host_Path + st.Snd_File;
            const QString remote = st.Rmt_Dir + st.Rmt_Name;
            TransferRequest file{StationAccount(st, account),
                                 TransferVerb::Send,
                                 MapPath(local),
                                 remote,
                                 QStringLiteral("send ") + local + QLatin1Char(' ') + remote,
                                 {}};
            // This account's folder failed before: it is made first, then the file goes.
            const bool folderFirst = folderDue(account);
            // The folder request carries no completion of its own, so the sender hears once,
            // through the send. The two pushes must follow each other directly: the state handler
            // and dropRunning look for the waiting send right behind its folder request.
            if (folderFirst) push({folderOn(account), {}, true, account, false});
            push({std::move(file), std::move(done), false, account, folderFirst});
        }
        // 6.
        finish(QStringLiteral("last send at: ") + CDateText(Now()));
        return started;
    } catch (const std::exception& e) {
        failed(e, "Snd_Stat");
    }
    return Started::Nothing;
}

// Errors other than TransferError get number 0 and so only the general label. The two special
// cases come last because their words replace or add to that label, after the cancel.
void TransferEngine::failed(const std::exception& e, const char* where) {
    // The error handler: nothing is retried here.
    const int number = dynamic_cast<const TransferError*>(&e) ? static_cast<const TransferError&>(e).number() : 0;
    Notice(where, QString::fromUtf8(e.what()));
    view_.sendLabel(QStringLiteral("There is a connection Problem"));
    Skip("transfer: cancel", [&] {
        if (Inet1().StillExecuting()) cancel();
    });
    if (number == TransferError::kStillExecuting) view_.sendLabel(QStringLiteral("Still Executing, transfer aborted"));
    if (number == TransferError::kHostUnreachable) {
        view_.serverLabel(QStringLiteral("Internet connection could not be established. File Transfer aborted."));
        if (view_.cannotSend) view_.cannotSend();
    }
    Screen::SetBusy(false);
}

void TransferEngine::noteAccount(int account, const QString& remotePath, const TransferOutcome& o) {
    const QChar letter = QLatin1Char(account == SnvstState::kAccountB ? 'B' : 'A');
    // A failure belongs to the account and the remote folder it happened in:
    // a folder the host refuses stays said while sends to another folder go.
    const QString folder = remotePath.left(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString key = QString(letter) + QLatin1Char(':') + folder;
    if (o.ok) {
        failures_.remove(key);
        return;
    }
    const QString reason = StationAccount(state(), account).host + QStringLiteral(": ") + AccountFailureText(o);
    // The same reason again stays silent; a different one replaces it and is logged. Success
    // removes the entry, so a failure that returns later is logged anew.
    if (failures_.value(key) == reason) return;
    failures_.insert(key, reason);
    Notice("Snd_Stat", QStringLiteral("account ") + letter + QStringLiteral(" fails") +
                           (folder.isEmpty() ? QString() : QStringLiteral(" in ") + folder) + QStringLiteral(": ") +
                           reason);
}

void TransferEngine::Inet1_StateChanged(int State) {
    SnvstState& st = state();
    // 1, 2.
    st.Inet_State = State;
    const Lamp lamp = lampOf(State);
    if (lamp.lamp >= 0) view_.lamp(lamp.lamp, lamp.colour);
    view_.stateLabel(Str(State));
    // Keeps how far the request came. The final states are left out by the upper bound, since an
    // error would otherwise look like progress in the test for an unreachable server below.
    if (State > highestState_ && State <= inet_state::Disconnected) highestState_ = State;
    // 3 to 5.
    TransferControl& c = Inet1();
    const auto errorText = [&c] {
        return QStringLiteral("ErrorCode: ") + NumText(static_cast<long long>(c.ResponseCode())) +
               QStringLiteral(" : ") + c.ResponseInfo();
    };
    // The label work runs inside Skip, so that trouble with the response does not keep the request
    // from being ended further down.
    const bool handled = Skip("Inet1_StateChanged", [&] {
        if (State == inet_state::Error) view_.serverLabel(errorText());
        if (State == inet_state::Completed) {
            QString chunk = c.GetChunk(1024);
            // The name is the completed request's own (senders queued
            // meanwhile have set Rmt_Name for their files).
            const QString remote = running_ && !queue_.empty() ? queue_.front().request.remotePath : QString();
            // "FM53749/left.htm" gives "left.htm"; without a slash the index is -1, and mid(0)
            // keeps the whole path.
            const QString name = remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1);
            view_.serverLabel((c.ResponseCode() == 0 ? name + QStringLiteral(" Transfer Complete!") : errorText()) +
                              CDateText(Now()));
            QString buffer;
            while (!chunk.isEmpty()) {
                buffer += chunk;
                chunk = c.GetChunk(1024);
            }
        }
    });
    if (!handled && c.StillExecuting()) c.Cancel();
    if (State != inet_state::Error && State != inet_state::Completed) return;
    // A final state that no request of ours reported (none runs): nothing ends.
    if (!running_ || queue_.empty()) return;

    // The host's slowest reply, the control's own for this request (the completion may start the next).
    const TransferReply slowest = c.SlowestReply();
    // The end of the running request: its completion.
    Request ended = std::move(queue_.front());
    // Taken off and running_ cleared before any completion runs. A completion may send again, and
    // it must find the engine free; otherwise begin would drop an entry that has already ended, or
    // the new request would wait behind it.
    queue_.pop_front();
    running_ = false;
    TransferOutcome o;
    // Both are needed: a Completed state with a reply code other than 0 is a failure.
    o.ok = State == inet_state::Completed && c.ResponseCode() == 0;
    o.code = c.ResponseCode();
    o.text = c.ResponseInfo();
    // No connection or no login.
    o.unreachable = !o.ok && (highestState_ < inet_state::RequestSent || o.code == 530);
    o.madeDir = ended.folder;
    o.account = ended.account;
    // The account's folder: made, or made before the account's next send.
    if (ended.folder) folderDue_[ended.account == SnvstState::kAccountB ? 1 : 0] = !o.ok;
    if (ended.account != 0) noteAccount(ended.account, ended.request.remotePath, o);
    // Read before any completion runs, while the queue is still as the folder request left it.
    const bool sendWaits = !queue_.empty() && queue_.front().afterFolder;
    if (ended.folder && sendWaits) {
        // Made before a send: the send goes now; or it fails with the folder.
        if (!o.ok) {
            Request send = std::move(queue_.front());
            queue_.pop_front();
            // The waiting send asked for a file, so its sender gets the folder's error as the
            // failure of that send. When the folder was made, nothing is done here: the send is
            // now at the front and startNext below starts it.
            o.madeDir = false;
            if (send.done) send.done(o);
        }
    } else {
        if (ended.done) ended.done(o);
        if (ended.folder && view_.folderEnded) view_.folderEnded(o);
    }
    if (slowest.ms > kSlowReplyMs) {
        // Said after the completion, whose own words would hide it.
        const QString said = SlowReplyText(slowest);
        if (view_.statusLabel) view_.statusLabel(said);
        Notice("Inet1_StateChanged", said + QStringLiteral(" (") + ended.request.account.host + QStringLiteral(", ") +
                                         ended.request.remotePath + QStringLiteral(")"));
    }
    // Does nothing when a completion has already started a request, because running_ is set again
    // by then.
    Skip("Inet1_StateChanged: next request", [this] { startNext(); });
}

}  // namespace snv::station
