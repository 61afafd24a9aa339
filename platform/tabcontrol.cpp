/*
 * Keeps its own current index beside the QTabWidget's, so that Click can be given the tab that was
 * current before. A change by code runs Click directly with Qt's signal blocked, while a change by
 * the operator arrives through the signal and runs Click inside runEvent.
 */
#include "platform/tabcontrol.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "platform/event.h"

namespace snv {

class SSTab::Page : public Container {
public:
    explicit Page(QWidget* w) : widget_(w) {}
    QWidget* containerWidget() const override { return widget_; }

private:
    QWidget* widget_;
};

SSTab::SSTab(Container* on, const QStringList& captions)
    : Control(new QTabWidget(parentWidget(on)), QPalette::Window, vbButtonFace, QPalette::WindowText, vbButtonText),
      tabs_(static_cast<QTabWidget*>(widget())),
      captions_(captions) {
    for (const QString& caption : captions) {
        auto* w = new QWidget(tabs_);
        tabs_->addTab(w, caption);
        pages_.push_back(std::make_unique<Page>(w));
    }
    // Connected after the tabs are added, so the change Qt reports for the first tab does not
    // arrive here.
    QObject::connect(tabs_, &QTabWidget::currentChanged, tabs_, [this](int index) { operatorChose(index); });
}

SSTab::~SSTab() {
    // The connected lambda holds this, so it is cut before the members it uses are destroyed.
    if (widget()) QObject::disconnect(tabs_, nullptr, nullptr, nullptr);
}

void SSTab::check(int index) const {
    if (index < 0 || index >= Tabs()) throw std::out_of_range("tab " + std::to_string(index) + " does not exist");
}

void SSTab::setTab(int index) {
    check(index);
    if (index == tab_) return;
    const int previous = tab_;
    // Changed before Click runs, so a handler that reads Tab() sees the new tab.
    tab_ = index;
    {
        QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    if (Click) Click(previous);
}

void SSTab::operatorChose(int index) {
    // Qt reports -1 when no tab is current.
    if (index < 0 || index == tab_) return;
    const int previous = tab_;
    tab_ = index;
    runEvent([this, previous] {
        if (Click) Click(previous);
    });
}

QString SSTab::TabCaption(int index) const {
    check(index);
    return captions_[index];
}

void SSTab::setTabCaption(int index, const QString& caption) {
    check(index);
    captions_[index] = caption;
    tabs_->setTabText(index, caption);
}

Container* SSTab::page(int index) const {
    check(index);
    return pages_[static_cast<std::size_t>(index)].get();
}

}  // namespace snv
