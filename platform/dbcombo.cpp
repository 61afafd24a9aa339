#include "platform/dbcombo.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <climits>

#include "platform/datacontrol.h"
#include "platform/event.h"

namespace snv {

// One column of the row source's recordset, read by position when shown.
class DBComboModel : public QAbstractListModel {
public:
    explicit DBComboModel(QObject* parent) : QAbstractListModel(parent) {}

    void reset(const Recordset* rs, int ordinal) {
        beginResetModel();
        rs_ = rs;
        ordinal_ = ordinal;
        endResetModel();
    }
    long long count() const {
        if (!rs_ || !rs_->isOpen() || ordinal_ < 0) return 0;
        return rs_->RecordCount();
    }
    QString text(long long row) const {
        if (!rs_ || !rs_->isOpen() || ordinal_ < 0) return {};
        return rs_->valueAt(row, ordinal_).toText();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return static_cast<int>(std::min<long long>(count(), INT_MAX));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return text(index.row());
    }

private:
    const Recordset* rs_ = nullptr;
    int ordinal_ = -1;
};

DBCombo::DBCombo(Container* on, DataControl* rowSource)
    : Control(new QComboBox(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      combo_(static_cast<QComboBox*>(widget())),
      model_(new DBComboModel(combo_)),
      rowSource_(rowSource) {
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setCompleter(nullptr);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setModel(model_);
    combo_->setCurrentIndex(-1);
    QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this] { runEvent(Change); });
    QObject::connect(combo_, &QComboBox::activated, [this] { runEvent(Click); });
    if (rowSource_) QObject::connect(rowSource_, &DataControl::refreshed, combo_, [this] { ReFill(); });
}

DBCombo::~DBCombo() = default;

void DBCombo::setListField(const QString& field) {
    listField_ = field;
    ReFill();
}

void DBCombo::ReFill() {
    const QString text = Text();
    const Recordset* rs = rowSource_ ? &rowSource_->Recordset() : nullptr;
    const int ordinal = rs && rs->isOpen() ? rs->fieldOrdinal(listField_) : -1;
    QSignalBlocker block(combo_);
    model_->reset(rs, ordinal);
    combo_->setCurrentIndex(-1);
    combo_->setEditText(text);
}

long long DBCombo::ListCount() const { return model_->count(); }

QString DBCombo::List(long long index) const {
    if (index < 0 || index >= model_->count()) return {};
    return model_->text(index);
}

QString DBCombo::Text() const { return combo_->currentText(); }

void DBCombo::setText(const QString& text) {
    if (text == Text()) return;
    {
        QSignalBlocker block(combo_);
        combo_->setEditText(text);
    }
    if (Change) Change();
}

void DBCombo::pick(long long index) {
    if (index < 0 || index >= model_->count()) return;
    setText(model_->text(index));
    if (Click) Click();
}

}  // namespace snv
