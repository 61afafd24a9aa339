#include "platform/media_probe.h"

#include <mpv/client.h>

#include <QFile>
#include <chrono>
#include <clocale>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>

namespace snv {

namespace {

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the demuxer has read of the loaded file: whether it reached the
// file's end, and the bytes of sound it holds ahead.
struct CacheState {
    bool atEnd = false;
    long long ahead = 0;
};
std::optional<CacheState> cacheState(mpv_handle* mpv) {
    mpv_node node{};
    if (mpv_get_property(mpv, "demuxer-cache-state", MPV_FORMAT_NODE, &node) < 0) return std::nullopt;
    CacheState state;
    if (node.format == MPV_FORMAT_NODE_MAP) {
        for (int i = 0; i < node.u.list->num; ++i) {
            const mpv_node& v = node.u.list->values[i];
            if (std::strcmp(node.u.list->keys[i], "eof") == 0 && v.format == MPV_FORMAT_FLAG) state.atEnd = v.u.flag;
            if (std::strcmp(node.u.list->keys[i], "fw-bytes") == 0 && v.format == MPV_FORMAT_INT64)
                state.ahead = v.u.int64;
        }
    }
    mpv_free_node_contents(&node);
    return state;
}

// What mpv found in the file it has loaded; `endMs` bounds the wait for the
// demuxer's first read when the file does not tell its length.
MediaProbeResult inspect(mpv_handle* mpv, long long endMs) {
    int64_t tracks = 0;
    mpv_get_property(mpv, "track-list/count", MPV_FORMAT_INT64, &tracks);
    bool audio = false;
    bool moving = false;
    for (int64_t i = 0; i < tracks; ++i) {
        const QByteArray at = "track-list/" + QByteArray::number(static_cast<qlonglong>(i));
        char* type = mpv_get_property_string(mpv, (at + "/type").constData());
        int image = 0;
        mpv_get_property(mpv, (at + "/image").constData(), MPV_FORMAT_FLAG, &image);
        if (type && std::strcmp(type, "audio") == 0) audio = true;
        if (type && std::strcmp(type, "video") == 0 && !image) moving = true;
        mpv_free(type);
    }
    const MediaProbeResult none{false, QStringLiteral("it holds no sound")};
    if (!audio && !moving) return none;
    double duration = -1;
    if (mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0)
        return duration < MediaProbe::kLeastSoundSeconds ? none : MediaProbeResult{true, QString()};
    // A length it does not tell (a header that promises what the file does
    // not hold): the first read of the demuxer says whether anything is there.
    while (steadyMs() < endMs) {
        const std::optional<CacheState> state = cacheState(mpv);
        if (state && state->ahead > 0) return {true, QString()};
        if (!state || state->atEnd) return none;  // read to its end, or closed at it
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {true, QString()};
}

}  // namespace

MediaProbe::MediaProbe() {
    // libmpv requires the C convention for numbers; Qt does not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_) return;
    for (const auto& [name, value] : {std::pair{"config", "no"},
                                      {"terminal", "no"},
                                      {"idle", "yes"},
                                      {"keep-open", "yes"},
                                      {"pause", "yes"},
                                      {"ao", "null"},
                                      {"vo", "null"},
                                      {"audio-display", "no"},
                                      {"ytdl", "no"},
                                      {"load-scripts", "no"},
                                      {"osc", "no"},
                                      {"input-default-bindings", "no"},
                                      {"force-window", "no"}})
        mpv_set_option_string(mpv_, name, value);
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
    }
}

MediaProbe::~MediaProbe() {
    if (mpv_) mpv_terminate_destroy(mpv_);
}

MediaProbeResult MediaProbe::probe(const QString& nativePath, int limitMs) {
    // Without a player to look with nothing is known against the file.
    if (!mpv_) return {true, QString()};
    const QByteArray path = QFile::encodeName(nativePath);
    const char* load[] = {"loadfile", path.constData(), "replace", nullptr};
    if (const int rc = mpv_command(mpv_, load); rc < 0) return {false, QString::fromUtf8(mpv_error_string(rc))};
    int64_t wanted = -1;
    mpv_get_property(mpv_, "playlist/0/id", MPV_FORMAT_INT64, &wanted);

    MediaProbeResult result{false, QStringLiteral("it did not open within %1 s").arg(limitMs / 1000)};
    int64_t started = -1;
    const long long end = steadyMs() + limitMs;
    for (long long left = limitMs; left > 0; left = end - steadyMs()) {
        const mpv_event* e = mpv_wait_event(mpv_, static_cast<double>(left) / 1000.0);
        if (e->event_id == MPV_EVENT_START_FILE) {
            started = static_cast<const mpv_event_start_file*>(e->data)->playlist_entry_id;
        } else if (e->event_id == MPV_EVENT_FILE_LOADED && started == wanted) {
            result = inspect(mpv_, end);
            break;
        } else if (e->event_id == MPV_EVENT_END_FILE) {
            const auto* ended = static_cast<const mpv_event_end_file*>(e->data);
            if (ended->playlist_entry_id != wanted) continue;
            result = {false, ended->reason == MPV_END_FILE_REASON_ERROR
                                 ? QString::fromUtf8(mpv_error_string(ended->error))
                                 : QStringLiteral("it cannot be opened")};
            break;
        }
    }
    // The file is let go; the next look replaces whatever is left of it.
    const char* stop[] = {"stop", nullptr};
    mpv_command(mpv_, stop);
    return result;
}

}  // namespace snv
