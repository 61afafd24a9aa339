#pragma once
// The library editor ("PROGRAM DIRECTOR"): one song row at a time, the
// current row of Data1, edited through the controls bound to it. One
// instance for the whole run, loaded hidden at start-up; it also hosts the
// selection engine's data control Data3.
//
// Data1 holds three things: its list of rows (a sort installs a list opened
// separately), its record source (what a re-read opens; the searches set it)
// and its tag (the sort last chosen). DataSearch is a second cursor over the
// song table for the search lists; the passes over the whole table (chart
// and counter clearing, drive repair) walk cursors of their own, so the
// search lists keep their place. The clone master is held by its RecID in the
// program state and read on a cursor of its own.
//
// The record display (Data1_Reposition) runs after every change of the
// current row. Display formats it applies (Length "hh:mm:ss", Min Time
// Between Plays "hh:mm") never count as a change of the row.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/dbcombo.h"
#include "platform/dblist.h"
#include "platform/folders.h"
#include "platform/form.h"
#include "platform/tabcontrol.h"
#include "platform/timer.h"
#include "platform/updown.h"

namespace snv {

class MediaPlayer;
class MediaControlBar;
enum class SongRole;

class frmSonvareDb : public FormOf<frmSonvareDb> {
public:
    frmSonvareDb();
    ~frmSonvareDb() override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Called by other windows.
    // Offers to import the songs of a newly installed second database when
    // one is waiting (linstall.txt naming a folder with djimp.mdb); does
    // nothing otherwise.
    void DJ_Imp();
    // The import's progress in Data1's caption, in the longest form that
    // shows whole.
    void showImportProgress(long long written, long long total);
    // The live recorder's hand-over: the add of the file in Auto_File
    // (Auto_Mode as the caller set it). The new row takes the recording's
    // title and artist as given (an empty artist is unknown), not from the
    // file's name.
    void Asf_Add(const QString& title, const QString& artist);
    // The folder import of the Auto Load Wizard: every new media file of
    // Dir1's folder, with or without a question each.
    void Speed_Load();
    // Shows the Auto Load Wizard's folder frame in the place of the search
    // instruction, naming the folder chosen.
    void showFolderFrame();

    // Installs in Data1 the list its tag names; the record source stays.
    void GetQryScrn();

    // Record tools (frm_sonvare_db_tools.cpp): roles and chart intros, the
    // Chart Helper, presets and counters, chart and request clearing, the
    // playlist kind, delete, drive repair and file validation.
    void CmdNormal_Click();
    void CmdSnipit_Click();
    void CmdTop40_Click();
    void CmdTopCountry_Click();
    void CmdTopDance_Click();
    void CmdTopRequest_Click();
    void CmdDaily_Click();
    void CmdCht_Click(int Index);
    void BtnRand_Click();
    void ClrAll_Click(int Index);
    void ClrReq_Click();
    void CmpPst_Click(int Index);
    void Command8_Click(int Index);
    void cmdDelete_Click();
    void CmdRepAll_Click();
    void ValidFilesBtn_Click();

    // Handlers.
    // Adds one file as a new song row: chosen in the open dialog with
    // Auto_Mode 0, else the file in Auto_File.
    void cmdAdd_Click();
    void Command9_Click();
    void Command3_Click();
    void Drive1_Change();
    void Dir1_Change();
    void SrchGo_Click();
    void Data1_Reposition();
    void SSTab1_Click(int PreviousTab);
    void cmdUpdate_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();
    void SortTitle_Click();
    void SortArtist_Click();
    void SortNone_Click();
    void SortRequest_Click();
    void SortSpecial_Click();
    void SortTop40_Click();
    void SortTopCountry_Click();
    void SortTopDance_Click();
    void Command5_Click();
    void Command4_Click();
    void Command6_Click();
    void cmdNext_Click();
    void CmdPrev_Click();
    void CmdNextLetter_Click();
    void CmdPrevLetter_Click();
    void TitleSrcBtn_Click();
    void ArtistSrcBtn_Click();
    void DBComboTitleSrch_DblClick();
    void DBComboArtistSearch_DblClick();
    void CommandClone_Click();
    void Command2_Click();
    void CmdFindClone_Click();
    void Combo6_Click();
    void Command7_Click();
    void Command1_Click();
    void Command1_LostFocus();

