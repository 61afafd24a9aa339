#include "platform/multiline_textbox.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "platform/event.h"

namespace snv {

MultiLineTextBox::MultiLineTextBox(Container* on)
    : Control(new QPlainTextEdit(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      edit_(static_cast<QPlainTextEdit*>(widget())) {
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    fontName_ = edit_->font().family();
    QObject::connect(edit_, &QPlainTextEdit::textChanged, edit_, [this] {
        edited_ = true;
        runEvent(Change);
    });
}

QString MultiLineTextBox::Text() const {
    if (!edited_) return text_;
    return edit_->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void MultiLineTextBox::setText(const QString& text) {
    if (text == Text()) return;
    text_ = text;
    edited_ = false;
    {
        QSignalBlocker block(edit_);
        edit_->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    if (Change) Change();
}

bool MultiLineTextBox::Locked() const { return edit_->isReadOnly(); }
void MultiLineTextBox::setLocked(bool on) { edit_->setReadOnly(on); }

namespace {
// A family the font system reports as fixed-pitch: the system's fixed font
// when it is one, otherwise the first such family installed.
QString fixedPitchFamily() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontInfo(system).fixedPitch()) return QFontInfo(system).family();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        QFont candidate(family);
        if (QFontInfo(candidate).fixedPitch()) return family;
    }
    return system.family();
}
}  // namespace

void MultiLineTextBox::setFontName(const QString& name) {
    fontName_ = name;
    QFont f = edit_->font();
    f.setFamily(name);
    if (QFontDatabase::isFixedPitch(name) || name.contains(QLatin1String("Courier"), Qt::CaseInsensitive)) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        // The name may resolve to a face the font system does not call
        // fixed-pitch (a substitute of another kind): then take the first
        // family that it does call so.
        if (!QFontInfo(f).fixedPitch()) f.setFamily(fixedPitchFamily());
    }
    edit_->setFont(f);
}

double MultiLineTextBox::FontSize() const { return edit_->font().pointSizeF(); }

void MultiLineTextBox::setFontSize(double points) {
    QFont f = edit_->font();
    f.setPointSizeF(points);
    edit_->setFont(f);
}

}  // namespace snv
