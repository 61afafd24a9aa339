#pragma once
// The simulated encoder for tests and demonstrations: it reads real profiles
// (so a missing or garbled one fails as with the real encoder) but encodes
// nothing. A script says how it behaves; the recording grows on the clock in
// use (clock.h) at the profile's bit rate, and Stop leaves a small real file
// under the recording's name.

#include <QStringList>

#include "platform/encoder.h"
#include "platform/timer.h"

namespace snv {

struct SimEncoderScript {
    bool loadFails = false;  // LoadASD refuses every profile
    QString startFailure;    // when set, Start fails with this reason
    // How long after Start the first output comes: Start holds the thread
    // (busy_wait.h, virtual time in tests) that long, or fails as the real
    // encoder does when the start limit comes first. beginStart waits on
    // the timer firstOutput instead (the virtual driver in tests).
    int firstOutputMs = 0;
    QString missingProgram;   // when set, Start fails as without this program (EncoderMissing)
    bool netEnabled = true;   // a net profile's mount is on the server once started
    int listeners = 0;        // numclients while on the network
    QStringList unavailable;  // properties (also IsStarted, ...) whose reading fails
};

class SimEncoder : public ProfileEncoder {
public:
    explicit SimEncoder(SimEncoderScript script = {}, QString capture = QStringLiteral("pulse:@DEFAULT_MONITOR@"));
    ~SimEncoder() override;

    void LoadASD(const QString& path) override;
    void Start() override;
    // Without a first output to wait for, the outcome is told before it returns.
    void beginStart(StartDone done) override;
    void Stop() override;
    Value Property(const QString& name) override;
    // Encoding ends by itself, as when its program is killed: the encoder
    // stops and tells its ended handler.
    void endByItself(const QString& why);

    // The script may be changed at any time (listeners joining, ...).
    SimEncoderScript script;
    // The calls, for tests: the profiles LoadASD was given, and the counts of Start and Stop.
    QStringList loads;
    int starts = 0, stops = 0;
    // The wait of a beginStart for its first output (or the start limit); on while it waits.
    Timer firstOutput;

private:
    // Start's checks; throws as Start does.
    void check();
    void begin();
    void catchUp();
    StartDone pending_;
    long long grownBytes() const;

    bool started_ = false;
    bool recording_ = false;
    long long startMs_ = 0;
    long long size_ = 0;
};

}  // namespace snv
