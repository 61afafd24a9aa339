#pragma once
// The stream profile the encoder tests broadcast with: mp3 at 64 kbit/s to
// the mount /live of a server on 127.0.0.1 at the given port.

#include "platform/encoder_profile.h"

namespace snv::testing {

inline EncoderProfile LoopbackStreamProfile(int port) {
    EncoderProfile p;
    p.description = "test stream";
    p.container = "mp3";
    p.codec = "libmp3lame";
    p.bitRate = 64000;
    p.sampleRate = 44100;
    p.channels = 2;
    p.netPort = port;
    p.netMount = "/live";
    p.netAddress = "127.0.0.1";
    return p;
}

}  // namespace snv::testing
