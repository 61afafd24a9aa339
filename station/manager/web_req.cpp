/*
 * Builds the settings window and moves its contents to and from one flat list of text items.
 * WebSy_in spreads the items over the fields by position, and WebSy_out checks the fields, gathers
 * them in the same order, writes them and reads them back. The first item belongs to a box on the
 * main window, so both methods reach into that form too. Two flags in the shared station state
 * keep the two from starting each other out of turn.
 */
#include "station/manager/web_req.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/text.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/media_sync.h"
#include "station/state.h"

namespace snv::station {

namespace {

// Joined with no separator, so Host_Path must already end in one.
QString syncPath() { return state().Host_Path + MediaSyncFile(); }

QString boxText(const CheckBox& box) { return QString::number(box.Value()); }

// Sets the flag for the life of the object.
struct FlagOn {
    // Keeps a reference to the flag, so every way out of the scope, an early return or an
    // exception included, clears it and the busy screen.
    explicit FlagOn(bool& f) : flag(f) {
        flag = true;
        Screen::SetBusy(true);
    }
    ~FlagOn() {
        Screen::SetBusy(false);
        flag = false;
    }
    bool& flag;
};

}  // namespace

WebReq::WebReq() {
    setCaption(QStringLiteral("Setup"));
    Move(1200, 1200, 9000, 6300);
    Place(Label3, {120, 120, 3600, kLabelHeight}, QStringLiteral("Select Enable 1 to view"));
    const QStringList times = SyncTimeList();
    for (int i = 0; i < kSyncSources; ++i) {
        const QString n = QString::number(i + 1);
        Place(Check2.add(i), {120.0 + i * 1200, 420, 1100, kCheckBoxHeight}, QStringLiteral("Enable ") + n);
        Frame& frame = Frame1.add(i);
        Place(frame, {120, 840, 8640, 4500}, QStringLiteral("Source ") + n);
        // The source's fields are children of this frame, so showing or hiding it does the same
        // for all of them.
        frame.setVisible(false);
        Place(Label1.add(i, &frame), {120, 300, 4000, kLabelHeight}, QStringLiteral("URL Source"));
        Place(Text1.add(i, &frame), {120, 600, 8280, kComboHeight});
        Text1(i).setText(DefaultSyncUrl(i + 1));
        Place(Label2.add(i, &frame), {120, 1020, 4000, kLabelHeight}, QStringLiteral("Target File"));
        Place(Text2.add(i, &frame), {120, 1320, 8280, kComboHeight});
        Text2(i).setText(DefaultSyncTarget(i + 1));
        for (int k = 0; k < kSlotsPerSource; ++k) {
            // Slots run on across the sources: with four per source, i = 2 and k = 1 give slot 9.
            const int slot = kSlotsPerSource * i + k;
            Place(Check1.add(slot, &frame), {120, 1800.0 + k * 600, 300, kCheckBoxHeight});
            ComboBox& list = Combo2.add(slot, &frame);
            Place(list, {480, 1800.0 + k * 600, 1800, kComboHeight}, {}, QStringLiteral("Break Starting Time"));
            for (const QString& t : times) list.AddItem(t);
            list.setText(NoSyncTime());
            list.setBackColor(kNoTimeColor);
        }
    }
    Place(Command1, {7560, 5460, 1200, kButtonHeight}, QStringLiteral("Hide"));

    // Attached once the loop has created all the controls, because a save reads the fields of
    // every source, not just the one left.
    Check2.setup([this](int i, CheckBox& box) {
        box.Click = [this, i] { Check2_Click(i); };
        box.LostFocus = [this] { WebSy_out(); };
    });
    for (ControlArray<TextBox>* boxes : {&Text1, &Text2})
        boxes->setup([this](int, TextBox& box) { box.LostFocus = [this] { WebSy_out(); }; });
    Check1.setup([this](int, CheckBox& box) { box.LostFocus = [this] { WebSy_out(); }; });
    Combo2.setup([this](int, ComboBox& list) { list.LostFocus = [this] { WebSy_out(); }; });
    Command1.Click = [this] { Command1_Click(); };
}

// The read must come first: a save before it would overwrite the stored settings with the
// constructor's defaults.
void WebReq::Form_Load() {
    WebSy_in();
    WebSy_out();
}

// Changes only what is visible; the tick itself is stored when the box loses focus.
void WebReq::Check2_Click(int Index) { Frame1(Index).setVisible(Check2(Index).Value() == 1); }

void WebReq::Command1_Click() { Hide(); }

void WebReq::WebSy_in() {
    SnvstState& st = state();
    if (st.Sy_Loaded) return;
    FlagOn reading(st.Sy_Loaded);
    // Each item goes to its field as it is read; a short file leaves the rest as they are.
    const QStringList items = ReadMediaSync(syncPath());
    frmStationMgr& main = frmStationMgr::instance();
    // The position alone decides the field, so these ranges must match the order in which
    // WebSy_out appends.
    for (int n = 0; n < items.size(); ++n) {
        const QString& item = items[n];
        Skip("WebSy_in", [&] {
            if (n < kSyncUrlItem) main.Check2.setValue(CInt(Val(item)));
            else if (n < kSyncTargetItem) Text1(n - kSyncUrlItem).setText(item);
            else if (n < kSyncSlotItem) Text2(n - kSyncTargetItem).setText(item);
            else if (n < kSyncEnableItem) {
                // Each slot takes two items, box then time: offset 5 gives slot 2 and, being odd,
                // its time, whose leading "#" is dropped.
                const int slot = (n - kSyncSlotItem) / 2;
                if ((n - kSyncSlotItem) % 2 == 0) Check1(slot).setValue(CInt(Val(item)));
                else Combo2(slot).setText(item.mid(1));
            } else Check2(n - kSyncEnableItem).setValue(CInt(Val(item)));
        });
    }
}

void WebReq::WebSy_out() {
    SnvstState& st = state();
    // Skipped inside another save (its messages are open) and during a read.
    if (st.Sy_Busy || st.Sy_Loaded) return;
    // Marked before the checks, because a message box takes the focus and can set off LostFocus
    // again.
    FlagOn saving(st.Sy_Busy);
    QStringList items;
    items << boxText(frmStationMgr::instance().Check2);
    // The sources' URLs, then their targets: an enabled source breaking a
    // rule is disabled and gets the default text. A disabled source is
    // stored as typed.
    struct Field {
        ControlArray<TextBox>& boxes;
        QString (*error)(const QString&);
        QString fallback;
    };
    const Field fields[] = {{Text1, SyncUrlError, DefaultSyncUrl(1)}, {Text2, SyncTargetError, DefaultSyncTarget(1)}};
    for (const Field& f : fields) {
        for (int i = 0; i < kSyncSources; ++i) {
            const QString text = f.boxes(i).Text();
            const QString error = f.error(text);
            // A source disabled over its URL is no longer enabled when the targets are checked, so
            // it gives one message and its target stays as typed.
            if (!error.isEmpty() && Check2(i).Value() == 1) {
                MsgBox(SyncDisableMessage(error, text, i + 1), vbOKOnly);
                Check2(i).setValue(0);
                f.boxes(i).setText(f.fallback);
            }
            // Read again from the box, since the text taken above may just have been replaced.
            items << f.boxes(i).Text();
        }
    }
    for (int slot = 0; slot < kSyncSlots; ++slot) {
        ComboBox& list = Combo2(slot);
        // Text that is not a valid time becomes "no time", and a slot without a time cannot stay
        // ticked.
        if (!IsSyncTime(list.Text())) list.setText(NoSyncTime());
        const bool none = IsNoSyncTime(list.Text());
        if (none) Check1(slot).setValue(0);
        list.setBackColor(none ? kNoTimeColor : kTimeColor);
        items << boxText(Check1(slot)) << QStringLiteral("#") + list.Text();
    }
    // These come after the checks above, which may have cleared some of the boxes.
    for (int i = 0; i < kSyncSources; ++i) {
        items << boxText(Check2(i));
        Frame1(i).setVisible(Check2(i).Value() == 1);
    }
    // On failure the read back is left out, so the old file does not replace what the operator
    // entered.
    if (!WriteMediaSync(syncPath(), items)) {
        Notice("WebSy_out", QStringLiteral("the media sync settings cannot be written to ") + syncPath());
        return;
    }
    // Read back while the save is still marked, so no field it sets starts another one.
    WebSy_in();
}

}  // namespace snv::station
