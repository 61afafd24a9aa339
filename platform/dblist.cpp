/*
 * Keeps a text line and the open list under it in step, with the rows read from a data control
 * through a column model. Typing, setText and a reload all end in scrollToText, which works out
 * the marked entry anew from the text; only doubleClickEntry sets text and mark itself. A refresh
 * of the source while the widget is hidden just marks the list stale, so the public calls that
 * read entries go through ensureLoaded first.
 */
#include "platform/dblist.h"

#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QObject>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <climits>

#include "platform/columnlist.h"
#include "platform/datacontrol.h"
#include "platform/event.h"

namespace snv {

// Reads a stale list as its widget is shown.
DBSearchList::DBSearchList(Container* on)
    : Control(new QWidget(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText) {
    auto* box = new QVBoxLayout(widget());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    edit_ = new QLineEdit(widget());
    view_ = new QListView(widget());
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true);  // a long list lays out without measuring every entry
    model_ = new ColumnListModel(view_);
    view_->setModel(model_);
    box->addWidget(edit_);
    box->addWidget(view_, 1);
    QObject::connect(edit_, &QLineEdit::textEdited, [this] {
        scrollToText();
        runEvent(Change);
    });
    onShow(widget(), [this] { ensureLoaded(); });
    QObject::connect(view_, &QListView::doubleClicked,
                     [this](const QModelIndex& i) { runEvent([this, row = i.row()] { doubleClickEntry(row); }); });
}

DBSearchList::~DBSearchList() = default;

void DBSearchList::setRowSource(DataControl* source, int ordinal) {
    source_ = source;
    ordinal_ = ordinal;
    if (source)
        QObject::connect(source, &DataControl::refreshed, widget(), [this] {
            if (widget()->isVisible()) reloadList();
            else stale_ = true;
        });
    reloadList();
}

void DBSearchList::reloadList() {
    stale_ = false;
    model_->load(source_, ordinal_);
    scrollToText();
}

void DBSearchList::ensureLoaded() const {
    if (stale_) const_cast<DBSearchList*>(this)->reloadList();
}

long long DBSearchList::firstExact(const QString& text) const {
    ensureLoaded();
    return model_->firstExact(text);
}

QString DBSearchList::Text() const { return edit_->text(); }

void DBSearchList::setText(const QString& text) {
    // Comes before the comparison, so that even an unchanged text leaves a refreshed list read and
    // marked.
    ensureLoaded();
    if (text == edit_->text()) return;
    {
        QSignalBlocker block(edit_);
        edit_->setText(text);
    }
    scrollToText();
    // QLineEdit emits textEdited only for the user's typing, so Change has to be run here.
    if (Change) Change();
}

int DBSearchList::ListCount() const {
    ensureLoaded();
    return model_->rowCount();
}

QString DBSearchList::List(int index) const {
    // ListCount reads a stale list first, so the index is checked against the rows it is then
    // taken from.
    if (index < 0 || index >= ListCount()) throw std::out_of_range("list index out of range");
    return model_->text(index);
}

int DBSearchList::ListIndex() const {
    ensureLoaded();
    return view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
}

void DBSearchList::doubleClickEntry(int index) {
    if (index < 0 || index >= ListCount()) return;
    {
        QSignalBlocker block(edit_);
        edit_->setText(List(index));
    }
    // Marks the row itself instead of searching by text: of two equal entries at 3 and 4, a
    // double-click on 4 keeps 4, where scrollToText would mark 3 or an earlier match.
    view_->setCurrentIndex(model_->index(index));
    if (DblClick) DblClick();
}

void DBSearchList::scrollToText() {
    const long long found = model_->firstBeginning(edit_->text());
    // View rows are int: a match beyond INT_MAX counts as none (-1), which clears the mark instead
    // of wrapping to a wrong row.
    const int at = found > INT_MAX ? -1 : static_cast<int>(found);
    if (at < 0) {
        view_->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex i = model_->index(at);
    view_->setCurrentIndex(i);
    view_->scrollTo(i, QAbstractItemView::PositionAtTop);
}

}  // namespace snv
