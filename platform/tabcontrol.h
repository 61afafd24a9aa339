#pragma once
// The tab control: a row of tabs, 0-based, each with a page that holds the
// controls of that tab. Follows the pattern of controls.h.
//
//     SSTab SSTab1{this, {"Category Setup", "Base Schedule", "The Charts", "Search", "Preview"}};
//     Frame DFrame{SSTab1.page(3)};
//     SSTab1.setTab(3);                        // runs Click(previous tab) on a change
//
// Click runs when the current tab changes, chosen by the operator or set by
// code, with the tab that was current before.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls.h"

class QTabWidget;

namespace snv {

class SSTab : public Control {
public:
    SSTab(Container* on, const QStringList& captions);
    ~SSTab() override;

    int Tabs() const { return static_cast<int>(pages_.size()); }
    int Tab() const { return tab_; }
    // An index outside 0..Tabs()-1 throws std::out_of_range.
    void setTab(int index);
    QString TabCaption(int index) const;
    void setTabCaption(int index, const QString& caption);
    // The page of a tab, to place that tab's controls on.
    Container* page(int index) const;

    std::function<void(int PreviousTab)> Click;

private:
    class Page;
    void check(int index) const;
    void operatorChose(int index);

    QTabWidget* tabs_;
    std::vector<std::unique_ptr<Page>> pages_;
    QStringList captions_;
    int tab_ = 0;
};

}  // namespace snv
