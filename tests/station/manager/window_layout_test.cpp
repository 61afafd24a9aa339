// The station manager's windows as the operator sees them: on every tab and
// page, in the states that show the most controls and the longest captions,
// no control covers another and every caption shows whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/screen.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/stm_help.h"
#include "station/manager/web_req.h"
#include "tests/station/broadcast/broadcast_fixture.h"
#include "tests/support/layout_check.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::STMHelp;
using station::WebReq;

// A date and time in its longest form, as the status labels show it.
const QString kWhen = QStringLiteral("12/28/2024 12:00:00 PM");

class WindowLayoutTest : public testing::BroadcastTest {};

// A scratch window with one of each fault.
class Faulty : public FormOf<Faulty> {
public:
    // Positions are in twips and chosen so that each fault is reported once and nothing else is.
    // Command2 starts at 1200 while Command1 runs to 120 + 1200 = 1320, but Frame1 ends at 3120,
    // clear of Frame2 at 3240, and Label1 ends at 975, above the frames at 1200.
    Faulty() {
        Move(0, 0, 6000, 3000);
        Command1.Move(120, 120, 1200, 375);
        Command2.Move(1200, 120, 1200, 375);  // on Command1's right end
        Label1.Move(120, 720, 600, 255);      // too narrow for its caption
        Label1.setCaption(QStringLiteral("A caption far longer than its label"));
        Frame1.Move(120, 1200, 3000, 1200);
        Frame1.setCaption(QStringLiteral("Frame"));
        Check1.Move(60, 0, 1200, 285);  // on the frame's title
        Frame2.Move(3240, 1200, 2400, 1200);
        Frame2.setCaption(QStringLiteral("Second"));
        // Label2 is a child of the window and only lies over Frame2, so it covers the case that
        // Check1, a real child of its frame, does not.
        Label2.Move(3300, 1200, 600, 255);  // beside the frame, drawn on its title
        Label2.setCaption(QStringLiteral("On"));
        // What is on the window needs more than the window's width.
        containerWidget()->setMinimumWidth(twipsToPixelsX(7000));
    }
    CommandButton Command1{this};
    CommandButton Command2{this};
    Label Label1{this};
    Frame Frame1{this};
    // Members are built in the order declared, so Frame1 must stand before Check1, which takes it
    // as parent.
    CheckBox Check1{&Frame1};
    Frame Frame2{this};
    Label Label2{this};
};

QStringList problemsOf(Form& window) {
    // The window has to be shown and its pending events handled first, so that the check reads
    // settled sizes and visibility from the live widgets. The window stays shown afterwards.
    window.Show();
    QApplication::processEvents();
    return LayoutProblems(window.widget());
}

TEST_F(WindowLayoutTest, TheCheckSeesOverlapsCoveredTitlesAndCutCaptions) {
    Faulty& w = Faulty::instance();
    const QStringList problems = problemsOf(w);
    // Fatal, because the lines below index the list. The exact count also shows that a control on
    // a frame's title is reported once, as covering the caption, and not as an overlap as well.
    ASSERT_EQ(problems.size(), 5) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems[0].contains(QLatin1String(" sticks out of ")));
    EXPECT_TRUE(problems[1].contains(QLatin1String(" overlaps ")));
    EXPECT_TRUE(problems[2].contains(QLatin1String("cannot show its caption")));
    EXPECT_TRUE(problems[3].startsWith(QLatin1String("QCheckBox")));
    EXPECT_TRUE(problems[3].contains(QLatin1String("covers the caption of")));
    EXPECT_TRUE(problems[4].startsWith(QLatin1String("QLabel \"On\"")));
    EXPECT_TRUE(problems[4].contains(QLatin1String("covers the caption of QGroupBox \"Second\"")));
}

