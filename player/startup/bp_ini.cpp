/*
 * Loads the block, playout and window settings from an 18-line file into state() and writes them
 * back. The lines carry no names, so kDefaults, BP_Read and BP_Ini must keep the same order.
 * BP_Read makes a missing file before opening it, and a file that ends early leaves the later
 * fields as they were.
 */
#include "player/startup/bp_ini.h"

#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player/state.h"

#include <QFileInfo>

namespace snv {

namespace {

const char* const kDefaults[18] = {"0", "0", "2", "5", "False", "True", "False", "7", "0",
                                   "True", "2", "210", "7950", "11565", "525", "2", "3", "15"};

void writeDefaults() {
    ItemWriter w(BpIniPath());
    for (const char* line : kDefaults) w.writeText(QString::fromLatin1(line));
    w.close();
}

}  // namespace

void BP_Read() {
    Snv1State& st = state();
    if (!QFileInfo::exists(MapPath(BpIniPath()))) writeDefaults();

    ItemReader r(BpIniPath());
    if (r.isOpen()) {
        QString item;
        // The block switches are on only for exactly 1; a missing line is off.
        st.TwoFor_On = r.read(item) && Val(item) == 1;
        st.TwoFor_Tue = r.read(item) && Val(item) == 1;

        // Lines 3..18 in order; the first line missing ends the reading.
        auto number = [&](double& v) {
            // Leaves v untouched when the line is missing, so the field keeps its earlier value.
            if (!r.read(item)) return false;
            v = Val(item);
            return true;
        };
        auto whole = [&](int& v) {
            double d = 0;
            if (!number(d)) return false;
            v = CInt(d);
            return true;
        };
        auto word = [&](bool& v) {
            if (!r.read(item)) return false;
            v = IsTrueWord(item);
            return true;
        };
        double height = 0;
        // Called on the spot, so that a return ends only the reading and the code after it in
        // BP_Read still runs. A file of 9 lines sets the fields up to Anti_Skip and leaves Mq_Show
        // and the rest alone.
        [&] {
            if (!whole(st.Blk_Songs)) return;
            if (!whole(st.Blk_Chars)) return;
            if (!word(st.Video_On)) return;
            if (!word(st.Ply7_Mode)) return;
            st.Ply7_Mode = true;  // every run starts in the silent change-over mode
            if (!word(st.CD_Shown)) return;
            if (!whole(st.Ply7_MixIni)) return;
            if (!whole(st.Anti_Skip)) return;
            if (!word(st.Mq_Show)) return;
            if (!whole(st.Log_Mode)) return;
            if (!number(st.Win_Left)) return;
            // Goes through a local so that the height is made whole before it reaches the field.
            if (!number(height)) return;
            st.Win_Height = static_cast<double>(CLng(height));
            if (!number(st.Win_Width)) return;
            if (!number(st.Win_Top)) return;
            if (!whole(st.Win_State)) return;
            if (!whole(st.Snip_Max)) return;
            whole(st.LP_Every);
        }();
    }
    // Stands outside the open test, so Ply7_Mix follows Ply7_MixIni even when no file could be
    // read.
    st.Ply7_Mix = st.Ply7_MixIni;
}

void BP_Ini() {
    const Snv1State& st = state();
    ItemWriter w(BpIniPath(), ItemWriter::Mode::Replace, /*atomic=*/true);
    if (!w.isOpen()) return;
    // Written as digits because BP_Read compares the number with 1; the word True has no number in
    // it and would read as off.
    w.writeText(st.TwoFor_On ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeText(st.TwoFor_Tue ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeNumber(st.Blk_Songs);
    w.writeNumber(st.Blk_Chars);
    w.writeBool(st.Video_On);
    w.writeBool(st.Ply7_Mode);
    w.writeBool(st.CD_Shown);
    w.writeNumber(st.Ply7_MixIni);
    w.writeNumber(st.Anti_Skip);
    w.writeBool(st.Mq_Show);
    w.writeNumber(st.Log_Mode);
    w.writeNumber(st.Win_Left);
    w.writeNumber(st.Win_Height);
    w.writeNumber(st.Win_Width);
    w.writeNumber(st.Win_Top);
    w.writeNumber(st.Win_State);
    w.writeNumber(st.Snip_Max);
    w.writeNumber(st.LP_Every);
    w.close();
}

}  // namespace snv
