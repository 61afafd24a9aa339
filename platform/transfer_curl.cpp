#include "platform/transfer_curl.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "platform/event_queue.h"
#include "platform/file_replace.h"

namespace snv {

namespace {

// How often, at most, the control's thread looks at a running request (its
// states, its overall limit) between curl's own wake-ups.
constexpr int kPollMs = 10;
// How long the thread sleeps with nothing to do: any work wakes it at once.
constexpr int kIdleMs = 60000;
// How long the control's end lets the sessions close politely (a QUIT
// answered) before it shuts their sockets.
constexpr auto kCloseGrace = std::chrono::milliseconds(1000);
// The cleanup of a failed send gives up sooner.
constexpr long kCleanupTimeoutMs = 5000;
// The reply a probe reports when the server gave neither size nor time but
// refused nothing (its SIZE and MDTM not implemented).
constexpr long kNoSizeReply = 502;

void curlOnce() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

long seconds(long ms) { return ms <= 0 ? 0 : (ms + 999) / 1000; }

// The longest idle time (whole seconds) after which a connection is used
// again. curl counts a reply limit from the connection's last reply; a
// request with nothing to send before its first check (a rename or delete
// in the folder the connection is already in) would time out on a
// connection idle longer than the limit without sending anything. curl
// drops a connection idle for more than this many whole seconds, so at least
// half the limit is left for the first reply.
long maxIdleSeconds(long responseTimeoutMs) { return std::max(0L, seconds(responseTimeoutMs) / 2 - 1); }

// The folder part of a remote path with its final "/" ("" for a bare name) and the name.
QString folderOf(const QString& remotePath) { return remotePath.left(remotePath.lastIndexOf(QLatin1Char('/')) + 1); }
QString nameOf(const QString& remotePath) { return remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1); }

bool sends(TransferVerb v) { return v == TransferVerb::Send || v == TransferVerb::SendIfAbsent; }
// The verbs that upload the local file (an append goes straight to its name, without a temporary).
bool uploadsFile(TransferVerb v) { return sends(v) || v == TransferVerb::Append; }
// The verbs that write what they fetch into a local file.
bool fetches(TransferVerb v) { return v == TransferVerb::Get || v == TransferVerb::List; }

// The name an uploaded temporary is moved to to find out whether the server
// renames at all, before the live file may go.
QString sideName(const QString& name) { return QLatin1Char('.') + name + QStringLiteral(".new"); }

// The sessions of a request: a send's probe first (SendIfAbsent), the
// request's own, then where a send's rename over its live name was refused
// the rename to the side name, the replace or the store; and the removal of
// a send's temporary, which nothing reports.
enum class Phase { Probe, Main, Rename, Replace, Store, Cleanup };

bool uploads(Phase phase) { return phase == Phase::Main || phase == Phase::Store; }

// Whether a session that ended in curlCode leaves its connection in step with
// the server: every reply it asked for read, nothing more on its way. A reply
// that came too late is the case that matters: curl stops waiting for the
// reply of a command it sends after the transfer (a rename, a delete) but
// keeps the connection, and the reply arrives on it later, where the next
// request would read it as its own (and curl, reading it before that request
// sent anything, reads it through the buffer of the session that ended). A
// refusal the server answered in full, or a download stopped on purpose,
// leaves the connection in step.
bool leavesConnectionInStep(int curlCode, bool stoppedOnPurpose) {
    switch (curlCode) {
    case CURLE_OK:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND: return true;
    case CURLE_WRITE_ERROR: return stoppedOnPurpose;
    default: return false;
    }
}

}  // namespace

// Everything of curl, run by the control's own thread. The user-interface
// thread reaches it only through start, cancel and the shared values below
// (under mutex_); the sessions and the request's progress are the thread's
// alone.
class CurlTransfer::Worker {
public:
    Worker(CurlTransfer* owner, TransferSettings settings);
    // Ends the thread: the sessions are given up (their sockets shut after kCloseGrace).
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The user-interface thread's side.
    bool running() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return running_;
    }
    // Takes a request (state 1 queued).
    void start(const TransferRequest& request);
    // Gives up the running request, if one runs; the serial of the last request taken (0: none).
    long long cancel();
    long code() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return code_;
    }
    QString info() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return info_;
    }
    TransferReply slowest() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return slowest_;
    }

