#include "player/requests/mailfrm.h"

#include "platform/itemfile.h"
#include "platform/layout.h"
#include "platform/text.h"
#include "player/startup/snviis_ini.h"
#include "player/state.h"

namespace snv {

Mailfrm::Mailfrm() {
    setCaption(QStringLiteral("Sonvare Internet Request Interface"));
    Move(0, 2940, 6750, 3800);

    Place(Frame1, {120, 120, 2880, 3000}, QStringLiteral("Timing And Stats For Auto Request Features"));
    Place(Check1, {120, 300, 1200, 255}, QStringLiteral("Enabled"),
          QStringLiteral("Enabel Or Disable Auto Requests Downloading"));
    Place(Check2, {1440, 300, 1200, 255}, QStringLiteral("Auto Load"),
          QStringLiteral("Load Internet interface on System Startup"));
    Combo2.setToolTipText(QStringLiteral("Minimum Time between each Request Check"));
    for (int minutes : {5,  6,  7,  8,  9,   10,  15,  20,  25,  30,  35,  40,  45,  50,
                        55, 60, 75, 90, 120, 150, 180, 240, 300, 360, 420, 480, 540, 600})
        Combo2.AddItem(NumText(minutes));
    Combo2.setText(QStringLiteral("5"));
    Combo2.Move(120, 660, 1000, 315);
    Place(Label2, {1200, 700, 1600, 255}, QStringLiteral("Time Interval Minutes"));
    Place(Command3, {120, 1100, 1000, 375}, QStringLiteral("Save"), QStringLiteral("Save Internet config Now."));
    Place(Label15, {120, 1600, 1400, 255}, QStringLiteral("Total Requests"));
    Place(Label14, {1600, 1600, 1000, 255}, QStringLiteral("0"), QStringLiteral("Total DIRECT requests found"));
    Place(Label11, {120, 1960, 1400, 255}, QStringLiteral("Current Line Cnt"));
    Place(Label12, {1600, 1960, 1000, 255}, QStringLiteral("0"),
          QStringLiteral("This Keeps track of the current Direct Request line to get info from"));
    Label4.Move(120, 3200, 2880, 255);

    Place(Frame2, {3120, 120, 3480, 3000}, QStringLiteral("Web Requests"));
    int top = 300;
    for (Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9}) {
        l->setCaption(QStringLiteral("none"));
        l->Move(120, top, 3240, 255);
        top += 300;
    }

    Check1.Click = [this] { Check1_Click(); };
    Check2.Click = [this] { Check2_Click(); };
    Combo2.Click = [this] { Combo2_Click(); };
    Command3.Click = [this] { Command3_Click(); };

    TimerMail.setHandler([this] { TimerMail_Timer(); });
    TimerMail.setInterval(10000);
    TimerMail.setEnabled(true);
}

void Mailfrm::Form_Load() {
    Snv1State& st = state();
    DataReq.setDatabaseName(st.DB_Path);
    Label4.setCaption(QStringLiteral("StandBy"));
    DataReq.setRecordSource(QStringLiteral("Title Sort"));
    DataReq.Refresh();
    if (st.Dir_Interval < 1) st.Dir_Interval = 5;
    SNVi_ini();
    if (!TimerMail.Enabled()) st.Dir_MinLeft = st.Dir_Interval;
    TimerMail.setEnabled(st.Dir_On);
    Check1.setValue(st.Dir_On ? 1 : 0);
    Check2.setValue(st.Dir_AutoLoad ? 1 : 0);
    Combo2.setText(Str(st.Dir_Interval));
    st.Dir_Line = 0;
    Label12.setCaption(Str(st.Dir_LineSaved));
}

void Mailfrm::SNVi_ini() {
    Snv1State& st = state();
    ItemReader r(SnviisIniPath());
    if (!r.isOpen()) return;
    QString item;
    auto flag = [&](bool& into) {
        bool ok = false;
        if (!r.read(item)) return false;
        const bool b = ParseBool(item, &ok);
        if (ok) into = b;
        return ok;
    };
    auto whole = [&](int& into) {
        if (!r.read(item)) return false;
        into = CInt(Val(item));
        return true;
    };
    auto caption = [&](Label& into) {
        if (!r.read(item)) return false;
        into.setCaption(item);
        return true;
    };
    if (!flag(st.Dir_On) || !flag(st.Dir_AutoLoad) || !whole(st.Dir_Interval)) return;
    if (!r.read(item)) return;  // the service name, always "SNVMS Direct"
    if (!r.read(item)) return;
    st.Dir_File = item;
    for (Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9})
        if (!caption(*l)) return;
    if (!whole(st.Dir_Line) || !whole(st.Dir_LineSaved)) return;
    caption(Label14);
}

void Mailfrm::SNVi_Sav() {
    const Snv1State& st = state();
    ItemWriter w(SnviisIniPath(), ItemWriter::Mode::Replace, /*atomic=*/true);
    w.writeText(BoolText(st.Dir_On));
    w.writeText(BoolText(st.Dir_AutoLoad));
    w.writeText(NumText(st.Dir_Interval));
    w.writeText(QStringLiteral("SNVMS Direct"));
    w.writeText(QStringLiteral("c:\\ktrvsnv\\newreq.snf"));
    for (const Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9}) w.writeText(l->Caption());
    w.writeText(NumText(st.Dir_Line));
    w.writeText(NumText(st.Dir_LineSaved));
    w.writeText(Label14.Caption());
    w.close();
}

void Mailfrm::Check1_Click() {
    state().Dir_On = Check1.Value() == 1;
    TimerMail.setEnabled(state().Dir_On);
}

void Mailfrm::Check2_Click() { state().Dir_AutoLoad = Check2.Value() == 1; }

void Mailfrm::Combo2_Click() {
    Snv1State& st = state();
    st.Dir_Interval = CInt(Val(Combo2.Text()));
    st.Dir_MinLeft = st.Dir_Interval;
}

void Mailfrm::Command3_Click() { SNVi_Sav(); }

// The intake checks come with the request intake; until then the tick has
// nothing to check.
void Mailfrm::TimerMail_Timer() {}

}  // namespace snv
