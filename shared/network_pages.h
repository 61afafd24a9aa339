#pragma once
// The network's web pages that the built-in browser's toolbar and the
// broadcaster's help buttons open. They lie on the network's web server,
// whose address is a setting without a default:
// the environment variable SNV_NETWORK_URL, a host name with an optional port
// ("www.example.net", "www.example.net:8080") or an address with its scheme
// ("http://www.example.net"). The pages are plain HTTP addresses made of the
// server address and the page's path.

#include <QString>

namespace snv {

// The page paths on the network's server.
inline constexpr const char* kHomePagePath = "/power";
inline constexpr const char* kSearchPagePath = "/power/search.htm";
inline constexpr const char* kUpdatePagePath = "/power/sonvare_music_system.htm";
inline constexpr const char* kNetworkPagePath = "/orbalinknet";

// The server address as set, trimmed; "" when it is not set.
QString networkServer();

// "http://" + server + path (the server's own scheme when it gives one); ""
// when the server address is not set.
QString networkPageUrl(const QString& path);

// What the page buttons tell the operator when the server address is not set.
QString networkServerMissingMessage();

}  // namespace snv
