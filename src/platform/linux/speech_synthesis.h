#pragma once

// espeak-ng rendering a text with its German voice into memory. The library
// is initialised once per process and never shut down: shutting it down can
// hang, and nothing may keep the program from ending.

#include <string_view>
#include <vector>

namespace tevlo::platform {

struct SpeechAudio {
    // Signed 16-bit mono samples.
    std::vector<short> samples;
    int sample_rate = 0;
};

// Throws SpeechError when the library or the voice is not available.
SpeechAudio synthesize_speech(std::string_view text);

}  // namespace tevlo::platform