private:
    struct Job;
    struct Command {
        bool cancel = false;
        long long serial = 0;
        TransferRequest request;
    };

    // The control's thread.
    void run();
    void begin(const Command& c);
    // The running request given up: nothing more of it is reported; its
    // session goes, with the connection it leaves.
    void abandon();
    bool abandoned(long long serial) const { return serial > 0 && serial <= abandonedUpTo_; }
    void startJob(Phase phase);
    // After each step of curl: the running request's states and limit, and the sessions that ended.
    void look();
    void finishJob(Job* job, int curlCode);
    void post(long long serial, int state);
    void advanceTo(int state);
    void endRequest(bool ok, long code, const QString& info);
    void startCleanup() { startJob(Phase::Cleanup); }
    // The running request's overall limit, for a get that has fetched (or was announced) so many bytes.
    long long limitMs(long long fetched) const;
    static QString limitText(long long limitMs);
    // How long after a session left its connection out of step no cached connection is used.
    long long settleMs() const;
    // Ends the running request when it passed its limit or a get its cap.
    void overLimit();
    // Shuts every socket curl has open (any thread); curl opens none after.
    void shutSockets();

    // curl's callbacks, on the control's thread.
    static int progress(void* job, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* job);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int closeSocket(void* self, curl_socket_t socket);

    CurlTransfer* const owner_;
    const TransferSettings settings_;
    CURLM* multi_ = nullptr;

    // Shared with the user-interface thread.
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Command> commands_;
    bool closing_ = false;   // the thread is to end
    bool finished_ = false;  // it has let go of curl
    bool running_ = false;   // StillExecuting
    long long serial_ = 0;   // of the request Execute took last
    long code_ = 0;
    QString info_;
    TransferReply slowest_;
    // Read by the progress callback.
    std::atomic<long long> abandonedUpTo_{0};
    std::atomic<bool> ending_{false};
    // The sockets curl has open, so that the control's end can shut them.
    std::mutex socketsMutex_;
    std::set<curl_socket_t> sockets_;
    bool socketsShut_ = false;

    // The control's thread only.
    std::unique_ptr<Job> job_;      // the phase of the running request
    std::unique_ptr<Job> cleanup_;  // removes a failed send's temporary; not reported
    TransferRequest request_;
    long long requestSerial_ = 0;
    bool active_ = false;       // the request is not yet ended or given up
    QString localTemp_;         // a get's local temporary
    bool atSide_ = false;       // a send's temporary was moved to its side name
    bool restRefused_ = false;  // the server refused to restart a download at an offset: gets read the start away
    bool stored_ = false;       // a send was stored under its live name: its cleanup removes the side file too
    long long sentBytes_ = 0;   // the bytes of the uploads the running send started
    QElapsedTimer clock_;       // since the running request started
    QElapsedTimer outOfStep_;   // since a session last left its connection out of step (invalid: never)
    int state_ = 0;             // highest state reported for the running request
    TransferReply slowestNow_;  // the running request's slowest reply so far

    std::thread thread_;  // last: it starts once everything above is made
};

struct CurlTransfer::Worker::Job {
    Worker* worker = nullptr;
    long long serial = 0;  // of the request; 0 for a cleanup, which only the control's end gives up
    Phase phase = Phase::Main;
    CURL* easy = nullptr;
    curl_slist* commands = nullptr;
    curl_slist* preCommands = nullptr;
    std::FILE* file = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QByteArray url, user, password, caFile;
    // A download's bytes: those before skip are read away (a server that
    // did not restart at the offset), at most cap are written; capped once
    // more came (the download then stops).
    long long skip = 0, cap = -1, written = 0;
    bool capped = false;
    long refusal = 0;  // the server's last refusing reply (400 to 599), 0 none
    // The command whose reply is awaited: its verb and when it went.
    QByteArray verb;
    std::chrono::steady_clock::time_point sent;
    bool awaiting = false;