TEST_F(WindowLayoutTest, NoControlCoversAnotherOrCutsItsCaption) {
    loadStationManager("0");
    frmStationMgr& m = manager();
    auto tab = [&m](int index) -> Form& {
        m.SSTab1.setTab(index);
        return m;
    };
    // On the air with the automatic start done, a web update running.
    auto busy = [&m] {
        m.Check1.setValue(1);
        m.Label19.setCaption(QStringLiteral("AutoStart Completed: ") + kWhen);
        m.Label19.setVisible(true);
        for (Label* l : {&m.Label21, &m.Label36, &m.Listeners}) l->setVisible(true);
        m.Listeners.setCaption(QStringLiteral("100"));
        m.Label9.setCaption(QStringLiteral("last Request Transfer RESET at: ") + kWhen);
        m.lblRequests.setVisible(true);
        m.Label18.setCaption(QStringLiteral("Busy, No Update: ") + kWhen);
        m.WPlyrLabel.setCaption(QStringLiteral("Last RAM File Update: ") + kWhen);
        m.Label12.setCaption(QStringLiteral("Waiting for the SNV to load another song - 15 Songs left"));
        m.Label22.setCaption(QStringLiteral("360"));
        m.Label23.setCaption(QStringLiteral("15"));
        for (Control* c : std::initializer_list<Control*>{&m.Label22, &m.Label23, &m.Command9}) c->setVisible(true);
        m.Command8.setVisible(false);
    };
    // Opens the wizard by the main window's button if it is not loaded and otherwise hands out the
    // loaded one, so its page and settings carry over from case to case.
    auto wizard = [&m]() -> STMHelp& {
        if (!STMHelp::isLoaded()) m.Command4_Click();
        return STMHelp::instance();
    };
    // Reaches a page by clicking Next as the operator would. The loop only goes forward, so a page
    // already passed is not shown again and the cases must ask for the pages in the wizard's
    // order.
    auto page = [&](int index) -> Form& {
        STMHelp& w = wizard();
        w.Combo1.setText(QStringLiteral("Cable Modem"));
        w.Check2.setValue(1);
        // The 3rd party preset shows the listen link frame.
        w.Check1(STMHelp::kPreset3rdParty).setValue(1);
        while (w.HelpTab.Tab() < index) w.Command1_Click(STMHelp::kNextBelow);
        return w;
    };
    // Takes a Station Info button's handler as a member pointer. The tab is chosen first, so that
    // what the handler brings up is on view.
    auto infoFrame = [&](void (frmStationMgr::*choose)()) -> Form& {
        tab(frmStationMgr::kTabStationInfo);
        (m.*choose)();
        return m;
    };

    // The order matters, since the main window's cases share one window and build on the ones
    // before. Only the on-the-air case calls busy, so the web update case that follows gets its
    // captions and labels from it, and the Remote case has a visible Listeners label for the same
    // reason. The long error text in Label18 and the visible Command19 likewise stay for the cases
    // after them.
    const struct {
        const char* name;
        // Each lambda spells out its Form& return type: a deduced one would drop the reference and
        // try to copy the window.
        std::function<Form&()> show;
    } cases[] = {
        {"Break Sched", [&]() -> Form& { return tab(frmStationMgr::kTabBreakSched); }},
        {"Break Options", [&]() -> Form& { return tab(frmStationMgr::kTabBreakOptions); }},
        {"Station Info", [&]() -> Form& { return tab(frmStationMgr::kTabStationInfo); }},
        {"FTP Setup", [&]() -> Form& { return tab(frmStationMgr::kTabFtpSetup); }},
        {"Web Schedule", [&]() -> Form& { return tab(frmStationMgr::kTabWebSchedule); }},
        {"FTP Setup, web switch on, on the air",
         [&]() -> Form& {
             busy();
             return tab(frmStationMgr::kTabFtpSetup);
         }},
        {"Web Schedule during a web update", [&]() -> Form& { return tab(frmStationMgr::kTabWebSchedule); }},
        {"FTP Setup, the station record failed",
         [&]() -> Form& {
             m.Label18.setCaption(
                 QStringLiteral("Station Status Error! press the broadcast button - change your WEB PLAYER info - "
                                "press the (U) button"));
             return tab(frmStationMgr::kTabFtpSetup);
         }},
        {"FTP Setup, an outside program on the air",
         [&]() -> Form& {
             m.Listeners.setCaption(QStringLiteral("Remote"));
             return tab(frmStationMgr::kTabFtpSetup);
         }},
        {"Station Info with the wizard's way back",
         [&]() -> Form& {
             m.Command19.setVisible(true);
             return tab(frmStationMgr::kTabStationInfo);
         }},
        {"Station Info, Welcome", [&]() -> Form& { return infoFrame(&frmStationMgr::Command11_Click); }},
        {"Station Info, Features", [&]() -> Form& { return infoFrame(&frmStationMgr::Command12_Click); }},
        {"Station Info, Formats", [&]() -> Form& { return infoFrame(&frmStationMgr::Command13_Click); }},
        {"Station Info, Links", [&]() -> Form& { return infoFrame(&frmStationMgr::Command14_Click); }},
        {"Wizard, Start Up", [&]() -> Form& { return page(STMHelp::kPageStartUp); }},
        {"Wizard, Streaming with the 3rd party frame", [&]() -> Form& { return page(STMHelp::kPageStreaming); }},
        {"Wizard, Web Pages", [&]() -> Form& { return page(STMHelp::kPageWebPages); }},
        {"Wizard, Station Info", [&]() -> Form& { return page(STMHelp::kPageStationInfo); }},
        {"Media sync with source 1",
         [&]() -> Form& {
             WebReq& w = WebReq::instance();
             w.Check2(0).setValue(1);
             return w;
         }},
        {"Broadcaster in 3rd party mode with the wizard's way back",
         [&]() -> Form& {
             // The frame and the button are made visible directly, without going through the steps
             // that show them to an operator.
             station::EncRep& w = window();
             w.Frame5.setVisible(true);
             w.Command19.setVisible(true);
             return w;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // show() runs here, one case at a time and in table order. Comparing the joined list with
        // an empty text prints every problem on failure, and EXPECT lets the remaining cases run.
        EXPECT_EQ(problemsOf(c.show()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

}  // namespace
}  // namespace snv
