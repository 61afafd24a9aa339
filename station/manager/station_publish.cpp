// PubInfPage of the station information tab: the three station pages, each
// its installed template followed by the lines of station_pages.h. The three
// pages are opened in turn (each deleted and copied from its template) and
// stay open together until the lines are appended; any failing step shows
// one message and ends the build, with what was done up to there left as it
// is (a page deleted before its template failed to copy stays missing, the
// pages not yet reached keep their previous content).

#include <QFile>
#include <array>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "station/manager/station_info_tab.h"
#include "station/manager/page_settings.h"
#include "station/manager/station_pages.h"
#include "station/state.h"

namespace snv::station {

namespace {

void append(QFile& file, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size()) Fail(file.fileName() + QStringLiteral(" cannot be written"));
}

}  // namespace

void StationInfoTab::PubInfPage(bool attended) {
    const SnvstState& st = state();
    struct Page {
        QString page, templ;
    };
    const std::array<Page, 3> pages{{{QStringLiteral("station\\sinfo.htm"), InfoTemplatePath()},
                                     {QStringLiteral("web\\snvshdr.htm"), HeaderTemplatePath()},
                                     {QStringLiteral("web\\left.htm"), LeftTemplatePath()}}};
    // Files 4, 5 and 6, closed on every path by their destructors.
    std::array<QFile, 3> files;
    try {
        // The information fields reloaded from station\\wbinfo.txt and the
        // broadcaster's station fields taken into the summary.
        Ld_Inf_Wb();
        const PageSettings s = StationPageSettings();
        PageValues v;
        v.stationId = st.Stn_Id;
        v.separateFolders = SeparateFolders(st.Ftp_HostA, st.Ftp_UserA, st.Ftp_HostB, st.Ftp_UserB);
        v.outsideStream = outsideStream();
        v.contact = summary_.contact;
        v.stationName = summary_.name;
        v.date = CDateText(Date());
        for (int i = 0; i < PageValues::kFields; ++i)
            v.fields[static_cast<size_t>(i)] = st.Stn_Info.TxStInf[static_cast<size_t>(i)];

        for (size_t i = 0; i < pages.size(); ++i) {
            const QString page = MapPath(st.Host_Path + pages[i].page);
            if (QFile::exists(page) && !QFile::remove(page)) Fail(page + QStringLiteral(" cannot be deleted"));
            if (!QFile::copy(MapPath(st.Host_Path + pages[i].templ), page))
                Fail(pages[i].templ + QStringLiteral(" cannot be copied"));
            files[i].setFileName(page);
            if (!files[i].open(QIODevice::Append)) Fail(page + QStringLiteral(" cannot be opened"));
        }
        QFile& info = files[0];
        QFile& header = files[1];
        QFile& left = files[2];
        append(left, LeftFrameLines(s, v));
        const QStringList block = HeaderBlockLines(s, v);
        append(info, block);
        append(header, block);
        append(header, HeaderTailLines(s, v));
        append(info, InfoTailLines(s, v));
        for (QFile& f : files)
            if (!f.flush()) Fail(f.fileName() + QStringLiteral(" cannot be written"));
    } catch (const std::exception& e) {
        for (QFile& f : files) f.close();
        Notice("PubInfPage", QString::fromUtf8(e.what()));
        const QString message = QStringLiteral(
            "There seems to be a problem with you Station Info page SOURCE FILES. Please correct the problem and "
            "retry");
        // The web cycle and the automatic broadcast start run unattended: no box there.
        if (!attended || st.Auto_Bc == 1) Notice("PubInfPage", message);
        else MsgBox(message, vbOKOnly);
    }
}

}  // namespace snv::station
