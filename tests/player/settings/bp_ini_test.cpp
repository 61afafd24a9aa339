/*
 * Checks how BP_Read and BP_Ini carry eighteen start settings between the lines of djbp.ini and
 * the program-wide state(). A test puts a file into its temporary install folder, or leaves it
 * out, calls BP_Read and looks at the fields of the state; where BP_Ini writes the file back, the
 * exact bytes are compared. Three sets of values have to be kept apart: the start values of
 * resetState(), the values of a new file, and those read. Items that are missing or unreadable
 * take the new file's values.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/paths.h"
#include "player/settings/bp_ini.h"
#include "player/state.h"

#include <QFile>

#include "tests/support/temp_home.h"
#include "tests/support/text_lines.h"

namespace snv {

namespace {

// Each test runs with its own install folder and fresh start values.
class BpIniTest : public ::testing::Test {
protected:
    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }
    QString iniPath() const { return home_.filePath("djbp.ini"); }
    // QFile::copy does not overwrite, so this has to come before anything that writes djbp.ini. A
    // failed ASSERT here leaves only this helper; the test itself goes on.
    void useFixture(const char* name) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SNV_FIXTURES "/djbp/") + QLatin1String(name), iniPath()));
    }
    // WriteOnly empties a file that is already there, and the destructor of f closes it, so the
    // bytes are on disk before the test calls BP_Read.
    void writeIni(const QByteArray& bytes) {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker text keeps a missing file apart from an empty one, which would both compare as no
    // bytes.
    QByteArray iniBytes() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    TempHome home_;
};

// The form BP_Ini writes: numbers get a leading blank, but the first two items stay a bare 0.
// Items 12 to 15 are left, height, width and top, in that order.
const QByteArray kSavedDefaults = crlf({"0", "0", " 2", " 5", "False", "True", "False", " 7", " 0", "True", " 2",
                                        " 210", " 7950", " 11565", " 525", " 2", " 3", " 15"});

}  // namespace

TEST_F(BpIniTest, FirstStartWritesDefaultsAndSavesThemInNumberForm) {
    BP_Read();
    // BP_Read creates the missing file itself, with the numbers still without a blank. Only the
    // later BP_Ini turns "2" into " 2", so a reader has to accept both forms.
    EXPECT_EQ(iniBytes(), crlf({"0", "0", "2", "5", "False", "True", "False", "7", "0", "True", "2", "210", "7950",
                                "11565", "525", "2", "3", "15"}));
    const Snv1State& st = state();
    EXPECT_FALSE(st.TwoFor_On);
    EXPECT_FALSE(st.TwoFor_Tue);
    EXPECT_EQ(st.Blk_Songs, 2);
    EXPECT_EQ(st.Blk_Chars, 5);
    EXPECT_FALSE(st.Video_On);
    EXPECT_TRUE(st.Ply7_Mode);
    EXPECT_FALSE(st.CD_Shown);
    // Item 8 fills two fields, Ply7_MixIni and Ply7_Mix.
    EXPECT_EQ(st.Ply7_MixIni, 7);
    EXPECT_EQ(st.Ply7_Mix, 7);
    EXPECT_TRUE(st.Mq_Show);
    EXPECT_EQ(st.Log_Mode, 2);
    EXPECT_EQ(st.Win_State, 2);
    EXPECT_EQ(st.Snip_Max, 3);
    EXPECT_EQ(st.LP_Every, 15);

    BP_Ini();
    EXPECT_EQ(iniBytes(), kSavedDefaults);
}

TEST_F(BpIniTest, SavedFileReadsBackTheSameValues) {
    useFixture("saved.ini");
    BP_Read();
    Snv1State& st = state();
    EXPECT_TRUE(st.TwoFor_Tue);
    EXPECT_TRUE(st.CD_Shown);
    EXPECT_EQ(st.Win_Height, 7950);
    EXPECT_EQ(st.Win_Width, 11565);

    // Every value written comes back.
    st.TwoFor_On = true;
    st.Blk_Songs = 4;
    st.Video_On = true;
    // Ply7_Mix is not set here. The 9 expected in it after the second read comes from Ply7_MixIni,
    // the field BP_Ini stores.
    st.Ply7_MixIni = 9;
    st.Anti_Skip = 3;
    st.Mq_Show = false;
    st.Log_Mode = 0;
    st.Win_Left = -45;
    st.Win_Height = 6000;
    // The check below compares with the field and not with 9000.5, so what the field holds after
    // this assignment is what has to survive the file.
    st.Win_Width = 9000.5;
    st.Win_Top = 100;
    st.Win_State = 0;
    st.Snip_Max = 2;
    st.LP_Every = 20;
    BP_Ini();
    // A copy by value, since st refers to the live state that resetState() is about to clear.
    // After that reset the values can come back only from the file.
    const Snv1State saved = st;
    resetState();
    BP_Read();
    const Snv1State& back = state();
    EXPECT_EQ(back.TwoFor_On, saved.TwoFor_On);
    EXPECT_EQ(back.TwoFor_Tue, saved.TwoFor_Tue);
    EXPECT_EQ(back.Blk_Songs, saved.Blk_Songs);
    EXPECT_EQ(back.Video_On, saved.Video_On);
    EXPECT_EQ(back.CD_Shown, saved.CD_Shown);
    EXPECT_EQ(back.Ply7_Mix, 9);
    EXPECT_EQ(back.Anti_Skip, saved.Anti_Skip);
    EXPECT_EQ(back.Mq_Show, saved.Mq_Show);
    EXPECT_EQ(back.Log_Mode, saved.Log_Mode);
    EXPECT_EQ(back.Win_Left, saved.Win_Left);
    EXPECT_EQ(back.Win_Height, saved.Win_Height);
    EXPECT_EQ(back.Win_Width, saved.Win_Width);
    EXPECT_EQ(back.Win_Top, saved.Win_Top);
    EXPECT_EQ(back.Win_State, saved.Win_State);
    EXPECT_EQ(back.Snip_Max, saved.Snip_Max);
    EXPECT_EQ(back.LP_Every, saved.LP_Every);
}

TEST_F(BpIniTest, ShortFileTakesTheNewFileValuesAfterItsEndAndSaysSo) {
    useFixture("short10.ini");
    state().Log_Mode = 0;  // whatever ran before: the missing items do not keep or take start values
    state().Snip_Max = 1;
    SkipLog log;
    BP_Read();
    const Snv1State& st = state();
    EXPECT_TRUE(st.TwoFor_On);
    EXPECT_TRUE(st.TwoFor_Tue);
    EXPECT_EQ(st.Blk_Songs, 3);
    EXPECT_EQ(st.Blk_Chars, 4);
    EXPECT_TRUE(st.Video_On);
    EXPECT_TRUE(st.Ply7_Mode);
    EXPECT_TRUE(st.CD_Shown);
    EXPECT_EQ(st.Ply7_Mix, 9);
    EXPECT_EQ(st.Anti_Skip, 2);
    EXPECT_FALSE(st.Mq_Show);
    // Lines 11 to 18 as a new file writes them.
    EXPECT_EQ(st.Log_Mode, 2);
    EXPECT_EQ(st.Win_Left, 210);
    EXPECT_EQ(st.Win_Top, 525);
    EXPECT_EQ(st.Win_Width, 11565);
    EXPECT_EQ(st.Win_Height, 7950);
    EXPECT_EQ(st.Win_State, 2);
    EXPECT_EQ(st.Snip_Max, 3);
    EXPECT_EQ(st.LP_Every, 15);
    // One entry covers the whole file, with the eight missing items joined into one range.
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_EQ(log.entries()[0].toStdString(),
              "BP_Read: djbp.ini was damaged and is repaired: items 11 to 18 were missing or unreadable and take the "
              "values of a "
              "new file");
}

TEST_F(BpIniTest, EmptyFileTakesEveryNewFileValue) {
    state().TwoFor_On = true;
    state().Blk_Songs = 9;
    // A file of zero bytes counts as damaged with all eighteen items missing. The true and the 9
    // set above have to give way to False and 2.
    writeIni(QByteArray());
    SkipLog log;
    BP_Read();
    EXPECT_FALSE(state().TwoFor_On);
    EXPECT_EQ(state().Blk_Songs, 2);
    EXPECT_EQ(state().Snip_Max, 3);
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains("items 1 to 18")) << log.entries()[0].toStdString();
    BP_Ini();  // what the start writes when the setup window unloads
    EXPECT_EQ(iniBytes(), kSavedDefaults);
}

TEST_F(BpIniTest, WordTrueOnLineOneIsNotBlockMode) {
    useFixture("true_line1.ini");
    BP_Read();
    // Item 1 is a number used as a flag, so the word True does not switch it on. The start value
    // of Snip_Max is 1; the 3 shows that the read still got to item 17.
    EXPECT_FALSE(state().TwoFor_On);
    EXPECT_EQ(state().Snip_Max, 3);
}

TEST_F(BpIniTest, UnreadableLinesTakeTheNewFileValuesAndNumbersRound) {
    useFixture("damaged.ini");
    SkipLog log;
    BP_Read();
    const Snv1State& st = state();
    EXPECT_TRUE(st.TwoFor_On);     // " 1 "
    EXPECT_TRUE(st.TwoFor_Tue);    // "1.0"
    EXPECT_EQ(st.Blk_Songs, 2);    // "abc": unreadable
    EXPECT_EQ(st.Blk_Chars, 6);    // "6.5", half to even
    EXPECT_TRUE(st.Video_On);      // "true"
    EXPECT_TRUE(st.Ply7_Mode);     // "False" is overridden
    EXPECT_FALSE(st.CD_Shown);     // "1" is no word: False as a new file
    // The even neighbour lies above this time: 7.5 goes up to 8, while 6.5 went down to 6. By the
    // same rule 2.5 gives 2 and 12.5 gives 12 below.
    EXPECT_EQ(st.Ply7_MixIni, 8);  // "7.5"
    EXPECT_EQ(st.Ply7_Mix, 8);
    EXPECT_EQ(st.Anti_Skip, 0);  // "x3": unreadable
    EXPECT_TRUE(st.Mq_Show);     // "1" is no word: True as a new file
    EXPECT_EQ(st.Log_Mode, 2);   // "xyz": logging stays off, not switched on by a 0
    EXPECT_EQ(st.Win_Left, 100);
    EXPECT_EQ(st.Win_Height, 7950);  // "7950.5"
    EXPECT_EQ(st.Win_Width, -20);
    EXPECT_EQ(st.Win_Top, 30);
    EXPECT_EQ(st.Win_State, 2);  // "max": maximized as a new file
    EXPECT_EQ(st.Snip_Max, 2);   // "2.5"
    EXPECT_EQ(st.LP_Every, 12);  // "12.5 "
    ASSERT_EQ(log.entries().size(), 1);
    // Neighbouring items are joined, so 9, 10 and 11 read as "9 to 11". Item 6 is not listed
    // because its False was readable and merely overridden; numbers that were rounded or had
    // blanks around them do not count as damage either.
    EXPECT_TRUE(log.entries()[0].contains("items 3, 7, 9 to 11, 16 were")) << log.entries()[0].toStdString();

    // The same start rewrites line 6 as True.
    BP_Ini();
    // The lines end in CR LF, so a split at LF leaves the CR on each. The index is one less than
    // the item number: lines[7] is item 8, the 7.5 that was rounded.
    const QList<QByteArray> lines = iniBytes().split('\n');
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[5], QByteArray("True\r"));
    EXPECT_EQ(lines[7], QByteArray(" 8\r"));
}

TEST_F(BpIniTest, WriteFailureIsSilent) {
    useFixture("saved.ini");
    // No path below a regular file can be opened, not even by root, so both writing and reading
    // are sure to fail.
    qputenv("SNV_HOME", QFile::encodeName(home_.filePath("djbp.ini")));  // the install folder is a file
    BP_Ini();
    BP_Read();  // nothing to read either: start values stay
    // 1 is the start value; a 3 would mean that the failed read had filled in the values of a new
    // file.
    EXPECT_EQ(state().Snip_Max, 1);
    // The variable belongs to the whole process, so it is put back before the ASSERT below can
    // leave the test.
    qputenv("SNV_HOME", home_.path().toUtf8());
    QFile fixture(QStringLiteral(SNV_FIXTURES "/djbp/saved.ini"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(iniBytes(), fixture.readAll());  // untouched
}

}  // namespace snv