    // Each of the server's replies: the last refusal is kept (a QUIT's reply
    // after it, where the connection is not used again, must not hide it).
    static size_t reply(char* data, size_t size, size_t count, void* self) {
        const size_t n = size * count;
        if (n >= 4 && data[3] == ' ' && (data[0] == '4' || data[0] == '5') && std::isdigit(data[1]) &&
            std::isdigit(data[2]))
            static_cast<Job*>(self)->refusal = (data[0] - '0') * 100 + (data[1] - '0') * 10 + (data[2] - '0');
        return n;
    }

    ~Job() {
        if (easy) curl_easy_cleanup(easy);
        if (commands) curl_slist_free_all(commands);
        if (preCommands) curl_slist_free_all(preCommands);
        if (file) std::fclose(file);
    }
    void addCommand(const QString& c) { commands = curl_slist_append(commands, c.toUtf8().constData()); }

    static size_t write(char* data, size_t size, size_t count, void* self) {
        Job* j = static_cast<Job*>(self);
        long long n = static_cast<long long>(size * count);
        const long long skipped = std::min(j->skip, n);
        j->skip -= skipped;
        data += skipped;
        n -= skipped;
        const long long room = j->cap < 0 ? n : std::max(0LL, j->cap - j->written);
        const long long keep = std::min(n, room);
        if (keep > 0 && (!j->file || std::fwrite(data, 1, static_cast<size_t>(keep), j->file) != size_t(keep)))
            return 0;
        j->written += keep;
        if (keep < n) {
            j->capped = true;
            return 0;  // the rest is not wanted: the download stops here
        }
        return size * count;
    }
};

// curl calls it about once a second while it waits for a reply, also inside
// the commands it sends after a transfer: a session given up ends there.
int CurlTransfer::Worker::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const Job* j = static_cast<const Job*>(self);
    return j->worker->ending_ || j->worker->abandoned(j->serial) ? 1 : 0;
}

// Times each reply from its command (see the header); keeps the verb alone.
int CurlTransfer::Worker::debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    Job* j = static_cast<Job*>(self);
    switch (type) {
    case CURLINFO_HEADER_OUT: {
        size_t n = 0;
        while (n < size && n < 8 && std::isalpha(static_cast<unsigned char>(data[n]))) ++n;
        j->verb = QByteArray(data, static_cast<qsizetype>(n)).toUpper();
        j->sent = std::chrono::steady_clock::now();
        j->awaiting = true;
        break;
    }
    case CURLINFO_HEADER_IN:
        if (j->awaiting && size >= 3 && std::isdigit(static_cast<unsigned char>(data[0])) &&
            std::isdigit(static_cast<unsigned char>(data[1])) && std::isdigit(static_cast<unsigned char>(data[2]))) {
            j->awaiting = false;
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - j->sent)
                                     .count();
            TransferReply& slowest = j->worker->slowestNow_;
            if (j->serial > 0 && (slowest.command.isEmpty() || ms > slowest.ms))
                slowest = {QString::fromLatin1(j->verb), ms};
        }
        break;
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT: j->awaiting = false; break;
    default: break;
    }
    return 0;
}

curl_socket_t CurlTransfer::Worker::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    Worker* w = static_cast<Worker*>(self);
    const std::lock_guard<std::mutex> lock(w->socketsMutex_);
    if (w->socketsShut_) return CURL_SOCKET_BAD;
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD) w->sockets_.insert(s);
    return s;
}

int CurlTransfer::Worker::closeSocket(void* self, curl_socket_t socket) {
    Worker* w = static_cast<Worker*>(self);
    // Closed under the lock: no number the system hands out again meanwhile is shut.
    const std::lock_guard<std::mutex> lock(w->socketsMutex_);
    w->sockets_.erase(socket);
    return ::close(socket);
}

void CurlTransfer::Worker::shutSockets() {
    const std::lock_guard<std::mutex> lock(socketsMutex_);
    socketsShut_ = true;
    for (curl_socket_t s : sockets_) ::shutdown(s, SHUT_RDWR);
}

CurlTransfer::Worker::Worker(CurlTransfer* owner, TransferSettings settings)
    : owner_(owner), settings_(std::move(settings)) {
    curlOnce();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
}

