#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace tevlo::platform {

// The short system sounds that stand in when speaking fails.
enum class AlertSound { asterisk, exclamation, plain };

class SpeechError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Speaks German sentences aloud. Implementations are safe to call from any
// thread; callers let one sentence speak at a time.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Returns once the text has been spoken; throws SpeechError with a
    // message for the log when it cannot be.
    virtual void speak(const std::string& text) = 0;
    // False when the sound could not be played.
    virtual bool play_alert(AlertSound sound) = 0;
};

// Windows: the system's speech automation object and message beeps.
// Linux: espeak-ng with its German voice played through ALSA, and the
// desktop's event sounds.
std::shared_ptr<SpeechEngine> open_system_speech_engine();

}  // namespace tevlo::platform
