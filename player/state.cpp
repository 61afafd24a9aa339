/*
 * Gives the program's shared state its start values and keeps the slot table's parallel arrays in
 * step. The constructor clears both slot tables first, then sets the values that depend on the
 * clock or differ from their declarations. Everything else reaches the one instance through
 * state(), and resetState() overwrites that instance in place.
 */
#include "player/state.h"

#include "platform/datetime.h"
#include "platform/text.h"

namespace snv {

// The year is not part of the name, so the same day of another year gives the same file name.
QString LogFileName(double date) {
    return QStringLiteral("C:\\ktrvsnv\\djl") + Str(Month(date)) + Str(Day(date)) + QStringLiteral(".log");
}

void SlotTable::clear(int slot) {
    // A slot outside 1..15 is ignored, which also keeps element 0 untouched.
    if (slot < 1 || slot > kSlots) return;
    Sl_File[slot].clear();
    Sl_Title[slot].clear();
    // An empty slot counts as done, and its end is -1. Both differ from the zeros of the
    // declarations, so a new SlotTable is not yet a cleared one.
    Sl_Done[slot] = 1;
    Sl_State[slot] = kSlEmpty;
    Sl_RecId[slot] = 0;
    Sl_Special[slot] = 0;
    Sl_Vol[slot] = 0;
    Sl_Start[slot] = 0;
    Sl_End[slot] = -1;
    Sl_MixIn[slot] = 0;
    Sl_MixOut[slot] = 0;
    Sl_FadeIn[slot] = false;
    Sl_FadeOut[slot] = false;
    Sl_Skipped[slot] = false;
    Sl_Len[slot] = 0;
    Sl_Req[slot] = false;
}

void SlotTable::copyItem(int from, int to) {
    // Both numbers are checked before anything is copied, so a bad one leaves the target whole. A
    // field added to the table needs a line in clear and copySlotFrom, and here too if it belongs
    // to the item.
    if (from < 1 || from > kSlots || to < 1 || to > kSlots) return;
    Sl_File[to] = Sl_File[from];
    Sl_Title[to] = Sl_Title[from];
    Sl_RecId[to] = Sl_RecId[from];
    Sl_Vol[to] = Sl_Vol[from];
    Sl_Start[to] = Sl_Start[from];
    Sl_End[to] = Sl_End[from];
    Sl_MixIn[to] = Sl_MixIn[from];
    Sl_MixOut[to] = Sl_MixOut[from];
    Sl_FadeIn[to] = Sl_FadeIn[from];
    Sl_FadeOut[to] = Sl_FadeOut[from];
    Sl_Skipped[to] = Sl_Skipped[from];
    Sl_Len[to] = Sl_Len[from];
    Sl_Req[to] = Sl_Req[from];
}

void SlotTable::copySlotFrom(const SlotTable& other, int slot) {
    if (slot < 1 || slot > kSlots) return;
    Sl_File[slot] = other.Sl_File[slot];
    Sl_Title[slot] = other.Sl_Title[slot];
    Sl_Done[slot] = other.Sl_Done[slot];
    Sl_State[slot] = other.Sl_State[slot];
    Sl_RecId[slot] = other.Sl_RecId[slot];
    Sl_Special[slot] = other.Sl_Special[slot];
    Sl_Vol[slot] = other.Sl_Vol[slot];
    Sl_Start[slot] = other.Sl_Start[slot];
    Sl_End[slot] = other.Sl_End[slot];
    Sl_MixIn[slot] = other.Sl_MixIn[slot];
    Sl_MixOut[slot] = other.Sl_MixOut[slot];
    Sl_FadeIn[slot] = other.Sl_FadeIn[slot];
    Sl_FadeOut[slot] = other.Sl_FadeOut[slot];
    Sl_Skipped[slot] = other.Sl_Skipped[slot];
    Sl_Len[slot] = other.Sl_Len[slot];
    Sl_Req[slot] = other.Sl_Req[slot];
}

void SlotTable::clearAll() {
    for (int slot = 1; slot <= kSlots; ++slot) clear(slot);
}

// The members not set here take their start values from the declarations.
Snv1State::Snv1State() {
    // Needed because the declarations alone leave Sl_Done and Sl_End at 0.
    Sl_Table.clearAll();
    Ply7_Next.clearAll();

    const double now = Now();
    const double today = Date();

    // The daily log's name keeps the program's Windows form; it is mapped
    // when the file is opened.
    Log_Path = LogFileName(today);

    // fill also sets element 0, while the loops below start at 1 and leave element 0 an empty
    // string.
    Blk_Titles.fill(QStringLiteral("a"));
    Blk_Prev.fill(QStringLiteral("a"));
    Blk_Artist = QStringLiteral("a");

    for (int i = 1; i <= 100; ++i) Act_Cat[i] = QStringLiteral("NONE");
    Ovr_Delay = TimeSerial(0, 5, 0);
    Ovr_Until = now;
    Q_Len = now;
    Q_Ahead = now;
    Q_End = today;
    Sched_Time = today;

    Mq_Path = QStringLiteral("c:\\ktrvsnv\\manual\\snvhead1.htm");
    for (int i = 1; i <= 11; ++i) Hist_Lines[i] = QStringLiteral("None");

    for (int i = 1; i <= 5; ++i) Dir_Recent[i] = QStringLiteral("None");
    Dir_LastTime = now;
}

Snv1State& state() {
    // Built on the first call, so the dated values come from that moment. The constructor must not
    // call state() itself, as the instance is still being built.
    static Snv1State s;
    return s;
}

// Assigns into the existing object, so references already taken from state() stay valid and see
// the start values.
void resetState() { state() = Snv1State(); }

}  // namespace snv
