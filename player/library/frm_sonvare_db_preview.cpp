// The library editor's preview tab: the set and trial buttons of the cue
// points, the playback rate, the playing volume, and the fades the preview
// timer imitates while a song plays. The arithmetic is in preview_rules.h;
// here the handlers read the current row and drive the preview player.
//
// Every player step is skipped on its own when the player refuses it (no
// file open, a position outside the file, a volume above full): the handler
// goes on with the next step and shows no box.

#include "player/library/frm_sonvare_db.h"

#include <QString>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/media.h"
#include "platform/media_display.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/value.h"
#include "player/library/preview_rules.h"
#include "player/library/song_table.h"

namespace snv {

namespace {

const char* const kWhere = "Library editor: preview";

// How long an open the preview tab started may take before the file counts
// as one the player cannot play (a local file opens in well under a second;
// an address may take longer).
constexpr int kOpenLimitMs = 15000;

// A column of the current row as a number; no row or an empty field fails.
double rowNumber(const Recordset& rs, int ordinal) {
    if (!rs.hasCurrentRow()) Fail(QStringLiteral("no current row"));
    const Value v = rs.value(ordinal);
    if (v.isNull()) Fail(QStringLiteral("empty field %1").arg(ordinal));
    return v.toDouble();
}

// A yes/no column of the current row; no row fails, an empty field is no.
bool rowYes(const Recordset& rs, int ordinal) {
    if (!rs.hasCurrentRow()) Fail(QStringLiteral("no current row"));
    return rs.value(ordinal).toBool();
}

bool holdsFile(MediaPlayer& p) { return p.OpenState() == media::kOpenOpen; }

// The start and mix-in trials of a row that fades in start quieter; the
// fade timer raises the volume while they play.
void quietForFadeIn(MediaPlayer& p, const Recordset& rs) {
    Skip(kWhere, [&] {
        if (rowYes(rs, song::FadeIn)) p.setVolume(preview::kFadeInStartVolume);
    });
}

}  // namespace

void frmSonvareDb::wirePreview() {
    SetStart.Click = [this] { SetStart_Click(); };
    SetEnd.Click = [this] { SetEnd_Click(); };
    SetMixIn.Click = [this] { SetMixIn_Click(); };
    SetMixOut.Click = [this] { SetMixOut_Click(); };
    TestStart.Click = [this] { TestStart_Click(); };
    TestEnd.Click = [this] { TestEnd_Click(); };
    TestMixIn.Click = [this] { TestMixIn_Click(); };
    TestMixOut.Click = [this] { TestMixOut_Click(); };
    SetMixIn.setToolTipText(QStringLiteral("Set The Mix In Position"));
    SetMixOut.setToolTipText(QStringLiteral("Set The Mix Out Position"));
    TestStart.setToolTipText(QStringLiteral("Test Start Position"));
    TestEnd.setToolTipText(QStringLiteral("Test End Position"));
    TestMixIn.setToolTipText(QStringLiteral("Test The Mix In Position"));
    TestMixOut.setToolTipText(QStringLiteral("Test The Mix Out Position"));
    chkFields(7).setToolTipText(QStringLiteral("Fade In From Mix In Position?"));
    chkFields(8).setToolTipText(QStringLiteral("Fade Out From Mix Out Position?"));
    txtFields(32).setToolTipText(QStringLiteral("Set Playing Volume"));
    txtFields(33).setToolTipText(QStringLiteral("Set Playing Volume"));

    VolUpDn.setRange(preview::kVolumeSpinMin, preview::kVolumeSpinMax);
    VolUpDn.setIncrement(preview::kVolumeSpinStep);
    VolUpDn.setToolTipText(QStringLiteral("Change Playing Volume"));
    VolUpDn.Change = [this] { VolUpDn_Change(); };
    Slider1.setRange(preview::kSliderMin, preview::kSliderMax);
    Slider1.setValue(preview::kSliderNormal);  // normal speed, as the player starts
    Slider1.Change = [this] { Slider1_Change(); };
    APTimer.setHandler([this] { APTimer_Timer(); });
}

void frmSonvareDb::buildPreviewControls() {
    previewControls_ = new MediaControlBar(PreviewHost.widget(), [this] { return preview_.get(); });
    previewOpenLimit_.setInterval(kOpenLimitMs);
    previewOpenLimit_.setHandler([this] {
        if (previewOpening_ && (!preview_ || preview_->OpenState() != media::kOpenOpen)) previewOpenRefused();
    });
}

// ---------------------------------------------------------------------------
// An open the preview tab started: the file is refused when the player
// reports an error or holds no file by the limit

void frmSonvareDb::watchPreviewOpen() {
    previewOpening_ = true;
    previewOpenLimit_.setEnabled(false);
    previewOpenLimit_.setEnabled(true);
}

void frmSonvareDb::endPreviewWatch() {
    previewOpening_ = false;
    previewOpenLimit_.setEnabled(false);
}

void frmSonvareDb::ActiveMoviePreview_Error() {
    if (previewOpening_) previewOpenRefused();
    if (previewControls_) previewControls_->refresh();
}

void frmSonvareDb::previewOpenRefused() {
    endPreviewWatch();
    // The row's file is opened again when the operator comes back to it.
    previewFile_.clear();
    MsgBox(QStringLiteral("There's Something Wrong With This File"), vbOKOnly,
           QStringLiteral("You Need To REPAIR This File"));
}

bool frmSonvareDb::previewShows(const QString& path) const {
    return previewFile_.mid(2).left(240) == path.mid(2).left(240);
}

// ---------------------------------------------------------------------------
// Stop and reset, the open file's length

void frmSonvareDb::Stop_Prev() {
    MediaPlayer& p = ActiveMoviePreview();
    if (p.PlayState() != media::kPlaying) return;
    Skip(kWhere, [&] { p.Stop(); });
    Skip(kWhere, [&] { p.setSelectionEnd(p.Duration()); });
    Skip(kWhere, [&] { p.setSelectionStart(0); });
    Skip(kWhere, [&] { p.setVolume(preview::kResetVolume); });
}

void frmSonvareDb::ActiveMoviePreview_OpenStateChange(int, int NewState) {
    if (previewControls_) previewControls_->refresh();
    if (NewState == media::kOpenOpen) endPreviewWatch();
    if (NewState == media::kOpenClosed) return;
    Stop_Prev();
    // Only a known length of the file the current row names fills a missing
    // end cue: a stream, a file still opening, or the file of another row
    // leaves it at -1.
    MediaPlayer& p = ActiveMoviePreview();
    const Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return;
    const Value endPos = rs.value(song::EndPos);
    const Value path = rs.value(song::LongTitle);
    if (endPos.isNull() || endPos.toDouble() != -1 || path.isNull() || !previewShows(path.toText())) return;
    if (!holdsFile(p) || p.Duration() <= 0) return;
    const double length = p.Duration();
    Skip(kWhere, [&] {
        if (!editRow([&](Recordset& row) { row.setValue(song::EndPos, Value(length)); }))
            Fail(QStringLiteral("the end cue was not stored"));
    });
}

// ---------------------------------------------------------------------------
// The fade tick

void frmSonvareDb::APTimer_Timer() {
    if (previewControls_) previewControls_->refresh();
    MediaPlayer& p = ActiveMoviePreview();
    if (p.PlayState() != media::kPlaying) return;
    const Recordset& rs = Data1.Recordset();
    Skip(kWhere, [&] {
        if (rowYes(rs, song::FadeOut) &&
            preview::InMixOut(rowNumber(rs, song::EndPos), p.CurrentPosition(), rowNumber(rs, song::MixOut))) {
            const std::optional<int> v = preview::FadeOutStep(p.Volume(), rowNumber(rs, song::MixOut));
            if (!v) return;  // Mix Out 0: the tick ends here
            p.setVolume(*v);
        }
        if (rowYes(rs, song::FadeIn)) {
            if (preview::FadeInOver(p.CurrentPosition(), rowNumber(rs, song::Size), rowNumber(rs, song::EndPos),
                                    rowNumber(rs, song::MixOut)))
                p.setVolume(preview::StartVolume(rowNumber(rs, song::StartVol)));
            if (preview::InFadeIn(p.CurrentPosition(), rowNumber(rs, song::Size))) {
                const std::optional<int> v = preview::FadeInStep(p.Volume(), rowNumber(rs, song::StartVol),
                                                                 rowNumber(rs, song::Size),
                                                                 rowNumber(rs, song::StartPos));
                if (!v) return;  // Size at Start Pos: the tick ends here
                p.setVolume(*v);
            }
        }
        txtFields(33).setText(QString::number(p.Volume()));
    });
}

// ---------------------------------------------------------------------------
// Set buttons: the player's position into the row, saved at once

void frmSonvareDb::SetStart_Click() {
    MediaPlayer& p = ActiveMoviePreview();
    if (!holdsFile(p)) return;
    const double at = preview::CuePoint(p.CurrentPosition());
    editRow([&](Recordset& row) {
        row.setValue(song::StartPos, Value(at));
        row.setValue(song::Size, Value(preview::MixInForStart(at)));
    });
}

void frmSonvareDb::SetEnd_Click() {
    MediaPlayer& p = ActiveMoviePreview();
    if (!holdsFile(p)) return;
    const double at = preview::CuePoint(p.CurrentPosition());
    editRow([&](Recordset& row) { row.setValue(song::EndPos, Value(at)); });
}

void frmSonvareDb::SetMixIn_Click() {
    MediaPlayer& p = ActiveMoviePreview();
    if (!holdsFile(p)) return;
    const double at = preview::CuePoint(p.CurrentPosition());
    editRow([&](Recordset& row) { row.setValue(song::Size, Value(at)); });
}

void frmSonvareDb::SetMixOut_Click() {
    MediaPlayer& p = ActiveMoviePreview();
    // A stream has no end to count the mix-out from.
    if (!holdsFile(p) || p.SelectionEnd() < 0) return;
    const double mixOut = preview::MixOutFrom(p.SelectionEnd(), p.CurrentPosition());
    editRow([&](Recordset& row) { row.setValue(song::MixOut, Value(mixOut)); });
}

// ---------------------------------------------------------------------------
// Trial buttons: the stretch of the cue, played

void frmSonvareDb::TestStart_Click() {
    Stop_Prev();
    MediaPlayer& p = ActiveMoviePreview();
    const Recordset& rs = Data1.Recordset();
    quietForFadeIn(p, rs);
    Skip(kWhere, [&] { p.setSelectionStart(rowNumber(rs, song::StartPos)); });
    Skip(kWhere, [&] { p.setCurrentPosition(p.SelectionStart()); });
    Skip(kWhere, [&] { p.play(); });
}

void frmSonvareDb::TestMixIn_Click() {
    Stop_Prev();
    MediaPlayer& p = ActiveMoviePreview();
    const Recordset& rs = Data1.Recordset();
    quietForFadeIn(p, rs);
    Skip(kWhere, [&] { p.setSelectionEnd(rowNumber(rs, song::Size)); });
    Skip(kWhere, [&] { p.setCurrentPosition(rowNumber(rs, song::StartPos)); });
    Skip(kWhere, [&] { p.setSelectionStart(p.CurrentPosition()); });
    Skip(kWhere, [&] { p.play(); });
}

void frmSonvareDb::TestMixOut_Click() {
    Stop_Prev();
    MediaPlayer& p = ActiveMoviePreview();
    const Recordset& rs = Data1.Recordset();
    Skip(kWhere, [&] {
        const double endPos = rowNumber(rs, song::EndPos);
        p.setSelectionEnd(endPos != -1 ? endPos : p.Duration());
    });
    Skip(kWhere,
         [&] { p.setCurrentPosition(preview::MixOutTestStart(p.SelectionEnd(), rowNumber(rs, song::MixOut))); });
    Skip(kWhere, [&] { p.play(); });
}

void frmSonvareDb::TestEnd_Click() {
    Stop_Prev();
    MediaPlayer& p = ActiveMoviePreview();
    const Recordset& rs = Data1.Recordset();
    Skip(kWhere, [&] {
        const double endPos = rowNumber(rs, song::EndPos);
        if (endPos != -1) p.setSelectionEnd(endPos);
    });
    // A missing or too large end cue becomes the file's length; only a
    // known length (not a stream, not a file still opening) is stored.
    Skip(kWhere, [&] {
        if (!preview::EndCueNeedsLength(rowNumber(rs, song::EndPos), p.Duration()) || p.Duration() <= 0) return;
        p.setSelectionEnd(p.Duration());
        const double length = p.SelectionEnd();
        if (!editRow([&](Recordset& row) { row.setValue(song::EndPos, Value(length)); }))
            Fail(QStringLiteral("the end cue was not stored"));
    });
    Skip(kWhere, [&] {
        if (const std::optional<double> at = preview::EndTestStart(rowNumber(rs, song::EndPos), p.Duration()))
            p.setCurrentPosition(*at);
    });
    Skip(kWhere, [&] { p.play(); });
}

// ---------------------------------------------------------------------------
// Playback rate and playing volume

void frmSonvareDb::Slider1_Change() {
    MediaPlayer& p = ActiveMoviePreview();
    Skip(kWhere, [&] { p.setRate(preview::RateForSlider(Slider1.Value())); });
    Frame15.setCaption(preview::RateCaption(p.Rate()));
}

void frmSonvareDb::VolUpDn_Change() {
    const QString text = txtFields(32).Text();
    editRow([&](Recordset& row) { row.setValue(song::StartVol, Value(Val(text))); });
    // The spinner's top value 1 lies above full volume: the player keeps its own.
    Skip(kWhere, [&] { ActiveMoviePreview().setVolume(CInt(Val(text))); });
}

}  // namespace snv
