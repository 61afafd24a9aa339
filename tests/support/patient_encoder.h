#pragma once
// The real encoder for tests that are not about its start limit. The
// program's own limit (Encoder::kStartLimitMs) is what tells a user that
// ffmpeg did not start; on a loaded machine a working ffmpeg may take longer
// than that to give its first output, so these tests give each encoder a
// limit a loaded machine keeps. A start that fails (ffmpeg or its server
// ending) still fails at once, whatever the limit.

#include <memory>
#include <utility>

#include "platform/encoder.h"

namespace snv::testing {

// How long a test's encoder waits for its first output, and so how long a
// test waits for a program to come up at all.
constexpr int kPatientStartMs = 120000;

// The encoder given, with the patient limit.
inline std::unique_ptr<Encoder> patient(std::unique_ptr<Encoder> made) {
    made->setStartLimit(kPatientStartMs);
    return made;
}

// Hooks that make the encoders of `hooks` (the ones in use by default) with
// the patient limit. A window that sets a limit of its own on an encoder it
// made (the broadcaster's unattended restarts) keeps its own.
inline EncoderHooks patientEncoderHooks(EncoderHooks hooks = encoderHooks()) {
    return {[make = std::move(hooks.create)] { return patient(make()); }};
}

}  // namespace snv::testing
