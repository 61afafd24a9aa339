/*
 * An editable combo box whose entries come from one field of a data control's rows, through a
 * ColumnListModel. Filling is lazy: a refresh or a new field while the box is hidden only sets
 * stale_, and the load happens when the box is shown or the entries are needed. The edit text
 * stands apart from the list and survives a reload. Typing marks an entry by its beginning, and
 * the mark is scrolled to the top while the list is open or when it opens.
 */
#include "platform/dbcombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <climits>
#include <functional>

#include "platform/columnlist.h"
#include "platform/datacontrol.h"
#include "platform/event.h"

namespace snv {

namespace {

// A combo box whose list, as it opens, is placed by its owner.
class MarkingComboBox : public QComboBox {
public:
    MarkingComboBox(QWidget* parent, std::function<void()> opened) : QComboBox(parent), opened_(std::move(opened)) {}
    void showPopup() override {
        QComboBox::showPopup();
        // Runs after the base call, since showMarked does nothing until the list is visible.
        opened_();
    }

private:
    std::function<void()> opened_;
};

}  // namespace

DBCombo::DBCombo(Container* on, DataControl* rowSource)
    : Control(new MarkingComboBox(parentWidget(on), [this] { showMarked(); }), QPalette::Base, vbWindowBackground,
              QPalette::Text, vbWindowText),
      combo_(static_cast<QComboBox*>(widget())),
      model_(new ColumnListModel(combo_)) {
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // Without this, Qt's default completer would finish the operator's typing by itself.
    combo_->setCompleter(nullptr);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setModel(model_);
    // A long list lays out without measuring every entry.
    if (auto* list = qobject_cast<QListView*>(combo_->view())) list->setUniformItemSizes(true);
    combo_->setCurrentIndex(-1);
    // textEdited fires for the operator's typing only; a text set by the program raises Change in
    // setText instead.
    QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this] {
        markTyped();
        runEvent(Change);
    });
    QObject::connect(combo_, &QComboBox::activated, [this] { runEvent(Click); });
    onShow(combo_, [this] { ensureLoaded(); });
    follow(rowSource);
}

DBCombo::~DBCombo() = default;

void DBCombo::follow(DataControl* rowSource) {
    // Drops the previous connection first, so only the present row source causes a refill. A null
    // source leaves the box following nothing.
    QObject::disconnect(refreshed_);
    rowSource_ = rowSource;
    if (rowSource) refreshed_ = QObject::connect(rowSource, &DataControl::refreshed, combo_, [this] { ReFill(); });
}

void DBCombo::setRowSource(DataControl* rowSource, const QString& listField) {
    follow(rowSource);
    setListField(listField);
}

void DBCombo::setListField(const QString& field) {
    listField_ = field;
    ReFill();
}

void DBCombo::ReFill() {
    if (!combo_->isVisible()) {
        stale_ = true;
        return;
    }
    load();
}

// Const because readers such as ListCount call it; the cast lets them trigger the postponed load.
void DBCombo::ensureLoaded() const {
    if (stale_) const_cast<DBCombo*>(this)->load();
}

void DBCombo::markTyped() {
    ensureLoaded();
    marked_ = model_->firstBeginning(Text());
    // The model is indexed by int, so an entry beyond that range is left unmarked.
    if (marked_ > INT_MAX) marked_ = -1;
    showMarked();
}

void DBCombo::showMarked() {
    QAbstractItemView* list = combo_->view();
    if (marked_ < 0 || !list || !list->isVisible()) return;
    const QModelIndex entry = model_->index(static_cast<int>(marked_));
    list->setCurrentIndex(entry);
    list->scrollTo(entry, QAbstractItemView::PositionAtTop);
}

// Clears stale_ first, so the postponed load is not started again. The mark is dropped because it
// indexed the old entries, and the text is saved and put back since changing the model's entries
// can alter it. Signals are blocked to keep the refill from looking like a choice by the operator.
void DBCombo::load() {
    stale_ = false;
    marked_ = -1;
    const QString text = Text();
    const int ordinal = rowSource_ ? rowSource_->Recordset().fieldOrdinal(listField_) : -1;
    QSignalBlocker block(combo_);
    model_->load(rowSource_, ordinal);
    combo_->setCurrentIndex(-1);
    combo_->setEditText(text);
}

long long DBCombo::ListCount() const {
    ensureLoaded();
    return model_->count();
}

QString DBCombo::List(long long index) const {
    ensureLoaded();
    return model_->text(index);
}

QString DBCombo::Text() const { return combo_->currentText(); }

void DBCombo::setText(const QString& text) {
    // Setting the text already shown raises no Change.
    if (text == Text()) return;
    {
        // The block ends with this scope, so the Change handler runs with the combo's signals
        // working again.
        QSignalBlocker block(combo_);
        combo_->setEditText(text);
    }
    if (Change) Change();
}

void DBCombo::setPrompt(const QString& prompt) { combo_->lineEdit()->setPlaceholderText(prompt); }

// Acts as the operator's choice of an entry: Change runs first, if the text differs, then Click in
// either case. An index out of range does nothing.
void DBCombo::pick(long long index) {
    ensureLoaded();
    if (index < 0 || index >= model_->count()) return;
    setText(model_->text(index));
    if (Click) Click();
}

}  // namespace snv
