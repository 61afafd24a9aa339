#pragma once
// A stream server of the test's own (another station's server, not the
// program's): icecast2 on a free loopback port, started again on another
// port when its own was taken between the pick and the server's bind.

#include <QString>
#include <functional>

#include "platform/encoder.h"
#include "platform/encoder_icecast.h"
#include "tests/support/real_time.h"

namespace snv::testing {

// Starts `server` with `mount` on 127.0.0.1 at a port `pick` gives, and on
// the next one while the port is taken; returns the port it runs on.
// Throws EncoderError when it does not start for another reason.
inline int startOnFreePort(IcecastServer& server, const QString& mount,
                           const std::function<int()>& pick = freeLoopbackPort) {
    constexpr int kPortTries = 5;
    QString why = QStringLiteral("no free loopback port");
    for (int attempt = 0; attempt < kPortTries; ++attempt) {
        const int port = pick();
        if (port == 0) break;
        try {
            server.start(port, QStringLiteral("127.0.0.1"), mount);
            return port;
        } catch (const EncoderError& e) {
            why = QString::fromUtf8(e.what());
            if (!why.contains(QLatin1String("Could not create listener socket")) &&
                !why.contains(QLatin1String("another server holds the port")))
                throw;
        }
    }
    throw EncoderError(why);
}

}  // namespace snv::testing