CurlTransfer::Worker::~Worker() {
    ending_ = true;
    {
        // The thread lets go of curl only after it has seen this (it takes the lock first).
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        curl_multi_wakeup(multi_);
    }
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished = done_.wait_for(lock, kCloseGrace, [this] { return finished_; });
    }
    // A server still to answer (a QUIT, a reply curl waits for) is not waited for.
    if (!finished) shutSockets();
    thread_.join();
}

void CurlTransfer::Worker::start(const TransferRequest& request) {
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    ++serial_;
    code_ = 0;
    info_.clear();
    slowest_ = {};
    post(serial_, inet_state::Resolving);
    commands_.push_back({false, serial_, request});
    curl_multi_wakeup(multi_);
}

long long CurlTransfer::Worker::cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return serial_;
    running_ = false;
    abandonedUpTo_ = serial_;
    commands_.push_back({true, serial_, {}});
    curl_multi_wakeup(multi_);
    return serial_;
}

void CurlTransfer::Worker::run() {
    for (;;) {
        std::deque<Command> taken;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (closing_) break;
            taken.swap(commands_);
        }
        for (const Command& c : taken) {
            if (!c.cancel) begin(c);
            else if (active_ && c.serial == requestSerial_) abandon();
        }
        if (job_ || cleanup_) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            look();
        }
        curl_multi_poll(multi_, nullptr, 0, job_ || cleanup_ ? kPollMs : kIdleMs, nullptr);
    }
    // The end: the sessions under way go (their connections closed, no cleanup started).
    if (active_ && fetches(request_.verb)) QFile::remove(localTemp_);
    for (std::unique_ptr<Job>* j : {&job_, &cleanup_}) {
        if (*j) curl_multi_remove_handle(multi_, (*j)->easy);
        j->reset();
    }
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

void CurlTransfer::Worker::begin(const Command& c) {
    if (active_) abandon();
    request_ = c.request;
    requestSerial_ = c.serial;
    active_ = true;
    state_ = inet_state::Resolving;  // queued by Execute
    atSide_ = false;
    stored_ = false;
    sentBytes_ = 0;
    slowestNow_ = {};
    clock_.start();
    startJob(request_.verb == TransferVerb::SendIfAbsent ? Phase::Probe : Phase::Main);
}

void CurlTransfer::Worker::abandon() {
    active_ = false;
    if (job_) {
        // A session that ended while its request was being given up left its
        // connection in curl's cache, maybe with a reply still to come: it is
        // shut. (One still running is closed by its removal.)
        curl_socket_t s = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(job_->easy, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK && s != CURL_SOCKET_BAD)
            ::shutdown(s, SHUT_RDWR);
        curl_multi_remove_handle(multi_, job_->easy);
        outOfStep_.start();
        job_.reset();
    }
    if (fetches(request_.verb)) QFile::remove(localTemp_);
    if (sends(request_.verb)) startCleanup();
}

