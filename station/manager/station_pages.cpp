/*
 * Builds the HTML of the station pages as lists of lines, from the page settings and the station's
 * values. The builders return fragments, not whole pages: they start inside a table row opened by
 * earlier markup, and the row helpers hand an open row from one step to the next, so the order of
 * the lines matters. Station texts are escaped on their way in, while settings go in as given.
 * Links to the status and information pages are either bare names or full addresses, depending on
 * whether the two sites have separate folders.
 */
#include "station/manager/station_pages.h"

#include <QRegularExpression>

namespace snv::station {

namespace {

// Needs an open cell and leaves a new row open without one, so the next line added must start with
// a cell.
void rowBreak(QStringList& out) { out << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("<tr>"); }

// Closes the caller's cell, gives the rule a row of its own and opens another row, under the same
// conditions as rowBreak.
void ruleRow(QStringList& out) {
    rowBreak(out);
    out << QStringLiteral("<td width='100%' align='center'>") << QStringLiteral("<hr>");
    rowBreak(out);
}

// The link lands in an attribute held by single quotes, so it has to arrive escaped, as listenLink
// delivers it.
QString tuneBar(const PageSettings& s, const QString& link) {
    return QStringLiteral("<a href='") + link + QStringLiteral("' target='_blank'><img border='0' src='") +
           s.Img_TuneBar + QStringLiteral("' alt='Tune In To This Station' width='72' height='7'></a>");
}

// The listen link in the pages: the setting as given, the station id escaped.
QString listenLink(const PageSettings& s, const PageValues& v) {
    // PageListenLink joins the id unchanged, because the summary frame shows the same address as
    // plain text; the escaping for HTML therefore happens here.
    return PageListenLink(s, HtmlEscape(v.stationId), v.outsideStream);
}

// The cell is left open on purpose: both callers follow it with tableEnd, whose first line closes
// it.
QString tuneInCell(const PageSettings& s, const PageValues& v) {
    return QStringLiteral(
               "<td bordercolordark='#0000FF' bordercolorlight='#0000FF' width='50%'><p align='center'><font "
               "color='#FFFFFF'><a href='") +
           listenLink(s, v) +
           QStringLiteral("'><font size='2' face='Arial'><strong>Tune In To This Station</strong></font></a></font>");
}

// Closes the center and div around the table as well, so the markup before it must have opened
// both.
void tableEnd(QStringList& out) {
    out << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>")
        << QStringLiteral("</center>") << QStringLiteral("</div>");
}

// Here the anchor encloses the font and bold tags, in linkCellB they enclose the anchor. Both take
// the address first and the text second, the reverse of the field order, and both expect them
// escaped.
QString linkCellA(const QString& address, const QString& text) {
    return QStringLiteral("<td width='50%' align='center'><a href='") + address +
           QStringLiteral("'><font face='Arial' size='3'><b>") + text + QStringLiteral("</b></font></a></td>");
}

QString linkCellB(const QString& address, const QString& text) {
    return QStringLiteral("<td width='50%' align='center'><font face='Arial' size='3'><b><a href='") + address +
           QStringLiteral("'>") + text + QStringLiteral("</a></b></font></td>");
}

}  // namespace

// Makes a text fit for element content and for attributes in either kind of quote; the single
// quote matters most, as the pages' attributes use it. Each character is looked at once, so the
// ampersands added here are not escaped again: "R&B" becomes "R&amp;B". A second call would turn
// that into "R&amp;amp;B", so a value must be escaped exactly once.
QString HtmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// Tells whether two logins differ in host or user, and so may lead to different folders. Hosts are
// compared without regard to case, outer blanks or the standard FTP port; user names keep their
// case.
bool SeparateFolders(const QString& hostA, const QString& userA, const QString& hostB, const QString& userB) {
    const auto host = [](const QString& h) {
        QString out = h.trimmed().toLower();
        // " Host:21" and "host" count as the same host, but "host:2121" keeps its port and
        // differs. The blanks are trimmed first, or a trailing one would hide the port.
        if (out.endsWith(QLatin1String(":21"))) out.chop(3);
        return out;
    };
    // One difference is enough: the same host with users "Ann" and "ann" counts as separate.
    return host(hostA) != host(hostB) || userA.trimmed() != userB.trimmed();
}

// Takes the raw station id and escapes it itself, unlike PageListenLink, so an id escaped
// beforehand would be escaped twice. The bare name works while the pages share a folder, and is
// also the fallback when there is no first site address to build on.
QString PageOnALink(const PageSettings& s, const QString& stationId, bool separateFolders, const QString& name) {
    if (!separateFolders || s.Site_UrlA.isEmpty()) return name;
    return s.Site_UrlA + HtmlEscape(stationId) + QLatin1Char('/') + name;
}

// Rewrites the bare links to the status and information pages in finished HTML into full
// addresses. The name must follow the quote directly, so a link that is already a full address
// does not match, and a second run changes nothing.
QByteArray PointLinksToA(const QByteArray& html, const PageSettings& s, const QString& stationId,
                         bool separateFolders) {
    // The \1 demands the same quote at the end as at the start. Matching ignores case, so
    // HREF="CStats.htm" is found too.
    static const QRegularExpression link(QStringLiteral("href=(['\"])(cstats|sinfo)\\.htm\\1"),
                                         QRegularExpression::CaseInsensitiveOption);
    // By name the links are right as they are.
    if (PageOnALink(s, stationId, separateFolders, QStringLiteral("cstats.htm")) == QLatin1String("cstats.htm"))
        return html;
    // The match positions count characters of the decoded text, not bytes, so all the cutting is
    // done on this string and the result is encoded at the end.
    const QString text = QString::fromUtf8(html);
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // At each turn everything before from is already in out. This adds the untouched stretch
        // up to the match.
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QString quote = m.captured(1);
        // Copies the href= part as it was written, so only the address between the quotes changes.
        // With base B/ and id 7, HREF="CStats.htm" becomes HREF="B/7/cstats.htm"; the name is
        // lowered because a server may tell case apart.
        out += QStringView(text).mid(m.capturedStart(), m.capturedStart(1) - m.capturedStart());
        out += quote + PageOnALink(s, stationId, separateFolders, m.captured(2).toLower() + QStringLiteral(".htm")) +
               quote;
        from = m.capturedEnd();
    }
    // The rest after the last match; with no match at all, from is still 0 and this is the whole
    // text.
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

// The id is not escaped here, so callers that put the link into HTML must do that first, as
// listenLink does.
QString PageListenLink(const PageSettings& s, const QString& stationId, bool outsideStream) {
    return s.Site_UrlB + stationId + (outsideStream ? QStringLiteral("/snvmain.m3u") : QStringLiteral("/snvmain.asx"));
}

// Fills the left frame from its first cell to the end of the document, so the markup before it
// must have opened the table and its first row. Each ruleRow closes the cell above it and opens
// the row for the cell below.
QStringList LeftFrameLines(const PageSettings& s, const PageValues& v) {
    const QString link = listenLink(s, v);
    QStringList out;
    out << QStringLiteral("<td width='100%' align='center'>") + tuneBar(s, link);
    out << QStringLiteral("<font color='#FFFFFF' size='2' face='Arial'><a href='") + link +
               QStringLiteral("' target='_blank'><strong>Tune In To This Station</strong></a></font>");
    ruleRow(out);
    // This link and the information link below get their final address right here, so they do not
    // need PointLinksToA.
    out << QStringLiteral("<td width='100%' align='center'><p><font color='#FFFFFF' size='2' face='Arial'><a href='") +
               PageOnALink(s, v.stationId, v.separateFolders, QStringLiteral("cstats.htm")) +
               QStringLiteral("' target='_blank'><strong>NOW PLAYING!</strong></a></font></p>");
    ruleRow(out);
    out << QStringLiteral(
               "<td width='100%' align='center' valign='middle'><p><font color='#FFFFFF' size='2' "
               "face='Arial'><a href='") +
               PageOnALink(s, v.stationId, v.separateFolders, QStringLiteral("sinfo.htm")) +
               QStringLiteral("' target='_blank'><strong>Station Info</strong></a></font></p>");
    ruleRow(out);
    out << QStringLiteral(
               "<td width='100%' align='center'><font face='Arial' size='1' color='#FFFFFF'><b>Need "
               "Help?</b> <a href='mailto:") +
               HtmlEscape(v.contact) + QStringLiteral("'>EMAIL</a> us</font>");
    ruleRow(out);
    out << QStringLiteral("<td width='100%' align='center'><a href='") + s.Url_NetLive +
               QStringLiteral("' target='_blank'><img border='0' src='") + s.Img_NetLogo +
               QStringLiteral("' alt='Tune In To Orbalink LIVE!' width='25' height='25'></a>");
    out << QStringLiteral("<font color='#FFFFFF' size='2' face='Arial'><a target='_blank' href='") + s.Url_NetLive +
               QStringLiteral(
                   "'><strong>Tune In To Orbalink LIVE!</strong></a><strong> </strong></font><font "
                   "color='#FFFFFF' face='Arial' size='1'>tm</font>");
    // The last cell is still open at this point, so cell, row and table are closed by hand;
    // tableEnd would also close a center and a div.
    out << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>");
    out << QStringLiteral("<p align='center'><font size='1' color='#FFFFFF'>") + s.Txt_Notice +
               QStringLiteral(" - Last mod. ") + v.date + QStringLiteral(" </font></p>");
    out << QStringLiteral("</body>") << QStringLiteral("</html>");
    return out;
}

// Starts by closing font, strong, em and paragraph tags that the markup before it must have left
// open, and ends on an open row without a cell. Whatever follows has to begin with a cell, as the
// lines of HeaderTailLines do.
QStringList HeaderBlockLines(const PageSettings& s, const PageValues& v) {
    const QString link = listenLink(s, v);
    // The id is escaped here because the address is joined by hand instead of through listenLink.
    const QString requestLink = s.Site_UrlB + HtmlEscape(v.stationId) + QStringLiteral("/index.htm");
    QStringList out;
    out << QStringLiteral("</font><font color='#FFFFFF'>For ") + HtmlEscape(v.stationName) +
               QStringLiteral("</font></font></strong></em></p>");
    rowBreak(out);
    out << QStringLiteral(
               "<td colspan='2'><p align='center'><font color='#80FFFF' size='1' face='Arial'>These lists "
               "are AUTOMATICALLY generated by the <a href='") +
               s.Url_Product +
               QStringLiteral(
                   "' target='_blank'> Sonvare Music System&trade;</a><strong>-&nbsp;</strong> "
                   "</font><font color='#008000' size='1' face='Tahoma'>") +
               s.Txt_Credit + QStringLiteral("</font></p>");
    rowBreak(out);
    out << QStringLiteral(
               "<td align='center' width='50%' bordercolordark='#0000FF' bordercolorlight='#0000FF' "
               "colspan='2'><p align='center'>") +
               tuneBar(s, link) +
               QStringLiteral("  <font face='Arial'> </font><font color='#FFFFFF'><strong><a href='") + requestLink +
               QStringLiteral(
                   "' target='_blank'><img alt='Request Music while you listen to Orbalink! Total "
                   "Automation!' border='0' src='") +
               s.Img_ReqBanner +
               QStringLiteral(
                   "' width='215' height='27'></a></strong></font>&nbsp;<font "
                   "face='Arial'><b>&nbsp;</b></font><b>");
    // Closes the bold tag that ends the previous entry; the two entries form one cell with a tune
    // bar on each side of the banner.
    out << QStringLiteral("</b>") + tuneBar(s, link) + QStringLiteral("</p>");
    rowBreak(out);
    out << QStringLiteral(
               "<td align='center' width='50%' bordercolordark='#800080' bordercolorlight='#800080' "
               "colspan='2'><b><font face='Arial' size='2' color='#FFFF00'>Checkout Our Affiliates "
               "At:&nbsp; <a href='") +
               s.Dir_Live365 + QStringLiteral("' target='_blank'><img border='0' src='") + s.Img_Live365 +
               QStringLiteral("' alt='Listen To Orbalink Stations On Live365' width='18' height='18'></a>");
    // This entry and the next each begin by closing the font opened in the one before, and the
    // last also closes the bold tag, so the three affiliate entries can only be moved or removed
    // together.
    out << QStringLiteral(
               "</font><font face='Arial' size='2' color='#00FF00'>Live365&nbsp; </font><font "
               "face='Arial' size='2' color='#FFFF00'><a href='") +
               s.Dir_AudioRealm + QStringLiteral("' target='_blank'><img alt='Listen In AudioRealm' border='0' src='") +
               s.Img_AudioRealm + QStringLiteral("' width='45' height='23'></a>");
    out << QStringLiteral(
               "</font><font face='Arial' size='2' color='#00FFFF'>AudioRealm or&nbsp;</font><font "
               "face='Arial' size='2' color='#FFFF00'><a href='") +
               s.Dir_Shoutcast + QStringLiteral("' target='_blank'><img border='0' src='") + s.Img_Shoutcast +
               QStringLiteral(
                   "' alt='Orbalink On Shoutcast' width='49' height='15'></a>SHOUTcast&nbsp;&nbsp;&nbsp;"
                   "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</font></b>");
    rowBreak(out);
    out << QStringLiteral(
               "<td colspan='2'><p align='center'><font color='#FF0000' size='2' "
               "face='Arial'><em><strong>Welcome To The ") +
               s.Txt_Slogan + QStringLiteral(" &trade;</strong></em></font></p>");
    rowBreak(out);
    // The status page link stays a bare name, the form PointLinksToA looks for; written with other
    // spacing or without quotes, it would no longer be found.
    out << QStringLiteral(
               "<td bordercolordark='#008000' bordercolorlight='#008000' colspan='2'><p "
               "align='center'><font face='Arial' size='2'><strong>Click <a href='cstats.htm'>Here</a> to "
               "see what is playing! </strong></font><font color='#80FFFF' size='1' face='Arial'>Get <a "
               "href='") +
               s.Url_Winamp + QStringLiteral("' target='_blank'>WINAMP</a>, <a href='") + s.Url_RealPlayer +
               QStringLiteral("' target='_blank'>RealPlayer</a> or");
    out << QStringLiteral("<a href='") + s.Url_WinMedia +
               QStringLiteral("' target='_blank'> Windows Media Player</a></font></p>");
    rowBreak(out);
    return out;
}

// Supplies the last two cells and closes the table. The sinfo.htm link is a bare name that
// PointLinksToA can redirect.
QStringList HeaderTailLines(const PageSettings& s, const PageValues& v) {
    QStringList out;
    out << QStringLiteral(
        "<td bordercolordark='#0000FF' bordercolorlight='#0000FF' width='50%'><p align='center'><font "
        "color='#FFFFFF'><a href='sinfo.htm'><font size='2' face='Arial'><strong>Station "
        "Information</strong></font></a></font><font size='2' face='Arial'><strong></strong></font><font "
        "color='#FFFF00' size='1' face='Arial'></a></font></p>");
    out << QStringLiteral("</td>");
    out << tuneInCell(s, v);
    tableEnd(out);
    return out;
}

// Writes the information page from the link row to the end of the document: it finishes the table
// opened before it, then adds the welcome table and one outer table holding features, times and
// links.
QStringList InfoTailLines(const PageSettings& s, const PageValues& v) {
    std::array<QString, PageValues::kFields> f;
    // All fields are escaped once, up front, so the code below uses f and never v.fields. The
    // highest index used is 23, so the array must hold at least 24 texts.
    for (int i = 0; i < PageValues::kFields; ++i) f[i] = HtmlEscape(v.fields[i]);
    QStringList out;
    // The now-playing and tune-in cells.
    out << QStringLiteral(
        "<td bordercolordark='#0000FF' bordercolorlight='#0000FF' width='50%'><p align='center'><font "
        "color='#FFFFFF'><a href='cstats.htm'><font size='2' face='Arial'><strong>Currently "
        "Playing</strong></font></a></font><font size='2' face='Arial'><strong></strong></font><font "
        "color='#FFFF00' size='1' face='Arial'><a name='now'></a></font></p>");
    // The first cell is closed here, while the tune-in cell is closed by tableEnd.
    out << QStringLiteral("</td>") << tuneInCell(s, v);
    tableEnd(out);
    // Welcome.
    out << QStringLiteral("<table border='4' width='100%' cellspacing='0'>") << QStringLiteral("<tr>")
        << QStringLiteral("<td width='100%' align='center'>");
    out << QStringLiteral("<p align='center'><b><font face='Arial' size='2' color='#FFFF00'>") + f[0] +
               QStringLiteral("</font></b>");
    rowBreak(out);
    out << QStringLiteral(
               "<td width='100%' align='center'><font face='Arial' size='2' color='#FFFFFF'><b>Base "
               "format:&nbsp;</b></font> <font face='Arial' size='2'><b><font color='#FFFFFF'>") +
               f[1] + QStringLiteral("</font> </b></font>");
    // The welcome table was opened without center or div, so tableEnd would close too much here.
    out << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>");
    // Features.
    out << QStringLiteral("<table border='3' width='100%' cellspacing='0' cellpadding='2'>") << QStringLiteral("<tr>")
        << QStringLiteral("<td width='100%'>")
        << QStringLiteral("<table border='4' width='100%' cellspacing='0' bordercolor='#008000' height='105'>")
        << QStringLiteral("<tr>") << QStringLiteral("<td width='100%' colspan='2' height='19'>")
        << QStringLiteral("<p align='center'>")
        << QStringLiteral("<b><font face='Arial' color='#00FF00'>Features</font></b>");
    // The heading cell above is still open, so rowBreak fits here. The cells below end with their
    // own closing tag, and between only changes the row.
    rowBreak(out);
    const QString white = QStringLiteral("<font face='Arial' size='2' color='#FFFFFF'>");
    const QString end = QStringLiteral("</font></td>");
    const QString between[] = {QStringLiteral("</tr>"), QStringLiteral("<tr>")};
    out << QStringLiteral("<td width='50%' align='center' height='32'>") + white + f[2] + end;
    out << QStringLiteral("<td width='50%' align='center' height='32'>") + white + f[3] + end;
    out << between[0] << between[1];
    out << QStringLiteral("<td width='50%' align='center' height='30'>");
    out << QStringLiteral("<p align='center'>") + white + f[4] + end;
    out << QStringLiteral("<td width='50%' align='center' height='30'>") + white + f[5] + end;
    out << between[0] << between[1];
    out << QStringLiteral("<td width='50%' align='center' height='16'><p align='center'>") + white + f[6] + end;
    out << QStringLiteral("<td width='50%' align='center' height='16'>") + white + f[7] + end;
    // Closes the inner table together with the outer cell and row that hold it, then opens the
    // outer row for the next inner table. The times block ends the same way.
    out << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</td>") << QStringLiteral("</tr>")
        << QStringLiteral("<tr>");
    // Days and times.
    out << QStringLiteral("<td width='100%'>")
        << QStringLiteral("<table border='4' width='100%' bordercolor='#800000' cellspacing='0'>")
        << QStringLiteral("<tr>")
        << QStringLiteral(
               "<td width='50%' align='center'><b><font face='Arial' color='#FF0000' size='3'>Days And "
               "Times</font></b></td>")
        << QStringLiteral(
               "<td width='50%' align='center'><p align='center'><b><font face='Arial' color='#FF0000' "
               "size='3'>Format(s)</font></b></td>")
        << QStringLiteral("</tr>") << QStringLiteral("<tr>");
    for (int row = 0; row < 4; ++row) {
        // The heading block already opened the first row, so only rows 1 to 3 need a change of
        // row.
        if (row > 0) out << between[0] << between[1];
        // Days and formats alternate from field 8 on: row 0 takes fields 8 and 9, row 3 takes 14
        // and 15.
        const int day = 8 + 2 * row;
        out << QStringLiteral("<td width='50%' align='center'>") + white + f[day] +
                   (row == 0 ? QStringLiteral("&nbsp;") : QString()) + end;
        out << QStringLiteral("<td width='50%' align='center'><p align='center'>") + white + f[day + 1] + end;
    }
    out << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</td>") << QStringLiteral("</tr>")
        << QStringLiteral("<tr>");
    // Links.
    out << QStringLiteral("<td width='100%'>")
        << QStringLiteral("<table border='4' width='100%' bordercolor='#3366CC' cellspacing='0'>")
        << QStringLiteral("<tr>")
        << QStringLiteral(
               "<td width='100%' align='center' colspan='2'><b><font face='Arial' color='#00FFFF'>Links "
               "To Check Out</font></b></td>")
        << QStringLiteral("</tr>") << QStringLiteral("<tr>");
    // Each pair is stored as text then address, so the address has the higher index: link 1 has
    // its text in 16 and its address in 17. The two cell styles swap places in the second row.
    out << linkCellA(f[17], f[16]) << linkCellB(f[19], f[18]);
    out << between[0] << between[1];
    out << linkCellB(f[21], f[20]) << linkCellA(f[23], f[22]);
    // The second table tag closes the outer table, which has held the three inner ones since the
    // features block.
    out << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</td>") << QStringLiteral("</tr>")
        << QStringLiteral("</table>");
    out << QStringLiteral("<p align='center'><font size='1' color='#FFFFFF'>") + s.Txt_Notice +
               QStringLiteral(" - Last modified ") + v.date + QStringLiteral(" </font></p>");
    out << QStringLiteral("</body>") << QStringLiteral("</html>");
    return out;
}

}  // namespace snv::station
