/*
 * Checks how the intake's settings file is created, read and written back. A start-up reader takes
 * only the first two items as switches, while the intake window loads the whole file into its
 * labels and the shared state and saves it again on request or when it is unloaded. Items are
 * known by their position alone, so each one must keep its place. The file therefore has to be
 * written before the window is first used, and a test that wants a second load must unload the
 * window first.
 */
#include <gtest/gtest.h>

#include "player/requests/mailfrm.h"
#include "player/settings/snviis_ini.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

using IntakeSettingsTest = testing::StartupTest;
using testing::crlf;

// Eleven items only: the saved item number and the count of songs found, items 12 and 13, are not
// in the default file.
const QByteArray kDefaultFile = crlf(
    {"False", "False", "10", "SNVMS Direct", "Mymail.mbx", "None", "None", "None", "None", "None", "0"});

TEST_F(IntakeSettingsTest, MissingFileGetsTheElevenDefaultLinesAndAnExistingOneIsKept) {
    ASSERT_TRUE(WriteDefaultSnviis());
    EXPECT_EQ(fileBytes("snviis.ini"), kDefaultFile);

    // A file of two lines is incomplete but still counts as existing, so the station's own
    // settings are not overwritten.
    writeFile("snviis.ini", crlf({"True", "True"}));
    ASSERT_TRUE(WriteDefaultSnviis());
    EXPECT_EQ(fileBytes("snviis.ini"), crlf({"True", "True"}));
}

TEST_F(IntakeSettingsTest, StartUpReadsTheFirstTwoItemsAsSwitches) {
    struct Case {
        QByteArray file;
        bool on, autoLoad;
    };
    const Case cases[] = {
        {crlf({"True", "true"}), true, true}, {crlf({"-1", "0"}), true, false},
        {crlf({"yes", "True"}), false, true},  // neither word nor number: false
        {crlf({"True"}), true, false},         // item 2 missing
        {QByteArray(), false, false},          // empty file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeFile("snviis.ini", c.file);
        const IntakeStartFlags flags = ReadIntakeStartFlags();
        EXPECT_EQ(flags.Dir_On, c.on);
        EXPECT_EQ(flags.Dir_AutoLoad, c.autoLoad);
    }
    QFile::remove(home.filePath("snviis.ini"));
    EXPECT_FALSE(ReadIntakeStartFlags().Dir_On);
}

TEST_F(IntakeSettingsTest, IntakeWindowLoadsTheFileAndSavesAllThirteenItems) {
    writeFile("snviis.ini",
              crlf({"True", "False", "15", "SNVMS Direct", "x.mbx", "r1", "r2", "r3", "r4", "r5", "7", "42", "3"}));
    Mailfrm& intake = Mailfrm::instance();
    const Snv1State& st = state();
    EXPECT_TRUE(st.Dir_On);
    EXPECT_FALSE(st.Dir_AutoLoad);
    EXPECT_EQ(st.Dir_Interval, 15);
    EXPECT_EQ(st.Dir_LineSaved, 42);
    // Item 11 holds 7 in the file, but loading sets the running count to 0. Item 12, the saved
    // number 42, is the one that is kept and shown.
    EXPECT_EQ(st.Dir_Line, 0);  // the load starts the item count again
    EXPECT_EQ(intake.Check1.Value(), 1);
    EXPECT_TRUE(intake.TimerMail.Enabled());
    EXPECT_EQ(intake.Label12.Caption(), " 42");
    EXPECT_EQ(intake.Label9.Caption(), "r5");

    intake.SNVi_Sav();
    // The fifth item is replaced by the path of the request file, whatever was loaded there, and
    // item 11 is saved as 0.
    EXPECT_EQ(fileBytes("snviis.ini"), crlf({"True", "False", "15", "SNVMS Direct", "c:\\ktrvsnv\\newreq.snf", "r1",
                                             "r2", "r3", "r4", "r5", "0", "42", "3"}));
}

TEST_F(IntakeSettingsTest, ResultsHoldingACommaKeepEveryLaterItemInItsPlace) {
    writeFile("snviis.ini",
              crlf({"True", "False", "15", "SNVMS Direct", "x.mbx", "r1", "r2", "r3", "r4", "r5", "7", "42", "3"}));
    {
        Mailfrm& intake = Mailfrm::instance();
        // A comma also separates items, so a result written without protection would push all
        // later items one place on.
        intake.Label5.setCaption("Hello, Goodbye - 12/14/2026 9:41:07 PM");
        intake.Label6.setCaption("Foo, Bar - NOT FOUND - 12/14/2026 9:40:00 PM");
        intake.Label7.setCaption("\"Quoted\" - 12/14/2026 9:39:00 PM");
        intake.Label14.setCaption("5");
        state().Dir_LineSaved = 44;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Auto updating will be disabled");
        ASSERT_TRUE(intake.Unload());  // saves the file
        boxes.verifyDone();
    }
    // The next start reads every item where it was written.
    state().Dir_LineSaved = 0;
    Mailfrm& intake = Mailfrm::instance();
    EXPECT_EQ(intake.Label5.Caption(), "Hello, Goodbye - 12/14/2026 9:41:07 PM");
    EXPECT_EQ(intake.Label6.Caption(), "Foo, Bar - NOT FOUND - 12/14/2026 9:40:00 PM");
    // Double quotes come back as apostrophes, while commas survive unchanged.
    EXPECT_EQ(intake.Label7.Caption(), "'Quoted' - 12/14/2026 9:39:00 PM");
    EXPECT_EQ(intake.Label8.Caption(), "r4");
    EXPECT_EQ(intake.Label9.Caption(), "r5");
    EXPECT_EQ(state().Dir_LineSaved, 44) << "with no intake row in the database the file's number counts";
    EXPECT_EQ(intake.Label12.Caption(), " 44");
    EXPECT_EQ(intake.Label14.Caption(), "5");
    EXPECT_EQ(state().Dir_Interval, 15);
}

TEST_F(IntakeSettingsTest, DefaultFileLeavesTheItemsItLacksAtTheirStartValues) {
    writeFile("snviis.ini", kDefaultFile);
    Mailfrm& intake = Mailfrm::instance();
    EXPECT_FALSE(state().Dir_On);
    EXPECT_FALSE(intake.TimerMail.Enabled());
    // The interval comes from the default file. The labels for items 12 and 13 show zero, since
    // the file has nothing for them.
    EXPECT_EQ(state().Dir_Interval, 10);
    EXPECT_EQ(intake.Label5.Caption(), "None");
    EXPECT_EQ(intake.Label14.Caption(), "0");
    EXPECT_EQ(intake.Label12.Caption(), " 0");
}

}  // namespace
}  // namespace snv
