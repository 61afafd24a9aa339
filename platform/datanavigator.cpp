/*
 * Builds a strip of four arrow buttons around a caption and turns clicks into cursor moves on the
 * data control's recordset. It neither writes nor shows fields: the data control observes that
 * recordset, stores changed controls before the cursor leaves and refreshes them on arrival.
 */
#include "platform/datanavigator.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "platform/datacontrol.h"
#include "platform/event.h"

namespace snv {

namespace {
QToolButton* arrow(QWidget* parent, const char* text) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromLatin1(text));
    b->setAutoRaise(false);
    return b;
}
}  // namespace

DataNavigator::DataNavigator(Container* on, DataControl& data)
    : Control(new QWidget(parentWidget(on)), QPalette::Window, vbWindowBackground, QPalette::WindowText, vbWindowText),
      data_(data) {
    auto* layout = new QHBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* bFirst = arrow(widget(), "|<");
    QToolButton* bPrev = arrow(widget(), "<");
    caption_ = new QLabel(widget());
    // Plain text keeps a caption that looks like markup from being rendered as rich text.
    caption_->setTextFormat(Qt::PlainText);
    QToolButton* bNext = arrow(widget(), ">");
    QToolButton* bLast = arrow(widget(), ">|");
    layout->addWidget(bFirst);
    layout->addWidget(bPrev);
    layout->addWidget(caption_, 1);
    layout->addWidget(bNext);
    layout->addWidget(bLast);
    // The strip's widget is the context object, so the connection ends when that widget is
    // destroyed.
    QObject::connect(bFirst, &QToolButton::clicked, widget(), [this] { runEvent([this] { first(); }); });
    QObject::connect(bPrev, &QToolButton::clicked, widget(), [this] { runEvent([this] { previous(); }); });
    QObject::connect(bNext, &QToolButton::clicked, widget(), [this] { runEvent([this] { next(); }); });
    QObject::connect(bLast, &QToolButton::clicked, widget(), [this] { runEvent([this] { last(); }); });
}

void DataNavigator::showCaption(const QString& caption) { caption_->setText(caption); }

bool DataNavigator::captionFits(const QString& caption) const {
    // The room the buttons leave, also before the layout first placed them.
    int room = widget()->width();
    for (const QToolButton* b : widget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        room -= b->sizeHint().width();
    const QMargins m = caption_->contentsMargins();
    // QLabel applies its margin on both sides, hence twice. With width 200, four 20-pixel buttons
    // and a margin of 2, a caption may take 116 pixels.
    room -= m.left() + m.right() + 2 * caption_->margin();
    return caption_->fontMetrics().horizontalAdvance(caption) <= room;
}

void DataNavigator::first() { data_.Recordset().MoveFirst(); }
void DataNavigator::last() { data_.Recordset().MoveLast(); }

void DataNavigator::previous() {
    auto& rs = data_.Recordset();
    if (rs.MovePrevious() && rs.Bof()) rs.MoveFirst();
}

void DataNavigator::next() {
    auto& rs = data_.Recordset();
    // Stepping on from the last row lands past the end, so the cursor returns to the last row; a
    // move reporting false is left alone.
    if (rs.MoveNext() && rs.Eof()) rs.MoveLast();
}

}  // namespace snv
