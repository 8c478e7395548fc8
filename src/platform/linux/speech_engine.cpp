/*
 * Speaks text by having eSpeak NG synthesise it into memory and then playing the samples through
 * ALSA; alert sounds go through libcanberra instead. Speaking blocks until the audio has played
 * out, while an alert is only started. The synthesis library is guarded by one mutex, which is
 * released before playback begins. Speech failures are thrown as SpeechError, whereas a failed
 * alert returns false.
 */
#include "platform/speech_engine.h"

#include "platform/linux/speech_synthesis.h"

#include <alsa/asoundlib.h>
#include <canberra.h>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <optional>
#include <string>

namespace tevlo::platform {

namespace {

std::string status_text(espeak_ng_STATUS status) {
    char message[512] = {};
    espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
    return message;
}

// eSpeak hands over the audio block by block; each block is appended to the SpeechAudio that
// synthesize_speech passed as user data. A call without samples adds nothing, and returning 0 lets
// the synthesis go on.
int collect_samples(short* samples, int count, espeak_EVENT* events) {
    auto* audio = static_cast<SpeechAudio*>(events->user_data);
    if (samples != nullptr && count > 0) {
        audio->samples.insert(audio->samples.end(), samples, samples + count);
    }
    return 0;
}

// The library keeps global state: one initialisation, one synthesis at a time.
std::mutex synthesis_mutex;
std::optional<std::string> initialisation_error;
bool initialised = false;

// Call only with synthesis_mutex held, which guards both variables above. The first attempt
// decides for the rest of the process: after a failure, later calls throw the stored text again
// without another try.
void initialise_once() {
    if (initialised) {
        if (initialisation_error) {
            throw SpeechError(*initialisation_error);
        }
        return;
    }
    initialised = true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK) {
        // Synchronous mode delivers all samples before espeak_ng_Synthesize returns, so the
        // callback can write into a local object of the caller.
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    }
    if (status == ENS_OK) {
        espeak_SetSynthCallback(collect_samples);
        status = espeak_ng_SetVoiceByName("de");
    }
    if (status != ENS_OK) {
        initialisation_error = "Sprachsynthese nicht verfügbar: " + status_text(status);
        throw SpeechError(*initialisation_error);
    }
}

// alsa-lib reports every failed device probe on stderr; the caller reports
// the failure once instead.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

void play_samples(const SpeechAudio& audio) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(quiet_alsa_errors); });
    snd_pcm_t* device = nullptr;
    int result = snd_pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0) {
        throw SpeechError(std::string("Keine Audioausgabe verfügbar (ALSA: ") + snd_strerror(result) + ")");
    }
    // One channel at the synthesiser's rate, with resampling allowed and a latency of 200000
    // microseconds, or 0.2 seconds. A failure here skips the loop and the drain but still reaches
    // the close below.
    result = snd_pcm_set_params(device, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                static_cast<unsigned>(audio.sample_rate), 1, 200000);
    const short* next = audio.samples.data();
    auto remaining = static_cast<snd_pcm_uframes_t>(audio.samples.size());
    while (result >= 0 && remaining > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(device, next, remaining);
        if (written < 0) {
            // A successful recovery, for instance after an underrun, returns 0: nothing advances
            // and the same samples are written again.
            written = snd_pcm_recover(device, static_cast<int>(written), 1);
        }
        if (written < 0) {
            result = static_cast<int>(written);
            break;
        }
        // With one channel a frame is one sample, so pointer and count move by the same number:
        // 400 written of 1000 leaves 600.
        next += written;
        remaining -= static_cast<snd_pcm_uframes_t>(written);
    }
    if (result >= 0) {
        // Waits for the queued samples to play; closing at once would cut off the end.
        snd_pcm_drain(device);
    }
    snd_pcm_close(device);
    if (result < 0) {
        throw SpeechError(std::string("Audioausgabe fehlgeschlagen (ALSA: ") + snd_strerror(result) + ")");
    }
}

class LinuxSpeechEngine final : public SpeechEngine {
public:
    LinuxSpeechEngine() = default;
    ~LinuxSpeechEngine() override {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
        }
    }
    LinuxSpeechEngine(const LinuxSpeechEngine&) = delete;
    LinuxSpeechEngine& operator=(const LinuxSpeechEngine&) = delete;

    void speak(const std::string& text) override { play_samples(synthesize_speech(text)); }

    bool play_alert(AlertSound sound) override {
        const std::lock_guard lock(alert_mutex_);
        // Created on the first alert. A failure leaves the pointer null, so the next alert tries
        // again.
        if (context_ == nullptr && ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            return false;
        }
        const char* event = sound == AlertSound::asterisk      ? "dialog-information"
                            : sound == AlertSound::exclamation ? "dialog-warning"
                                                               : "bell";
        return ca_context_play(context_, 0, CA_PROP_EVENT_ID, event, CA_PROP_APPLICATION_NAME, "Tevlo News Watcher",
                               nullptr) == CA_SUCCESS;
    }

private:
    std::mutex alert_mutex_;
    // Kept while the engine lives: the sound plays on after the call returns.
    ca_context* context_ = nullptr;
};

}  // namespace

SpeechAudio synthesize_speech(std::string_view text) {
    const std::lock_guard lock(synthesis_mutex);
    initialise_once();
    SpeechAudio audio;
    audio.sample_rate = espeak_ng_GetSampleRate();
    // A string_view need not end in a null character, so the text is copied; the size passed on
    // counts the terminator, 4 for "abc".
    const std::string terminated(text);
    const espeak_ng_STATUS status = espeak_ng_Synthesize(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, nullptr, &audio);
    if (status != ENS_OK) {
        throw SpeechError("Sprachsynthese fehlgeschlagen: " + status_text(status));
    }
    return audio;
}

std::shared_ptr<SpeechEngine> open_system_speech_engine() { return std::make_shared<LinuxSpeechEngine>(); }

}  // namespace tevlo::platform
