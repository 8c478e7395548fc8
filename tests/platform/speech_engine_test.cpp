#include "core/app_metadata.h"
#include "platform/linux/speech_synthesis.h"
#include "platform/speech_engine.h"
#include "support/sound_config.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string_view>

namespace tevlo::platform {
namespace {

TEST(SpeechSynthesis, EveryAnnouncementIsAudibleGermanSpeechOfSensibleLength) {
    for (const std::string_view sentence :
         {core::SOUND_ANNOUNCEMENT_TEXT, core::SOUND_COMMENT_ANNOUNCEMENT_TEXT, core::SOUND_COMBINED_ANNOUNCEMENT_TEXT,
          core::SOUND_ALL_ENTRIES_ANNOUNCEMENT_TEXT}) {
        const SpeechAudio audio = synthesize_speech(sentence);
        ASSERT_GT(audio.sample_rate, 0) << sentence;
        const double seconds = static_cast<double>(audio.samples.size()) / audio.sample_rate;
        EXPECT_GE(seconds, 0.8) << sentence;
        EXPECT_LE(seconds, 6.0) << sentence;
        double energy = 0;
        for (const short sample : audio.samples) energy += static_cast<double>(sample) * sample;
        const double rms = std::sqrt(energy / static_cast<double>(audio.samples.size()));
        EXPECT_GT(rms, 300.0) << sentence << ": not silent";
    }
}

// The user's ALSA configuration decides where the sound goes; here a file that
// records what would have been heard. ALSA reads its configuration once per
// process, so this is the only test that plays.
TEST(SpeechEngine, SpeaksThroughTheDefaultSoundDevice) {
    const testing::TempHome home;
    const std::filesystem::path recorded = home.path() / "gesprochen.raw";
    testing::record_sound(home.path(), recorded);
    const std::string sentence(core::SOUND_ANNOUNCEMENT_TEXT);
    open_system_speech_engine()->speak(sentence);
    // Two renderings of a sentence differ by a few milliseconds of pause.
    const auto expected = static_cast<double>(synthesize_speech(sentence).samples.size() * sizeof(short));
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(recorded)), expected, expected * 0.03)
        << "the whole sentence reached the device";
}

}  // namespace
}  // namespace tevlo::platform