    // The preview tab (frm_sonvare_db_preview.cpp): the cue points stored
    // from the player's position, their trials, the playback rate, the
    // playing volume, the preview's open-state event and the fade tick.
    void SetStart_Click();
    void SetEnd_Click();
    void SetMixIn_Click();
    void SetMixOut_Click();
    void TestStart_Click();
    void TestEnd_Click();
    void TestMixIn_Click();
    void TestMixOut_Click();
    void Slider1_Change();
    void VolUpDn_Change();
    void ActiveMoviePreview_OpenStateChange(int OldState, int NewState);
    // The preview's error event: an open the tab started that the player
    // refuses shows the repair box.
    void ActiveMoviePreview_Error();
    void APTimer_Timer();
    // The preview's control bar and tracker (made by the constructor).
    MediaControlBar* previewControls() const { return previewControls_; }

    // The preview player (made on first use).
    MediaPlayer& ActiveMoviePreview();
    // The file last handed to the preview, in the program's form.
    QString previewFile() const { return previewFile_; }

    // --- outside the tabs ---
    // Boxes and labels by the numbers of the song fields they show; each
    // element sits on the tab or frame of its field.
    ControlArray<TextBox> txtFields{this};
    ControlArray<Label> lblFields{this};
    TextBox Text2{this};
    TextBox Text1{this};
    TextBox TxtTotalPlays{this};
    Label LabelSpecial{this};
    CommandButton CmdPrev{this};
    CommandButton cmdNext{this};
    CommandButton CmdPrevLetter{this};
    CommandButton CmdNextLetter{this};
    Frame Frame5{this};
    CommandButton SortTitle{&Frame5};
    CommandButton SortArtist{&Frame5};
    CommandButton SortNone{&Frame5};
    CommandButton SortRequest{&Frame5};
    CommandButton SortTopDance{&Frame5};
    CommandButton SortTopCountry{&Frame5};
    CommandButton SortTop40{&Frame5};
    CommandButton SortSpecial{&Frame5};
    CommandButton Command5{&Frame5};
    CommandButton Command4{&Frame5};
    CommandButton Command6{this};
    CommandButton cmdAdd{this};
    CommandButton Command9{this};
    CommandButton cmdDelete{this};
    CommandButton cmdRefresh{this};
    CommandButton cmdUpdate{this};
    CommandButton cmdClose{this};
    CommandButton BtnRand{this};

    SSTab SSTab1{this,
                 {QStringLiteral("Category Setup"), QStringLiteral("Base Schedule"), QStringLiteral("The Charts"),
                  QStringLiteral("Search"), QStringLiteral("Preview")}};

    // --- tab 0 "Category Setup" ---
    UpDown UpMixIn{SSTab1.page(0)};
    UpDown UpMixOut{SSTab1.page(0)};
    Frame Frame2{SSTab1.page(0)};
    DBCombo DBCombo1{&Frame2};
    DBCombo DBCombo2{&Frame2};
    DBCombo DBCombo3{&Frame2};
    Label Label3{&Frame2};
    CommandButton Command1{&Frame2};
    Frame Frame13{SSTab1.page(0)};
    Label Label8{&Frame13};
    CommandButton Command7{&Frame13};
    ControlArray<CommandButton> Command8{SSTab1.page(0)};
    CommandButton CmdRepAll{SSTab1.page(0)};
    CommandButton ValidFilesBtn{SSTab1.page(0)};