void CurlTransfer::Worker::startJob(Phase phase) {
    auto job = std::make_unique<Job>();
    job->worker = this;
    job->serial = phase == Phase::Cleanup ? 0 : requestSerial_;
    job->phase = phase;
    const QString folder = folderOf(request_.remotePath);
    const QString name = nameOf(request_.remotePath);
    const QString temp = TransferTempName(name);
    const QString side = sideName(name);
    CURL* e = job->easy = curl_easy_init();
    // What a request without a local file gets back (a probe's size and time) goes nowhere.
    curl_easy_setopt(
        e, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) -> size_t { return size * count; });
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Job::reply);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    QString url;
    // A session of commands only, in the file's folder.
    const auto commands = [&](const QStringList& lines) {
        url = TransferUrl(request_.account.host, folder);
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        for (const QString& line : lines) job->addCommand(line);
        curl_easy_setopt(e, CURLOPT_POSTQUOTE, job->commands);
    };
    // An upload of the local file to remote (a path below the account).
    const auto upload = [&](const QString& remote) {
        url = TransferUrl(request_.account.host, remote);
        job->file = std::fopen(QFile::encodeName(request_.localPath).constData(), "rb");
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READDATA, job->file);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(QFileInfo(request_.localPath).size()));
    };
    switch (phase) {
    case Phase::Probe:
        url = TransferUrl(request_.account.host, request_.remotePath);
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
    case Phase::Main:
        switch (request_.verb) {
        case TransferVerb::MakeDir:
            url = TransferUrl(request_.account.host, request_.remotePath + QLatin1Char('/'));
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(e, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
            break;
        case TransferVerb::Send:
        case TransferVerb::SendIfAbsent:
            upload(folder + temp);
            job->addCommand(QStringLiteral("RNFR ") + temp);
            job->addCommand(QStringLiteral("RNTO ") + name);
            curl_easy_setopt(e, CURLOPT_POSTQUOTE, job->commands);
            break;
        case TransferVerb::Get:
        case TransferVerb::List:
            // A URL ending in "/" lists the folder; names only (NLST).
            url = TransferUrl(request_.account.host, request_.remotePath);
            if (request_.verb == TransferVerb::List) curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 1L);
            localTemp_ = tempBeside(request_.localPath, "get");
            job->file = std::fopen(QFile::encodeName(localTemp_).constData(), "wb");
            job->cap = settings_.getCap + (request_.verb == TransferVerb::Get ? request_.capExtra : 0);
            if (request_.verb == TransferVerb::Get) {
                // No SIZE first (a host may refuse it for a file it serves):
                // the download runs until the server ends it. The offset is
                // asked for just before the RETR; a server that refuses it
                // sends from the start and the bytes before it are read away.
                curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
                if (request_.offset > 0) {
                    if (restRefused_) {
                        job->skip = request_.offset;
                    } else {
                        job->preCommands = curl_slist_append(
                            nullptr, ("REST " + QByteArray::number(request_.offset)).constData());
                        curl_easy_setopt(e, CURLOPT_PREQUOTE, job->preCommands);
                        // A RETR the server refuses leaves the restart point
                        // standing on the connection, where it would move the
                        // next download or upload: the connection is not used again.
                        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
                    }
                }
            }
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::write);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
            break;
        case TransferVerb::Append:
            upload(request_.remotePath);
            curl_easy_setopt(e, CURLOPT_APPEND, 1L);
            break;
        case TransferVerb::Probe:
            // The file's size and time (MDTM, SIZE), nothing of its content.
            url = TransferUrl(request_.account.host, request_.remotePath);
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(e, CURLOPT_FILETIME, 1L);
            break;
        case TransferVerb::Peek:
            // A download stopped at its first byte, without asking the size.
            url = TransferUrl(request_.account.host, request_.remotePath);
            curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
            job->cap = 0;
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::write);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
            break;
        case TransferVerb::Rename:
        case TransferVerb::Delete:
            if (request_.verb == TransferVerb::Delete) commands({QStringLiteral("DELE ") + name});
            else commands({QStringLiteral("RNFR ") + name, QStringLiteral("RNTO ") + request_.renameTo});
            break;
        }
        break;
    case Phase::Rename:
        // Does the server rename at all? The temporary moves to a name nothing has.
        commands({QStringLiteral("RNFR ") + temp, QStringLiteral("RNTO ") + side});
        break;
    case Phase::Replace:
        // It does: the live file was in the way.
        commands({QStringLiteral("DELE ") + name, QStringLiteral("RNFR ") + side, QStringLiteral("RNTO ") + name});
        break;
    case Phase::Store:
        // No rename: the file goes under the live name itself.
        upload(request_.remotePath);
        break;
    case Phase::Cleanup:
        // After a store under the live name: the temporary and a side file an
        // earlier send left (which would make every later send upload
        // twice), each removed whether or not the other is there.
        if (stored_) commands({QStringLiteral("*DELE ") + temp, QStringLiteral("*DELE ") + side});
        else commands({QStringLiteral("DELE ") + (atSide_ ? side : temp)});
        break;
    }
    const bool cleanup = phase == Phase::Cleanup;
    if (!cleanup) {
        if (uploadsFile(request_.verb) && uploads(phase)) sentBytes_ += QFileInfo(request_.localPath).size();
        // curl ends the session at what is left of the request's limit (a get's
        // as for the largest it may fetch; the poll holds the tighter one). curl
        // waits for the reply after an upload without returning, so only this
        // ends a server that does not take the data.
        const long long left = limitMs(settings_.getCap) - clock_.elapsed();
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left, 1)));
    }
    job->url = url.toUtf8();
    job->user = request_.account.user.toUtf8();
    job->password = request_.account.password.toUtf8();
    job->caFile = QFile::encodeName(settings_.caFile);
    curl_easy_setopt(e, CURLOPT_URL, job->url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, job->user.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, job->password.constData());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The replies timed (debug), a session given up ended while it waits (progress), the sockets known.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Worker::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, job.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, job.get());
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Worker::openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Worker::closeSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->error);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, cleanup ? kCleanupTimeoutMs : settings_.connectTimeoutMs);
    const long responseMs = cleanup ? kCleanupTimeoutMs : settings_.responseTimeoutMs;
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(responseMs));
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, maxIdleSeconds(responseMs));
    // A connection a session left out of step stays in curl's cache until it
    // has been idle for longer than the age above: until then every session
    // has a connection of its own, closed after it.
    if (outOfStep_.isValid() && outOfStep_.elapsed() < settleMs()) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds(settings_.stallTimeoutMs));
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job->caFile.isEmpty()) curl_easy_setopt(e, CURLOPT_CAINFO, job->caFile.constData());

    std::unique_ptr<Job>& slot = cleanup ? cleanup_ : job_;
    if (slot) curl_multi_remove_handle(multi_, slot->easy);
    if (((phase == Phase::Main && (uploadsFile(request_.verb) || fetches(request_.verb))) || phase == Phase::Store) &&
        !job->file) {
        slot.reset();
        if (!cleanup) endRequest(false, CURLE_READ_ERROR, QStringLiteral("The local file cannot be opened"));
        // The temporary that did arrive goes too.
        if (phase == Phase::Store) startCleanup();
        return;
    }
    slot = std::move(job);
    curl_multi_add_handle(multi_, slot->easy);
}

