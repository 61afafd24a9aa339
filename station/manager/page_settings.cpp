/*
 * Reads the operator's page settings over a PageSettings that starts with its built-in defaults,
 * and derives four default texts from the result. Names are looked up in a table of member
 * pointers first, then tried against the numbered featured stations. A name given twice keeps its
 * last value.
 */
#include "station/manager/page_settings.h"

#include <map>

#include "platform/itemfile.h"

namespace snv::station {

namespace {

// Ties each name in the file to the member it sets. A new text setting needs an entry here, or its
// line in the file is ignored. Names match exactly, including case.
std::map<QString, QString PageSettings::*> textSettings() {
    using P = PageSettings;
    return {{QStringLiteral("Site_UrlA"), &P::Site_UrlA},
            {QStringLiteral("Site_UrlB"), &P::Site_UrlB},
            {QStringLiteral("Img_TuneBar"), &P::Img_TuneBar},
            {QStringLiteral("Url_NetLive"), &P::Url_NetLive},
            {QStringLiteral("Img_NetLogo"), &P::Img_NetLogo},
            {QStringLiteral("Url_Product"), &P::Url_Product},
            {QStringLiteral("Txt_Credit"), &P::Txt_Credit},
            {QStringLiteral("Img_ReqBanner"), &P::Img_ReqBanner},
            {QStringLiteral("Dir_Live365"), &P::Dir_Live365},
            {QStringLiteral("Dir_AudioRealm"), &P::Dir_AudioRealm},
            {QStringLiteral("Dir_Shoutcast"), &P::Dir_Shoutcast},
            {QStringLiteral("Img_Live365"), &P::Img_Live365},
            {QStringLiteral("Img_AudioRealm"), &P::Img_AudioRealm},
            {QStringLiteral("Img_Shoutcast"), &P::Img_Shoutcast},
            {QStringLiteral("Txt_Slogan"), &P::Txt_Slogan},
            {QStringLiteral("Url_Winamp"), &P::Url_Winamp},
            {QStringLiteral("Url_RealPlayer"), &P::Url_RealPlayer},
            {QStringLiteral("Url_WinMedia"), &P::Url_WinMedia},
            {QStringLiteral("Txt_Notice"), &P::Txt_Notice},
            {QStringLiteral("Net_Url"), &P::Net_Url},
            {QStringLiteral("Img_AsxLogo"), &P::Img_AsxLogo},
            {QStringLiteral("Url_ProductInfo"), &P::Url_ProductInfo},
            {QStringLiteral("Img_AsxBanner"), &P::Img_AsxBanner},
            {QStringLiteral("Flag_Title"), &P::Flag_Title},
            {QStringLiteral("Flag_Owner"), &P::Flag_Owner},
            {QStringLiteral("Flag_Stream"), &P::Flag_Stream},
            {QStringLiteral("Inf_Link1Url"), &P::Inf_Link1Url},
            {QStringLiteral("Inf_MakerName"), &P::Inf_MakerName},
            {QStringLiteral("Inf_MakerSite"), &P::Inf_MakerSite},
            {QStringLiteral("Inf_Link4Url"), &P::Inf_Link4Url}};
}

}  // namespace

PageSettings ReadPageSettings(const QString& path) {
    PageSettings s;
    ItemReader r(path);
    if (!r.isOpen()) return s;
    const auto texts = textSettings();
    QString name, value;
    while (r.read(name)) {
        // A name alone on its line has an empty value.
        value.clear();
        // Without the lineEnded test, a lone name would take the next line's name as its value and
        // the pairs after it would shift. A value that cannot be read ends the loop and keeps what
        // was set so far.
        if (!r.lineEnded() && !r.read(value)) break;
        if (const auto t = texts.find(name); t != texts.end()) {
            // An empty value counts too: "Txt_Credit" alone on its line clears the default credit.
            s.*(t->second) = value;
            continue;
        }
        // Net_Featured1 .. Net_Featured3 and Net_FeaturedTitle1 .. 3.
        for (int i = 0; i < PageSettings::kFeatured; ++i) {
            // Names count from 1, the array from 0: Net_Featured2 sets the address in element 1
            // and Net_FeaturedTitle2 its title.
            const QString n = QString::number(i + 1);
            if (name == QStringLiteral("Net_Featured") + n) s.Net_Featured[i].second = value;
            if (name == QStringLiteral("Net_FeaturedTitle") + n) s.Net_Featured[i].first = value;
        }
    }
    return s;
}

std::array<QString, 4> InfoLinkDefaults(const PageSettings& s) {
    // The fallbacks are worked out here and not stored, so s must already hold the file's values.
    // Only the two addresses have one; an empty maker name or fourth link stays empty.
    return {s.Inf_Link1Url.isEmpty() ? s.Net_Url : s.Inf_Link1Url, s.Inf_MakerName,
            s.Inf_MakerSite.isEmpty() ? s.Url_Product : s.Inf_MakerSite, s.Inf_Link4Url};
}

}  // namespace snv::station