    // --- tab 1 "Base Schedule" ---
    Frame Frame3{SSTab1.page(1)};
    DBCombo DBCombo4{&Frame3};
    Frame Frame4{SSTab1.page(1)};
    UpDown UpDown1{&Frame4};
    UpDown UpDown3{&Frame4};
    UpDown UpDown2{&Frame4};
    Frame Frame6{SSTab1.page(1)};
    ComboBox Combo2{&Frame6};
    ComboBox Combo4{&Frame6};
    ComboBox Combo3{&Frame6};
    ComboBox Combo5{&Frame6};
    ComboBox Combo1{&Frame6};
    CommandButton Command2{&Frame6};
    CommandButton CommandClone{&Frame6};
    Frame Frame8{SSTab1.page(1)};
    ControlArray<CheckBox> chkFields{this};
    ControlArray<CommandButton> CmpPst{SSTab1.page(1)};
    Label Label4{SSTab1.page(1)};

    // --- tab 2 "The Charts" ---
    Frame Frame9{SSTab1.page(2)};
    CommandButton CmdSnipit{&Frame9};
    CommandButton CmdTop40{&Frame9};
    CommandButton CmdTopCountry{&Frame9};
    CommandButton CmdTopDance{&Frame9};
    CommandButton CmdTopRequest{&Frame9};
    CommandButton CmdNormal{&Frame9};
    CommandButton CmdDaily{&Frame9};
    Frame Frame10{SSTab1.page(2)};
    UpDown UpDown9{&Frame10};
    UpDown UpDown5{&Frame10};
    UpDown UpDown4{&Frame10};
    ControlArray<CommandButton> ClrAll{&Frame10};
    Frame Frame11{SSTab1.page(2)};
    CommandButton ClrReq{&Frame11};
    Frame Frame12{SSTab1.page(2)};
    CommandButton CmdValidate{SSTab1.page(2)};

    // --- tab 3 "Search" ---
    DBSearchList DBComboTitleSrch{SSTab1.page(3)};
    DBSearchList DBComboArtistSearch{SSTab1.page(3)};
    CommandButton TitleSrcBtn{SSTab1.page(3)};
    CommandButton ArtistSrcBtn{SSTab1.page(3)};
    Label Label10{SSTab1.page(3)};
    CommandButton CmdFindClone{SSTab1.page(3)};
    CommandButton Command3{SSTab1.page(3)};
    Frame Frame7{SSTab1.page(3)};
    ControlArray<CommandButton> CmdCht{&Frame7};
    Label Label7{&Frame7};
    Label Label6{&Frame7};
    // The folder wizard's frame.
    Frame DFrame{SSTab1.page(3)};
    DriveListBox Drive1{&DFrame};
    DirListBox Dir1{&DFrame};
    Label Label11{&DFrame};
    ComboBox Combo6{&DFrame};
    Label Label9{&DFrame};
    Label Label12{&DFrame};
    Label Label13{&DFrame};
    CommandButton SrchGo{&DFrame};
    Label Label5{&DFrame};
    // The folder chosen, which "Continue Wizard" imports.
    Label FolderPath{&DFrame};

    // --- tab 4 "Preview" ---
    Frame Frame14{SSTab1.page(4)};
    PictureBox PreviewHost{&Frame14};
    CommandButton SetStart{&Frame14};
    CommandButton TestStart{&Frame14};
    CommandButton SetEnd{&Frame14};
    CommandButton TestEnd{&Frame14};
    CommandButton SetMixIn{SSTab1.page(4)};
    CommandButton TestMixIn{SSTab1.page(4)};
    CommandButton SetMixOut{SSTab1.page(4)};
    CommandButton TestMixOut{SSTab1.page(4)};
    UpDown VolUpDn{SSTab1.page(4)};
    Frame Frame15{SSTab1.page(4)};
    Slider Slider1{&Frame15};
    ControlArray<Label> SliderMarks{&Frame15, 0, 2};
    ControlArray<Label> LblStatus{SSTab1.page(4)};

    Timer APTimer;

