#include "tests/support/layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include "platform/frame_caption.h"
#include "platform/layout.h"
#include "platform/screen.h"

namespace snv {

namespace {

// The text a control shows: "&Add" shows "Add".
QString shownText(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString captionOf(const QWidget* w) {
    if (w->isWindow()) return w->windowTitle();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return shownText(b->text());
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return shownText(g->title());
    return {};
}

// A control as the window's code places it: its class, its caption and its spot in twips.
QString nameOf(const QWidget* w) {
    QString caption = captionOf(w).simplified();
    if (caption.size() > 40) caption = caption.left(37) + QStringLiteral("...");
    const QRect g = w->geometry();
    return QStringLiteral("%1 \"%2\" {%3, %4, %5, %6}")
        .arg(QString::fromLatin1(w->metaObject()->className()), caption)
        .arg(pixelsToTwipsX(g.x()))
        .arg(pixelsToTwipsY(g.y()))
        .arg(pixelsToTwipsX(g.width()))
        .arg(pixelsToTwipsY(g.height()));
}

// Controls whose children are their own parts.
bool composite(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// The frame's title, where no control may sit.
QRect titleOf(const QGroupBox* frame) { return FrameCaptionRect(frame); }

// True when the caption does not fit the control.
bool captionClipped(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    const QString text = captionOf(w);
    if (text.trimmed().isEmpty()) return false;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)) ||
            !label->pixmap().isNull())
            return false;
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        const int flags = label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine;
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), flags, text);
        return need.width() > room.width() || need.height() > room.height();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QRect room = ButtonCaptionRoom(button);
        return fm.horizontalAdvance(text) > room.width() || fm.height() > room.height();
    }
    // A frame's caption keeps a blank's width before the frame ends, so that it
    // does not run into the caption of a frame beside it.
    if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
        const QRect title = titleOf(frame);
        return !frame->rect().contains(title) ||
               title.right() + fm.horizontalAdvance(QLatin1Char(' ')) >= frame->width();
    }
    return false;
}

// True when a text box holding a date, a time or a number cannot show it
// whole: the part it shows may read as another value ("2/15/2026" of
// "12/15/2026", the tail of a long fraction).
bool valueCut(const QWidget* w) {
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit || edit->echoMode() != QLineEdit::Normal) return false;
    const QString text = edit->text().trimmed();
    static const QRegularExpression value(QStringLiteral("^[-+]?[\\d.,:/ ]*\\d[\\d.,:/ ]*( ?[AaPp][Mm])?$"));
    if (text.isEmpty() || !value.match(text).hasMatch()) return false;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    // The box keeps two pixels each side and a pixel for the cursor.
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 > contents.width() - 4;
}

// A control placed wholly on a frame or on a sibling that holds controls of
// its own (a bar) and drawn above it shows on it, as on its own container.
// Siblings come in the order they are drawn: the later one is above.
bool shownOn(const QWidget* above, const QWidget* below) {
    const bool holds = qobject_cast<const QGroupBox*>(below) ||
                       (!below->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() && !composite(below));
    return holds && below->geometry().contains(above->geometry());
}

// A frame's caption, in the frame's container's coordinates; empty when the
// widget is no frame or has no caption.
QRect captionOnContainer(const QWidget* w) {
    const auto* frame = qobject_cast<const QGroupBox*>(w);
    if (!frame || frame->title().isEmpty()) return {};
    return titleOf(frame).translated(frame->pos());
}

// A control set in the blanks of a one-line label's text ("Press Here >>      to save")
// hides none of its words.
bool inBlanks(const QWidget* control, const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || !(label->alignment() & Qt::AlignLeft)) return false;
    const QString text = label->text();
    const QFontMetrics fm = label->fontMetrics();
    const QRect room = label->contentsRect();
    if (fm.horizontalAdvance(text) > room.width()) return false;
    const int from = control->x() - label->x() - room.x();
    const int to = from + control->width();
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isSpace()) continue;
        const int left = fm.horizontalAdvance(text.left(k));
        const int right = fm.horizontalAdvance(text.left(k + 1));
        if (left < to && right > from) return false;
    }
    return true;
}

bool placedByLayout(const QWidget* w) {
    const QLayout* layout = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
    return layout && layout->indexOf(w) >= 0;
}

void check(const QWidget* container, QStringList& problems) {
    QList<const QWidget*> shown;
    if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
        if (tabs->currentWidget()) shown.append(tabs->currentWidget());
    } else {
        for (const QObject* o : container->children()) {
            const auto* w = qobject_cast<const QWidget*>(o);
            if (w && !w->isWindow() && !w->isHidden()) shown.append(w);
        }
    }
    const bool own = !qobject_cast<const QTabWidget*>(container);
    const auto* frame = qobject_cast<const QGroupBox*>(container);
    const QRect title = frame && !frame->title().isEmpty() ? titleOf(frame) : QRect();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget* w = shown[i];
        const bool placed = own && !placedByLayout(w);
        // A layout gives a part at least its least size, even beyond its window's edge.
        if (own && !placed && !container->rect().contains(w->geometry()))
            problems << nameOf(w) + QStringLiteral(" sticks out of ") + nameOf(container);
        if (placed) {
            if (!container->rect().contains(w->geometry()))
                problems << nameOf(w) + QStringLiteral(" sticks out of ") + nameOf(container);
            if (title.isValid() && title.intersects(w->geometry()))
                problems << nameOf(w) + QStringLiteral(" covers the caption of ") + nameOf(container);
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                if (placedByLayout(shown[j]) || !w->geometry().intersects(shown[j]->geometry())) continue;
                if (shownOn(shown[j], w)) {
                    if (captionOnContainer(w).intersects(shown[j]->geometry()))
                        problems << nameOf(shown[j]) + QStringLiteral(" covers the caption of ") + nameOf(w);
                } else if (!inBlanks(w, shown[j]) && !inBlanks(shown[j], w)) {
                    problems << nameOf(w) + QStringLiteral(" overlaps ") + nameOf(shown[j]);
                }
            }
        }
        if (captionClipped(w)) problems << nameOf(w) + QStringLiteral(" cannot show its caption");
        if (valueCut(w))
            problems << nameOf(w) + QStringLiteral(" cannot show its value \"") +
                            qobject_cast<const QLineEdit*>(w)->text() + QLatin1Char('"');
        if (!composite(w)) check(w, problems);
    }
}

// A click at the centre of a shown button reaches that button, not a label
// or frame lying over it.
void checkClicks(QWidget* window, QStringList& problems) {
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons) {
        if (!b->isVisibleTo(window) || b->isWindow() || placedByLayout(b)) continue;
        const QWidget* parent = b->parentWidget();
        if (parent && composite(parent)) continue;
        const QPoint centre = b->mapTo(window, b->rect().center());
        const QWidget* hit = window->childAt(centre);
        if (hit && hit != b && !b->isAncestorOf(hit))
            problems << nameOf(hit) + QStringLiteral(" takes the clicks of ") + nameOf(b);
    }
}

}  // namespace

QStringList LayoutProblems(QWidget* window) {
    window->ensurePolished();
    QStringList problems;
    check(window, problems);
    checkClicks(window, problems);
    return problems;
}

}  // namespace snv
