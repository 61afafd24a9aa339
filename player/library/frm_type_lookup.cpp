#include "player/library/frm_type_lookup.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <utility>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "player/library/category_weights.h"
#include "player/state.h"

namespace snv {

namespace {
// The character of the Escape key.
constexpr int kEscape = 27;

// Hands Escape in a weights box to the box's key handler. The key is taken
// here, so the box does not act on it too.
class EscapeKey : public QObject {
public:
    EscapeKey(std::function<void(int)> handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        runEvent([this] { handler_(kEscape); });
        return true;
    }

private:
    std::function<void(int)> handler_;
};

void onEscape(ComboBox& box, std::function<void(int)> handler) {
    auto* combo = static_cast<QComboBox*>(box.widget());
    auto* keys = new EscapeKey(std::move(handler), combo);
    // The edit field has the keys while the operator types.
    combo->installEventFilter(keys);
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(keys);
}
}  // namespace

frmTypeLookup::frmTypeLookup() {
    setCaption(QStringLiteral("Type / Genre Lookup"));
    Move(0, 0, 8400, 6000);

    Label1.setCaption(QStringLiteral(
        "This screen allows you to enter master categories / Geners to pick from in the Program Director. "
        "Duplicates will not be accepted."));
    Label1.Move(120, 120, 4080, 1095);
    lblFields.add(0).setCaption(QStringLiteral("Type:"));
    lblFields(0).Move(120, 1335, 735, 255);
    txtFields.add(0).Move(900, 1300, 3300, 315);
    Label6.setCaption(QStringLiteral(
        "This is a MASTER record and cannot be deleted. Master Geners are used as lookup in your web pages. "
        "PRESS Add to enter a NEW Genre"));
    Label6.Move(120, 1740, 4080, 855);
    Label6.setVisible(false);

    Frame1.setCaption(QStringLiteral("Programming Weight Monitor"));
    Frame1.setToolTipText(QStringLiteral("Advanced Scheduling Use Only"));
    Frame1.Move(4320, 120, 3840, 2400);
    Frame1.setVisible(false);
    lblWeight.setCaption(QStringLiteral("Programming Weight"));
    lblWeight.Move(120, 300, 3600, 255);
    Combo9.setToolTipText(QStringLiteral("Enter a number from 1 to 20 for this category. 20 = Highest plays"));
    Combo9.Move(120, 570, 1215, 315);
    for (int i = 1; i <= 20; ++i) Combo9.AddItem(QString::number(i));
    lblCount.setCaption(QStringLiteral("Current Count, Set to 99 to disable"));
    lblCount.Move(120, 1020, 3600, 255);
    Combo1.Move(120, 1290, 1215, 315);
    for (int i = 0; i <= 19; ++i) Combo1.AddItem(QString::number(i));
    Combo1.AddItem(QStringLiteral("99"));

    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Type Lookup] Order by [Type]"));
    datPrimaryRS.Move(120, 2640, 4080, 345);
    Data1.setRecordSource(QStringLiteral("DSearch"));
    Data1.setVisible(false);
    Data2.setRecordSource(QStringLiteral("DSearch"));
    Data2.setVisible(false);

    cmdAdd.setCaption(QStringLiteral("&Add"));
    cmdAdd.Move(4320, 2640, 1215, 345);
    cmdDelete.setCaption(QStringLiteral("&Delete"));
    cmdDelete.Move(5632, 2640, 1215, 345);
    cmdClose.setCaption(QStringLiteral("&Close"));
    cmdClose.Move(6945, 2640, 1215, 345);

    Label2.setCaption(QStringLiteral("Currently Active"));
    Label2.Move(120, 3120, 3600, 255);
    Label3.Move(120, 3420, 8040, 600);
    Label4.setCaption(QStringLiteral("Currently Disabled"));
    Label4.Move(120, 4140, 3600, 255);
    Label5.Move(120, 4440, 8040, 600);

    bindings_.push_back(std::make_unique<TextBoxBinding>(txtFields(0), QStringLiteral("Type")));
    bindings_.push_back(std::make_unique<WholeNumberComboBinding>(
        Combo9, QStringLiteral("ValidFiles"), 1, 20,
        QStringLiteral("a programming weight (a whole number from 1 to 20)")));
    bindings_.push_back(std::make_unique<ComboBoxBinding>(Combo1, QStringLiteral("ExcludeFiles")));
    datPrimaryRS.bind(bindings_[0].get());
    Data1.bind(bindings_[1].get());
    Data1.bind(bindings_[2].get());

