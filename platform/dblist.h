#pragma once
// The data-bound search list, following controls.h (the data-bound combo
// with a drop-down list is DBCombo, dbcombo.h).
//
// DBSearchList: the simple style of the data-bound combo box, a text line
// over a list that stays open. The list shows one field of every row of a
// data control, in that control's order, through the column model of
// columnlist.h (entries read as they are shown, never one widget item per
// row; after a Refresh the list is read again when it is next shown or asked).
// Typing scrolls the list to the first entry that begins with the text
// (case ignored) and marks it; a double-click on an entry puts the entry
// into the text line and runs DblClick.

#include <QString>
#include <functional>
#include <vector>

#include "platform/controls.h"

class QLineEdit;
class QListView;

namespace snv {

class DataControl;
class ColumnListModel;

class DBSearchList : public Control {
public:
    explicit DBSearchList(Container* on);
    ~DBSearchList() override;
    void setRowSource(DataControl* source, int ordinal);
    void reloadList();

    QString Text() const;
    // Sets the text line as typing does (the list scrolls to the match).
    void setText(const QString& text);
    int ListCount() const;
    QString List(int index) const;
    // The entry the list is scrolled to and marks; -1 when none.
    int ListIndex() const;
    // What a double-click on the entry does.
    void doubleClickEntry(int index);
    // The first entry that is exactly `text`; -1 when none or for an empty text.
    long long firstExact(const QString& text) const;

    std::function<void()> DblClick;
    std::function<void()> Change;

private:
    void scrollToText();
    // Reads the list when the row source was refreshed since it was last read.
    void ensureLoaded() const;
    QLineEdit* edit_;
    QListView* view_;
    ColumnListModel* model_;
    DataControl* source_ = nullptr;
    int ordinal_ = 0;
    mutable bool stale_ = false;
};

// The first entry that begins with `text`, case ignored; -1 when none (an
// empty text names no entry).
int firstEntryBeginning(const std::vector<QString>& entries, const QString& text);

}  // namespace snv
