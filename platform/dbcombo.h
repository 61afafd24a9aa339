#pragma once
// The data-bound combo: a combo box whose list is one column (ListField, a
// field name, switchable at run time) of the rows of another data control
// (RowSource), in that control's order, with an edit field for a text of
// its own. The list is read through a column model (columnlist.h), never
// copied item by item into the widget, so it serves lists of any length;
// it is read again after each Refresh of the row source. Typing marks the
// first entry that begins with the text, found through the row source's
// order rather than by reading the list. Follows the pattern of controls.h.
//
// Optionally it is bound to a field of a data control of its own
// (DBComboBinding, databinding.h): it shows that field's value as its text
// and stores its text.
//
//     DataControl datPrimaryRS{this};
//     DBCombo DBCombo1{this, &datPrimaryRS};
//     DBCombo1.setListField("Title");
//     DBCombo1.Click = [this] { DBCombo1_Click(); };
//
// or, with the row source named after the combo is made:
//     DBCombo DBCombo1{&frame};
//     DBCombo1.setRowSource(&Data2, QStringLiteral("Type"));

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/controls.h"
#include "platform/databinding.h"

class QComboBox;

namespace snv {

class DataControl;
class ColumnListModel;

class DBCombo : public Control {
public:
    explicit DBCombo(Container* on, DataControl* rowSource = nullptr);
    ~DBCombo() override;

    // The data control whose rows fill the list, and the field listed; the
    // list follows that control's Refreshes (and no longer the previous one's).
    void setRowSource(DataControl* rowSource, const QString& listField);

    QString ListField() const { return listField_; }
    // Switches the column listed (a field name of the row source, case ignored).
    void setListField(const QString& field);
    // Lines of the list (the row source's rows) and the text of one (0-based;
    // "" outside the list or for an empty field).
    long long ListCount() const;
    QString List(long long index) const;
    // The text of the edit field (the entry picked, or what was typed or set).
    QString Text() const;
    void setText(const QString& text);
    // A prompt the edit field shows while it is empty; it is never the text.
    void setPrompt(const QString& prompt);
    // Reads the list again from the row source (also after each of its
    // Refreshes); a hidden combo reads it when it is next shown or asked.
    void ReFill();
    // The operator picks the entry at index (also for tests): the text becomes
    // the entry's and Click runs.
    void pick(long long index);
    // The entry the list marks: typing marks the first entry that begins with
    // the text (case ignored) and the list, open or when it opens, shows it at
    // its top; -1 when none.
    long long ListIndex() const { return marked_; }

    // An entry of the list was picked.
    std::function<void()> Click;
    // The edit field's text changed (typed, or set by code).
    std::function<void()> Change;

private:
    void follow(DataControl* rowSource);
    void load();
    // Reads the list when a ReFill was put off while the combo was hidden.
    void ensureLoaded() const;
    // Marks the first entry that begins with the typed text.
    void markTyped();
    // Shows the marked entry at the top of the open list.
    void showMarked();
    QComboBox* combo_;
    ColumnListModel* model_;
    QPointer<DataControl> rowSource_;
    QMetaObject::Connection refreshed_;
    QString listField_;
    bool stale_ = false;
    long long marked_ = -1;
};

// Binds a DBCombo to a field of its own data control: shows the field's value
// as the text, stores the text.
using DBComboBinding = TextOfBinding<DBCombo>;

}  // namespace snv