    cmdAdd.Click = [this] { cmdAdd_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
    Combo9.LostFocus = [this] { Combo9_LostFocus(); };
    Combo1.LostFocus = [this] { Combo1_LostFocus(); };
    onEscape(Combo9, [this](int KeyAscii) { Combo9_KeyPress(KeyAscii); });
    onEscape(Combo1, [this](int KeyAscii) { Combo1_KeyPress(KeyAscii); });
    QObject::connect(&datPrimaryRS, &DataControl::Reposition, this, [this] { datPrimaryRS_Reposition(); });
    QObject::connect(&datPrimaryRS, &DataControl::Validate, this,
                     [this](int* action, bool* save) { datPrimaryRS_Validate(action, save); });
}

// The window object is made anew at every load, so the synchronisation that
// comes with its creation runs here, once its data controls have the database.
void frmTypeLookup::Form_Load() {
    for (DataControl* d : {&datPrimaryRS, &Data1, &Data2}) d->setDatabaseName(state().DB_Path);
    // The weights first: the categories' first row then finds its weights row.
    for (DataControl* d : {&Data1, &Data2, &datPrimaryRS})
        Skip("frmTypeLookup: open", [d] {
            if (!d->Refresh()) Fail(d->RecordSource() + QStringLiteral(": ") + d->lastError());
        });
    Chk_TypeLk();
    Sync_Wts();
    // A pass leaves the categories past their end: the window shows the first.
    Recordset& categories = datPrimaryRS.Recordset();
    if (categories.Eof() && categories.RecordCount() > 0) categories.MoveFirst();
}

void frmTypeLookup::Form_Unload(int& Cancel) {
    // A weights row refused on the way out has been said; the window goes
    // without it, and the pass below moves the rows.
    Data1.UpdateControls();
    Sync_Wts();
}

void frmTypeLookup::Chk_TypeLk() {
    const CategoryKind kind = categoryKind(datPrimaryRS.Recordset());
    if (kind == CategoryKind::NoRow) return;
    const bool builtIn = kind == CategoryKind::BuiltIn;
    cmdDelete.setVisible(!builtIn);
    Label6.setVisible(builtIn);
    txtFields(0).setEnabled(!builtIn);
}

void frmTypeLookup::refreshWeights() {
    Data1.refreshUnattended([this] { showCurrentWeights(); });
}

void frmTypeLookup::showCurrentWeights() { followCategory(datPrimaryRS.Recordset(), Data1.Recordset()); }

void frmTypeLookup::Sync_Wts() { syncWeights(datPrimaryRS.Recordset(), Data1.Recordset()); }

void frmTypeLookup::cmdAdd_Click() {
    MsgBox(QStringLiteral("Enter a new Category in the Type box"), vbOKOnly);
    Skip("frmTypeLookup: Add", [this] {
        if (!datPrimaryRS.Recordset().AddNew()) Fail(datPrimaryRS.Recordset().lastError());
    });
    cmdDelete.setVisible(true);
    Label6.setVisible(false);
    txtFields(0).setEnabled(true);
}

void frmTypeLookup::cmdDelete_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    if (rs.editMode() == Recordset::EditMode::AddNew) {
        // A category not stored yet is dropped; nothing is deleted.
        rs.CancelUpdate();
        return;
    }
    // The weights row stays behind.
    if (!rs.hasCurrentRow() || !rs.Delete()) return;
    if (!rs.MoveNext()) return;
    if (rs.Eof()) rs.MoveFirst();
}

void frmTypeLookup::cmdClose_Click() { Unload(); }

void frmTypeLookup::datPrimaryRS_Reposition() {
    followCategory(datPrimaryRS.Recordset(), Data1.Recordset());
    Chk_TypeLk();
    Refresh();
}

// The weights row of the category being left is stored first (a weight
// refused is said and dropped), so that the weights follow the new category.
// Not on the way out of the window: its own data control stores the row then,
// and keeps a refused one for the operator where the program stays.
// A name of blanks only is not stored (a new row without one is dropped).
// A save the table refuses (a name already there) is dropped by the data
// control without a message; either way the stored row keeps its name.
void frmTypeLookup::datPrimaryRS_Validate(int* Action, bool* Save) {
    using A = RecordsetObserver::Action;
    const auto action = static_cast<A>(*Action);
    if (action != A::Close && action != A::Unload && action != A::Cancel) Data1.updateOrUndo();
    if (*Save && txtFields(0).Text().trimmed().isEmpty()) *Save = false;
}

void frmTypeLookup::weightsBoxLeft(ComboBox& box) {
    // Focus that goes to another window or to the box's own list stays in
    // the box as far as the window is concerned: the operator has not left
    // it. A window on its way out stores its rows itself.
    if (!isLoaded() || !operatorEvent()) return;
    const QWidget* now = box.widget()->window()->focusWidget();
    if (!now || now == box.widget() || box.widget()->isAncestorOf(now)) return;
    Data1.updateOrUndo();
}

void frmTypeLookup::Combo9_LostFocus() { weightsBoxLeft(Combo9); }

void frmTypeLookup::Combo1_LostFocus() { weightsBoxLeft(Combo1); }

// Escape shows the stored weight and count again.
void frmTypeLookup::Combo9_KeyPress(int KeyAscii) {
    if (KeyAscii == kEscape) Data1.UpdateControls();
}

void frmTypeLookup::Combo1_KeyPress(int KeyAscii) { Combo9_KeyPress(KeyAscii); }

}  // namespace snv