    // Data controls, after the controls bound to them.
    DataControl Data1{this};
    // The categories (Type Lookup) for the category lists.
    DataControl Data2{this};
    // The selection engine's own cursor; its source is set by the engine.
    DataControl Data3{this};
    // A second cursor over the song table: the search lists.
    DataControl DataSearch{this};

private:
    // cmdAdd_Click's add; `names` (title, artist) given by the caller replace
    // the ones read from the file's name.
    void addSong(const std::optional<std::pair<QString, QString>>& names);
    // The constructor's layout, one part each, called in this order: the
    // controls around the tabs, each tab's controls, then the data controls
    // and the bindings of Data1.
    void buildOutsideTabs();
    void buildCategoryTab();
    void buildBaseScheduleTab();
    void buildChartsTab();
    void buildSearchTab();
    void buildPreviewTab();
    void bindData();
    // A box of txtFields (index) on a container, with its label of lblFields
    // to the left when label is given.
    TextBox* labelled(Container* on, int index, const char* label, double left, double top, double width);
    // The preview tab's handlers and ranges, set once by the constructor.
    void wirePreview();
    // Stops a playing preview and resets its selection and volume.
    void Stop_Prev();
    // The preview holds this path's file (the drive letter not compared).
    bool previewShows(const QString& path) const;
    // Checks the file chosen in the file box when it is an internet
    // shortcut (File_Chk, Url_Text in the program state), with its messages.
    void Chk_UrlFile(const QString& fileName);
    // Copies the clone master's settings onto the current row.
    void Paste_Clone();
    // The clone master's set, read on a cursor of its own; nothing when
    // Clone_On is not 1 or the master row is gone.
    std::optional<std::vector<Value>> cloneMasterSet();
    // The folder wizard's message of Command9 and Command3.
    void showFolderStep(bool pressContinue);
    // Lights "Clone Settings" as "Master Record" on the master's row.
    void showCloneMark();
    void bindField(BoundControl* b);
    void bindText(TextBox& box, const char* field);
    void sortBy(const char* tag);
    // Saves what the operator changed in the current row (no write when
    // nothing changed). False when a box holds what its field cannot take:
    // Data1 has said so, nothing was written and the caller goes no further.
    bool saveOperatorEdits();
    // Edits the current row of Data1 through fn and shows the row again.
    bool editRow(const std::function<void(Recordset&)>& fn);
    // Shows Length and Min Time Between Plays in their formats, as unchanged.
    void showTimeFormats();
    // The search button's work: both cursors on the query, the list shown.
    void prepareSearch(const QString& query, DBSearchList& shown, DBSearchList& hidden, bool lastRow);
    // A search list's double-click: Data1 on the chosen row.
    void searchChosen(DBSearchList& list, bool busy);
    // Puts Data1 on the row with this RecID; re-reads it when the row is not in its list.
    bool landOn(long long recId);
    QString netFile(const QString& path, int flag);
    CommandButton* sortButton(const char* name);

    // Record tools: captions, tool tips and handlers of their buttons.
    void connectRecordTools();
    // Prepares the row being edited as a chart intro (chart positions 0,
    // weekdays off).
    void Clr_Intro();
    // A role button that asks first: lights the button, writes the role.
    void setRole(SongRole role, CommandButton& button);

    std::vector<std::unique_ptr<BoundControl>> bindings_;
    TextBoxBinding* text2Binding_ = nullptr;
    ComboBoxBinding* combo1Binding_ = nullptr;
    std::unique_ptr<MediaPlayer> preview_;
    QString previewFile_;

    // The preview's control bar and tracker, on the player's host.
    void buildPreviewControls();
    MediaControlBar* previewControls_ = nullptr;
    // An open the preview tab started, until the player holds the file; the
    // player's error event or no loaded file by the limit counts as refused.
    void watchPreviewOpen();
    void endPreviewWatch();
    void previewOpenRefused();
    Timer previewOpenLimit_;
    bool previewOpening_ = false;
};

}  // namespace snv