void CurlTransfer::Worker::look() {
    if (job_ && active_) {
        curl_off_t lookup = 0, connect = 0, pre = 0, start = 0, up = 0, down = 0;
        curl_easy_getinfo(job_->easy, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
        curl_easy_getinfo(job_->easy, CURLINFO_CONNECT_TIME_T, &connect);
        curl_easy_getinfo(job_->easy, CURLINFO_PRETRANSFER_TIME_T, &pre);
        curl_easy_getinfo(job_->easy, CURLINFO_STARTTRANSFER_TIME_T, &start);
        curl_easy_getinfo(job_->easy, CURLINFO_SIZE_UPLOAD_T, &up);
        curl_easy_getinfo(job_->easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        if (lookup > 0) advanceTo(inet_state::Connecting);
        if (connect > 0) advanceTo(inet_state::Requesting);
        if (pre > 0) advanceTo(inet_state::RequestSent);
        if (start > 0 || up > 0 || down > 0) advanceTo(inet_state::Receiving);
        overLimit();
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // Read before anything changes the handle (the message goes with it).
        const int result = m->data.result;
        Job* job = job_ && job_->easy == m->easy_handle           ? job_.get()
                   : cleanup_ && cleanup_->easy == m->easy_handle ? cleanup_.get()
                                                                  : nullptr;
        if (job) finishJob(job, result);
    }
}

void CurlTransfer::Worker::finishJob(Job* job, int curlCode) {
    // A session whose request is being given up (the cancel on its way here, curl's wait cut by it).
    if (job == job_.get() && abandoned(requestSerial_)) {
        abandon();
        return;
    }
    curl_multi_remove_handle(multi_, job->easy);
    if (!leavesConnectionInStep(curlCode, curlCode == CURLE_WRITE_ERROR && job->capped)) outOfStep_.start();
    if (job == cleanup_.get()) {
        cleanup_.reset();
        return;
    }
    long reply = 0;
    curl_easy_getinfo(job->easy, CURLINFO_RESPONSE_CODE, &reply);
    // A refusal that ended the request, where a later reply (a QUIT's) took its place.
    if (curlCode != CURLE_OK && curlCode != CURLE_OPERATION_TIMEDOUT && reply < 400 && job->refusal)
        reply = job->refusal;
    const long long limit = limitMs(settings_.getCap);
    const QString reason = curlCode == CURLE_OPERATION_TIMEDOUT && job->phase != Phase::Cleanup &&
                                   clock_.elapsed() >= limit
                               ? limitText(limit)
                           : job->error[0] ? QString::fromUtf8(job->error)
                                           : QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    const Phase phase = job->phase;
    if (job->file) {
        std::fclose(job->file);
        job->file = nullptr;
    }
    // A download stopped on purpose: a part up to the cap, or a peek's first byte.
    const bool stopped = curlCode == CURLE_WRITE_ERROR && job->capped;
    const bool ok = curlCode == CURLE_OK || (stopped && (request_.verb == TransferVerb::Peek || request_.upToCap));
    // A file that is not there yet is sent; one that is stays.
    if (phase == Phase::Probe && curlCode == CURLE_REMOTE_FILE_NOT_FOUND) {
        startJob(Phase::Main);
        return;
    }
    // A server that does not restart a download at an offset (its REST
    // refused): the download again, from the start, the bytes before the
    // offset read away.
    if (request_.verb == TransferVerb::Get && phase == Phase::Main && curlCode == CURLE_QUOTE_ERROR &&
        request_.offset > 0 && !restRefused_) {
        restRefused_ = true;
        startJob(Phase::Main);
        return;
    }
    // A send whose rename over the live name was refused: the file arrived as
    // the temporary. Where the server renames at all, the live file was in the
    // way and goes just before the rename; where it does not, or the rename
    // still fails, the file is stored under the live name (never is the live
    // file gone while the new one is not there).
    if (sends(request_.verb)) {
        if (!ok && phase == Phase::Main && curlCode == CURLE_QUOTE_ERROR) {
            startJob(Phase::Rename);
            return;
        }
        if (phase == Phase::Rename) {
            atSide_ = ok;
            startJob(ok ? Phase::Replace : Phase::Store);
            return;
        }
        if (phase == Phase::Replace && !ok) {
            startJob(Phase::Store);
            return;
        }
    }
    if (request_.verb == TransferVerb::Probe) {
        curl_off_t size = -1;
        long time = -1;
        curl_easy_getinfo(job->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        curl_easy_getinfo(job->easy, CURLINFO_FILETIME, &time);
        job_.reset();
        if (ok && (size >= 0 || time >= 0)) {
            endRequest(true, 0, {});
        } else if (ok) {
            // Neither size nor time: the server says nothing about the name.
            endRequest(false, reply >= 400 ? reply : kNoSizeReply,
                       QStringLiteral("The server gives neither the size nor the time of the file"));
        } else {
            endRequest(false, reply >= 400 ? reply : curlCode, reason);
        }
        return;
    }
    if (request_.verb == TransferVerb::Peek) {
        job_.reset();
        // The download began (stopped at its first byte) or the file is empty: it is there.
        if (ok) endRequest(true, 0, {});
        else endRequest(false, reply >= 400 ? reply : curlCode, reason);
        return;
    }
    // A get of more than the cap, not asked as a part.
    if (stopped && !ok) {
        job_.reset();
        QFile::remove(localTemp_);
        endRequest(false, CURLE_FILESIZE_EXCEEDED,
                   QStringLiteral("The file is larger than %1 bytes").arg(settings_.getCap));
        return;
    }
    // A list the server answered 450 ("no files") comes back from curl as an
    // empty one: it proves nothing.
    if (ok && request_.verb == TransferVerb::List && reply == 450) {
        job_.reset();
        QFile::remove(localTemp_);
        endRequest(false, 450, QStringLiteral("The server answered 450 to the list"));
        return;
    }
    job_.reset();
    if (ok && fetches(request_.verb)) {
        QString error;
        if (!renameReplacing(localTemp_, request_.localPath, &error)) {
            QFile::remove(localTemp_);
            endRequest(false, CURLE_WRITE_ERROR, QStringLiteral("The local file cannot be written: ") + error);
            return;
        }
    }
    if (ok) {
        endRequest(true, 0, {});
        // The temporary of a file stored under its live name, and any side file.
        if (phase == Phase::Store) {
            stored_ = true;
            startCleanup();
        }
        return;
    }
    if (fetches(request_.verb)) QFile::remove(localTemp_);
    // The failing command's reply when the server gave one, else curl's reason.
    const long code = reply >= 400 ? reply : curlCode;
    const bool reachedServer = state_ >= inet_state::RequestSent;
    endRequest(false, code, reason);
    if (sends(request_.verb) && phase != Phase::Probe && reachedServer) startCleanup();
}

QString CurlTransfer::Worker::limitText(long long limitMs) {
    return QStringLiteral("The transfer took longer than %1 s").arg((limitMs + 999) / 1000);
}

long long CurlTransfer::Worker::settleMs() const {
    // curl drops a cached connection once it was idle for more whole seconds
    // than the searching session allows: the most any session here allows,
    // one second to pass it and one more, as curl counts the idle time from a
    // moment before the end is seen here.
    return (maxIdleSeconds(std::max(settings_.responseTimeoutMs, kCleanupTimeoutMs)) + 2) * 1000LL;
}

long long CurlTransfer::Worker::limitMs(long long fetched) const {
    const long long bytes = fetches(request_.verb) ? fetched : sentBytes_;
    return settings_.floorMs + bytes * 1000 / std::max<long long>(settings_.minRate, 1);
}

void CurlTransfer::Worker::overLimit() {
    curl_off_t down = 0, announced = -1;
    curl_easy_getinfo(job_->easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(job_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const long long limit = limitMs(std::max<long long>(down, announced));
    if (clock_.elapsed() <= limit) return;
    curl_multi_remove_handle(multi_, job_->easy);
    outOfStep_.start();
    job_.reset();
    const bool get = fetches(request_.verb);
    if (get) QFile::remove(localTemp_);
    const bool reachedServer = state_ >= inet_state::RequestSent;
    endRequest(false, CURLE_OPERATION_TIMEDOUT, limitText(limit));
    if (sends(request_.verb) && reachedServer) startCleanup();
}

void CurlTransfer::Worker::post(long long serial, int state) {
    EventQueue::post(owner_, [owner = owner_, serial, state] {
        if (serial <= owner->dropUpTo_) return;
        if (owner->StateChanged) owner->StateChanged(state);
    });
}

void CurlTransfer::Worker::advanceTo(int state) {
    while (state_ < state) post(requestSerial_, ++state_);
}

void CurlTransfer::Worker::endRequest(bool ok, long code, const QString& info) {
    if (ok) advanceTo(inet_state::Disconnected);
    const int last = ok ? inet_state::Completed : inet_state::Error;
    state_ = last;
    active_ = false;
    const std::lock_guard<std::mutex> lock(mutex_);
    // A request given up meanwhile says nothing more.
    if (!running_ || serial_ != requestSerial_) return;
    code_ = code;
    info_ = info;
    slowest_ = slowestNow_;
    post(requestSerial_, last);
    running_ = false;
}

// ---- The control, on the user-interface thread

CurlTransfer::CurlTransfer(TransferSettings settings) : worker_(std::make_unique<Worker>(this, std::move(settings))) {}

CurlTransfer::~CurlTransfer() {
    worker_.reset();
    EventQueue::discard(this);
}

bool CurlTransfer::StillExecuting() const { return worker_->running(); }
long CurlTransfer::ResponseCode() const { return worker_->code(); }
QString CurlTransfer::ResponseInfo() const { return worker_->info(); }
TransferReply CurlTransfer::SlowestReply() const { return worker_->slowest(); }

void CurlTransfer::Execute(const TransferRequest& request) {
    if (StillExecuting())
        throw TransferError(TransferError::kStillExecuting, QStringLiteral("Still executing last request"));
    CheckTransferRequest(request);
    if (uploadsFile(request.verb) && !QFileInfo(request.localPath).isFile())
        throw TransferError(0, QStringLiteral("The file to send does not exist"));
    worker_->start(request);
}

void CurlTransfer::Cancel() { dropUpTo_ = worker_->cancel(); }

}  // namespace snv
