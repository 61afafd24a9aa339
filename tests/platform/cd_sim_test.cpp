/*
 * Drives the CD command interpreter with text commands against a simulated drive and a virtual
 * clock, and checks codes, replies and drive state. Commands go through send or ask to the device,
 * whose backend works on the fixture's drive; play moves on only when a test advances the clock,
 * so positions are exact to the frame. Most tests must open the alias "cd" first, since without it
 * a status command ends in InvalidDeviceName. Tests also reach past the device to the drive
 * itself, to open the door, change the disc or inject errors.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "platform/cd.h"
#include "platform/cd_mci.h"
#include "platform/cd_sim.h"
#include "platform/clock.h"

namespace snv {

namespace {

// Four tracks: 03:25:40, 04:35:12, an hour-long 65:12:03 and 02:00:00.
const std::vector<long> kDisc = {cdFrames(3, 25, 40), cdFrames(4, 35, 12), cdFrames(65, 12, 3), cdFrames(2, 0, 0)};

// Put into the reply before each command, so a reply that was never written can be told from one
// written as empty.
constexpr auto kUntouched = "untouched";

}  // namespace

// Gives each test its own clock, drive and device, with the four-track disc inserted and nothing
// opened yet.
class CdSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&vc);
        // Registers the drive for CreateCdDevice; the fixture's own device gets it directly
        // through its backend.
        setSimCdDrive(&drive);
        drive.insertDisc(kDisc);
        device = std::make_unique<MciCdDevice>(std::make_unique<SimCdBackend>(drive));
    }
    void TearDown() override {
        // The device goes first because its backend works on the drive; the global pointers are
        // cleared before the members they point to are destroyed.
        device.reset();
        setSimCdDrive(nullptr);
        setClock(nullptr);
    }

    struct Answer {
        int code;
        QString reply;
    };
    Answer send(const QString& command) {
        QString reply = QString::fromLatin1(kUntouched);
        const int code = device->mciSendString(command, reply);
        return {code, reply};
    }
    // For commands that must succeed. The check is not fatal, so the reply is returned even after
    // a failure and the caller's comparison still runs.
    QString ask(const QString& command) {
        const Answer a = send(command);
        EXPECT_EQ(a.code, 0) << command.toStdString();
        return a.reply;
    }
    // ASSERT leaves only this helper: if opening fails, the calling test goes on and its later
    // checks fail as well.
    void openCd() { ASSERT_EQ(send("open cdaudio alias cd wait shareable").code, 0); }

    VirtualClock vc;
    SimCdDrive drive;
    std::unique_ptr<CdDevice> device;
};

// The rows run in order on one open device. Refused commands must change nothing, and the seeks
// near the end set the position that the following row reads.
TEST_F(CdSimTest, CommandTableOnAStoppedDisc) {
    openCd();
    struct Row {
        const char* command;
        int code;
        const char* reply;  // what the caller's buffer holds afterwards
    };
    // Lengths are minutes:seconds:frames with 75 frames to the second, and positions put the track
    // number in front. The whole disc is 03:25:40 + 04:35:12 + 65:12:03 + 02:00:00 = 75:12:55.
    // Seeking to the end gives 04:02:00:00, the full length of track 4, not a track 5.
    const Row rows[] = {
        {"status cd media present", 0, "true"},
        {"status cd ready", 0, "true"},
        {"status cd mode", 0, "stopped"},
        {"status cd time format", 0, "tmsf"},
        {"status cd number of tracks wait", 0, "4"},
        {"STATUS  CD   Number Of Tracks", 0, "4"},
        {"status cd length wait", 0, "75:12:55"},
        {"status cd length track 1", 0, "03:25:40"},
        {"status cd length track 3", 0, "65:12:03"},
        {"status cd position", 0, "01:00:00:00"},
        {"status cd position track 3", 0, "03:00:00:00"},
        {"status cd current track", 0, "1"},
        {"status cd length track 5", CdErr::OutOfRange, kUntouched},
        {"status cd length track 0", CdErr::OutOfRange, kUntouched},
        {"status cd length track x", CdErr::BadInteger, kUntouched},
        {"status cd length track", CdErr::MissingParameter, kUntouched},
        {"status cd volume", CdErr::UnrecognizedKeyword, kUntouched},
        {"status cd", CdErr::MissingParameter, kUntouched},
        {"status cdrom mode", CdErr::InvalidDeviceName, kUntouched},
        {"status", CdErr::MissingDeviceName, kUntouched},
        {"   ", CdErr::MissingCommandString, kUntouched},
        {"spin cd", CdErr::UnrecognizedCommand, kUntouched},
        {"set cd time format msf", CdErr::BadTimeFormat, kUntouched},
        {"set cd time format", CdErr::MissingParameter, kUntouched},
        {"set cd speed 4", CdErr::UnrecognizedKeyword, kUntouched},
        {"set cd door ajar", CdErr::UnrecognizedKeyword, kUntouched},
        {"play cd from 5", CdErr::OutOfRange, kUntouched},
        {"play cd from 2:0:60", CdErr::OutOfRange, kUntouched},
        {"play cd from 1:x", CdErr::BadInteger, kUntouched},
        {"play cd from 1:2:3:4:5", CdErr::BadInteger, kUntouched},
        {"play cd from 3 to 2", CdErr::OutOfRange, kUntouched},
        {"play cd from", CdErr::MissingParameter, kUntouched},
        {"play cd sideways", CdErr::UnrecognizedKeyword, kUntouched},
        {"seek cd to 0", CdErr::OutOfRange, kUntouched},
        {"seek cd", CdErr::MissingParameter, kUntouched},
        {"pause cd now", CdErr::UnrecognizedKeyword, kUntouched},
        {"open cdaudio alias cd wait shareable", CdErr::DuplicateAlias, kUntouched},
        {"open cdaudio alias other", CdErr::DeviceOpen, kUntouched},
        {"open waveaudio alias w", CdErr::InvalidDeviceName, kUntouched},
        {"open cdaudio alias", CdErr::MissingStringArgument, kUntouched},
        {"pause cd", 0, ""},
        {"stop cd wait", 0, ""},
        {"seek cd to 3", 0, ""},
        {"status cd position", 0, "03:00:00:00"},
        {"seek cd to 2:1:2:3", 0, ""},
        {"status cd position", 0, "02:01:02:03"},
        {"seek cd to end", 0, ""},
        {"status cd position", 0, "04:02:00:00"},
        {"seek cd to start", 0, ""},
        {"status cd mode", 0, "stopped"},
    };
    for (const Row& row : rows) {
        const Answer a = send(row.command);
        EXPECT_EQ(a.code, row.code) << row.command;
        EXPECT_EQ(a.reply, QString::fromLatin1(row.reply)) << row.command;
    }
}

TEST_F(CdSimTest, MillisecondsFormatReadsAndMovesInWholeMilliseconds) {
    openCd();
    ASSERT_EQ(send("set cd time format milliseconds").code, 0);
    EXPECT_EQ(ask("status cd time format"), "milliseconds");
    EXPECT_EQ(ask("status cd position wait"), "0");
    // 65:12:03 is 3912 s and 3 frames of 40 ms.
    EXPECT_EQ(ask("status cd length track 3"), "3912040");
    EXPECT_EQ(send("seek cd to 65000").code, 0);
    EXPECT_EQ(ask("status cd position wait"), "65000");
    // Track 2 starts after 03:25:40, which is 205 s and 40 frames. 40 frames are 533.33 ms, and
    // the expected 534 is rounded up: 533 ms would fall just short of frame 40.
    EXPECT_EQ(ask("status cd position track 2"), QString::number((3 * 60 + 25) * 1000 + 534));
    // A target before the start of the disc is refused and changes nothing.
    EXPECT_EQ(send("seek cd to -3000").code, CdErr::OutOfRange);
    EXPECT_EQ(send("set cd time format ms").code, 0);
    EXPECT_EQ(ask("status cd position"), "65000");
    EXPECT_EQ(send("set cd time format tmsf").code, 0);
    // The same place in the other format: 65000 ms is 1 min 5 s into track 1. Changing the format
    // does not move the position.
    EXPECT_EQ(ask("status cd position"), "01:01:05:00");
}

TEST_F(CdSimTest, PositionRunsWithTheVirtualClockIntoTheNextTrack) {
    openCd();
    ASSERT_EQ(send("play cd from 2").code, 0);
    vc.advanceMs(61500);
    // 61500 ms is 1 min 1 s and 37.5 frames; the half frame is dropped.
    EXPECT_EQ(ask("status cd position"), "02:01:01:37");
    EXPECT_EQ(ask("status cd mode"), "playing");
    EXPECT_TRUE(drive.playing());

    // A play without an end runs on into the next track.
    ASSERT_EQ(send("play cd from 1:3:25:00").code, 0);
    vc.advanceMs(2000);
    // Track 1 has 40 frames left after 3:25:00. Two seconds are 150 frames, so 110 are played in
    // track 2, which is 1 s and 35 frames.
    EXPECT_EQ(ask("status cd position"), "02:00:01:35");
    EXPECT_EQ(ask("status cd current track"), "2");
    EXPECT_EQ(ask("status cd mode"), "playing");
}

TEST_F(CdSimTest, PlayFromToStopsAtTheEnd) {
    openCd();
    ASSERT_EQ(send("play cd from 1:3:20 to 2").code, 0);  // 5 s 40 frames to play
    vc.advanceMs(5000);
    EXPECT_EQ(ask("status cd mode"), "playing");
    EXPECT_EQ(ask("status cd position"), "01:03:25:00");
    // Only 40 frames were left of the range, less than this second, so play has ended by now.
    vc.advanceMs(1000);
    EXPECT_EQ(ask("status cd mode"), "stopped");
    // The position is the requested end itself, with no overshoot from the rest of the second.
    EXPECT_EQ(ask("status cd position"), "02:00:00:00");
    EXPECT_FALSE(drive.playing());

    // The last track played to the end of the disc stops there too.
    ASSERT_EQ(send("play cd from 4:1:59").code, 0);
    // One second of the disc is left from 4:1:59, so the clock runs well past its end.
    vc.advanceMs(3000);
    EXPECT_EQ(ask("status cd mode"), "stopped");
    EXPECT_EQ(ask("status cd position"), "04:02:00:00");
    // Nothing is left to play from there.
    EXPECT_EQ(send("play cd").code, CdErr::OutOfRange);
}

TEST_F(CdSimTest, PauseHoldsThePositionAndResumeOrPlayGoesOn) {
    openCd();
    ASSERT_EQ(send("play cd from 2").code, 0);
    vc.advanceMs(10000);
    ASSERT_EQ(send("pause cd").code, 0);
    EXPECT_EQ(ask("status cd mode"), "paused");
    vc.advanceMs(5000);
    // The 5 s that passed during the pause do not count.
    EXPECT_EQ(ask("status cd position"), "02:00:10:00");
    ASSERT_EQ(send("resume cd").code, 0);
    vc.advanceMs(1000);
    EXPECT_EQ(ask("status cd position"), "02:00:11:00");

    ASSERT_EQ(send("pause cd").code, 0);
    // Without a start, play goes on from the paused position just as resume does: 11 s before, 12
    // s after one more second.
    ASSERT_EQ(send("play cd").code, 0);
    vc.advanceMs(1000);
    EXPECT_EQ(ask("status cd position"), "02:00:12:00");
    EXPECT_EQ(ask("status cd mode"), "playing");

    // Stop keeps the position; a seek moves it without playing.
    ASSERT_EQ(send("stop cd wait").code, 0);
    vc.advanceMs(1000);
    EXPECT_EQ(ask("status cd position"), "02:00:12:00");
    ASSERT_EQ(send("seek cd to 3").code, 0);
    EXPECT_EQ(ask("status cd mode"), "stopped");
    EXPECT_FALSE(drive.playing());
}

TEST_F(CdSimTest, FastForwardAsTheTransportSendsIt) {
    openCd();
    ASSERT_EQ(send("play cd").code, 0);
    vc.advanceMs(60000);
    ASSERT_EQ(send("set cd time format milliseconds").code, 0);
    // The step is worked out in milliseconds, so the format must be switched before the position
    // is read; in tmsf the reply would not convert to a plain number.
    const long p = ask("status cd position wait").toLong();
    EXPECT_EQ(p, 60000);
    EXPECT_EQ(send(QStringLiteral("play cd from %1").arg(p + 5000)).code, 0);
    ASSERT_EQ(send("set cd time format tmsf").code, 0);
    // 60000 + 5000 ms is 1 min 5 s, still inside track 1. The clock has not moved since the play
    // command, so the position is exactly its target.
    EXPECT_EQ(ask("status cd position"), "01:01:05:00");
    EXPECT_EQ(ask("status cd mode"), "playing");
}

TEST_F(CdSimTest, DoorAndMissingDisc) {
    openCd();
    ASSERT_EQ(send("play cd from 2").code, 0);
    // Opening the door ends play at once, without a stop command.
    ASSERT_EQ(send("set cd door open").code, 0);
    EXPECT_TRUE(drive.doorOpen());
    EXPECT_FALSE(drive.playing());
    EXPECT_EQ(ask("status cd mode"), "open");
    EXPECT_EQ(ask("status cd media present"), "false");
    EXPECT_EQ(send("status cd number of tracks").code, CdErr::DeviceNotReady);
    // A refused status query must leave the caller's buffer alone as well as return a code.
    EXPECT_EQ(send("status cd position").reply, kUntouched);
    EXPECT_EQ(send("play cd").code, CdErr::DeviceNotReady);

    ASSERT_EQ(send("set cd door closed").code, 0);
    EXPECT_EQ(ask("status cd media present"), "true");
    EXPECT_EQ(ask("status cd mode"), "stopped");
    // After the door has been open, the position is the start of the disc and not track 2, where
    // play had begun.
    EXPECT_EQ(ask("status cd position"), "01:00:00:00");

    drive.removeDisc();
    // With the door closed and no disc the mode is "not ready", while an open door gives "open";
    // media present is "false" in both cases.
    EXPECT_EQ(ask("status cd mode"), "not ready");
    EXPECT_EQ(ask("status cd media present"), "false");

    // Another disc: its own table of contents, from its start.
    drive.insertDisc({cdFrames(1, 0, 0), cdFrames(1, 0, 0)});
    EXPECT_EQ(ask("status cd number of tracks"), "2");
    EXPECT_EQ(ask("status cd length"), "02:00:00");
}

TEST_F(CdSimTest, DiscTakenOutWhilePlayingStopsPlay) {
    openCd();
    ASSERT_EQ(send("play cd from 3").code, 0);
    vc.advanceMs(1000);
    // The door is worked on the drive itself and no command is sent in between, so the device
    // first hears of it in the status query below.
    drive.setDoorOpen(true);
    drive.setDoorOpen(false);  // the same disc again, but its play was broken off
    vc.advanceMs(1000);
    EXPECT_EQ(ask("status cd mode"), "stopped");
    // Only the second before the door opened counts; the one after it adds nothing.
    EXPECT_EQ(ask("status cd position"), "03:00:01:00");
}

TEST_F(CdSimTest, OpeningWithoutDriveFailsAndLeavesNothingOpen) {
    // The drive is taken away before the open command, because the missing drive is reported there
    // and not when the device is built.
    drive.setDrivePresent(false);
    const Answer a = send("open cdaudio alias cd wait shareable");
    EXPECT_EQ(a.code, CdErr::CannotLoadDriver);
    EXPECT_EQ(a.reply, kUntouched);
    EXPECT_TRUE(device->mciGetErrorString(a.code).contains("no CD drive"));
    EXPECT_EQ(send("status cd mode").code, CdErr::InvalidDeviceName);
    // "close all" succeeds even with nothing open, so a caller can send it after a failed open.
    EXPECT_EQ(send("close all").code, 0);
    EXPECT_FALSE(drive.isOpen());
}

TEST_F(CdSimTest, CloseAllEndsPlayAndReopenStartsAfresh) {
    openCd();
    ASSERT_EQ(send("set cd time format milliseconds").code, 0);
    // The number is read in the format now set: 65000 ms, not track 65000.
    ASSERT_EQ(send("play cd from 65000").code, 0);
    ASSERT_EQ(send("close all").code, 0);
    EXPECT_FALSE(drive.isOpen());
    EXPECT_FALSE(drive.playing());
    EXPECT_EQ(send("status cd mode").code, CdErr::InvalidDeviceName);
    // Closing by alias needs an open device, unlike "close all" in the next line.
    EXPECT_EQ(send("close cd").code, CdErr::InvalidDeviceName);
    EXPECT_EQ(send("close all").code, 0);
    openCd();
    // Neither the milliseconds format nor the position outlives the close.
    EXPECT_EQ(ask("status cd time format"), "tmsf");
    EXPECT_EQ(ask("status cd position"), "01:00:00:00");
    EXPECT_EQ(send("close cd").code, 0);
}

TEST_F(CdSimTest, InjectedErrorsFailTheNextCommandsWithoutEffect) {
    openCd();
    // The next two commands fail whatever they are: the play and the status query. The third one
    // works again and shows that the failed play never started.
    drive.failNext(CdErr::Hardware, 2);
    EXPECT_EQ(send("play cd from 2").code, CdErr::Hardware);
    const Answer status = send("status cd mode");
    EXPECT_EQ(status.code, CdErr::Hardware);
    EXPECT_EQ(status.reply, kUntouched);
    EXPECT_FALSE(drive.playing());
    EXPECT_EQ(ask("status cd mode"), "stopped");
}

TEST_F(CdSimTest, CommandLogHoldsEveryStringAsSent) {
    const QStringList sent = {
        "open cdaudio alias cd wait shareable",
        "set cd time format tmsf wait",
        "status cd media present",
        "status cd number of tracks wait",
        "status cd length track 1",
        "seek cd to 1",
        "play cd",
        "nonsense",
        "stop cd wait",
        "seek cd to 2",
        "close all",
    };
    // The codes are left unchecked on purpose of the list: "nonsense" is no valid command, yet it
    // must be logged in its place like the others.
    for (const QString& command : sent) {
        QString reply;
        device->mciSendString(command, reply);
    }
    EXPECT_EQ(drive.commandLog(), sent);
    drive.clearLog();
    EXPECT_TRUE(drive.commandLog().isEmpty());
}

TEST_F(CdSimTest, EveryCodeHasItsOwnText) {
    const int codes[] = {CdErr::UnrecognizedKeyword,
                         CdErr::UnrecognizedCommand,
                         CdErr::Hardware,
                         CdErr::InvalidDeviceName,
                         CdErr::DeviceOpen,
                         CdErr::CannotLoadDriver,
                         CdErr::MissingCommandString,
                         CdErr::MissingStringArgument,
                         CdErr::BadInteger,
                         CdErr::MissingParameter,
                         CdErr::DeviceNotReady,
                         CdErr::Internal,
                         CdErr::OutOfRange,
                         CdErr::DuplicateAlias,
                         CdErr::MissingDeviceName,
                         CdErr::BadTimeFormat};
    // Sets the yardstick for the loop: a code without a text of its own gets one beginning with
    // "Unknown".
    EXPECT_TRUE(device->mciGetErrorString(999).startsWith("Unknown"));
    QSet<QString> texts;
    for (const int code : codes) {
        const QString text = device->mciGetErrorString(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(text.startsWith("Unknown")) << code;
        texts.insert(text);
    }
    // The set drops duplicates, so it matches the number of codes only if no two share a text.
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(std::size(codes)));
}

TEST_F(CdSimTest, FactoryPicksTheSimulatedDriveFromTheEnvironment) {
    qputenv("SNV_SIMULATED_CD", "1");
    auto cd = CreateCdDevice();
    // The variable matters only while the factory runs. It is cleared before the checks so that it
    // does not reach later tests.
    qunsetenv("SNV_SIMULATED_CD");
    QString reply;
    EXPECT_EQ(cd->mciSendString("open cdaudio alias cd wait shareable", reply), 0);
    EXPECT_EQ(cd->mciSendString("status cd number of tracks", reply), 0);
    EXPECT_EQ(reply, "4");
    // The fixture's own device has sent nothing, so both entries come from the new device: the
    // factory used the drive registered in SetUp.
    EXPECT_EQ(drive.commandLog().size(), 2);
}

}  // namespace snv
