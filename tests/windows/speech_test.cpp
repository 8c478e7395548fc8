/*
 * Runs the system speech engine under Wine, where speaking fails, and checks how that failure
 * reaches callers. One test takes the SpeechError straight from the engine; the other sends the
 * same text through the announcer and expects a logged warning and a single alert sound. For the
 * latter, a wrapper records each alert request and forwards both calls to the real engine.
 */
#include "platform/speech_engine.h"

#include "core/app_metadata.h"
#include "notify/announcer.h"
#include "support/bounded_run.h"
#include "support/log_tail.h"
#include "windows/windows_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tevlo::platform {
namespace {

using namespace std::chrono_literals;

// Wine's speech object answers GetIDsOfNames with E_NOTIMPL, so speaking
// fails at the method lookup; a real Windows speaks here.
constexpr const char* wine_failure = "SAPI.Speak nicht gefunden: 0x80004001";

class WineSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::running_under_wine()) {
            GTEST_SKIP() << "Windows itself speaks";
        }
    }
};

TEST_F(WineSpeechTest, AFailedSpeechObjectReportsWhereAndWhy) {
    try {
        open_system_speech_engine()->speak(std::string(core::SOUND_ANNOUNCEMENT_TEXT));
        // FAIL returns from the test body instead of throwing, so the handler below sees only
        // errors from speak.
        FAIL() << "Wine spoke";
    } catch (const SpeechError& error) {
        EXPECT_STREQ(error.what(), wine_failure);
    }
}

// The system engine, with the alert sounds it was asked for noted down.
class NotingEngine final : public SpeechEngine {
public:
    void speak(const std::string& text) override { system_->speak(text); }
    bool play_alert(AlertSound sound) override {
        const std::lock_guard lock(mutex_);
        // Noted before the call is forwarded, so a request counts even if the real engine cannot
        // play the sound.
        alerts_.push_back(sound);
        return system_->play_alert(sound);
    }
    std::vector<AlertSound> alerts() const {
        const std::lock_guard lock(mutex_);
        return alerts_;
    }

private:
    std::shared_ptr<SpeechEngine> system_ = open_system_speech_engine();
    mutable std::mutex mutex_;
    std::vector<AlertSound> alerts_;
};

TEST_F(WineSpeechTest, TheAnnouncerLogsTheFailureAndBeepsInstead) {
    const testing::LogTail log;
    auto engine = std::make_shared<NotingEngine>();
    auto announcer = std::make_shared<notify::Announcer>(engine);
    announcer->speak_async(std::string(core::SOUND_ANNOUNCEMENT_TEXT));
    // The lambda owns a shared_ptr of its own, which keeps the announcer alive as long as the
    // lambda exists. The assertion ends the test before the log and alerts are read too early.
    ASSERT_TRUE(testing::finishes_within(60s, [announcer] { announcer->wait_until_quiet(); }));

    EXPECT_TRUE(log.logged("WARNING", std::string("Sprachausgabe fehlgeschlagen | fehler=") + wine_failure))
        << log.text();
    EXPECT_EQ(engine->alerts(), std::vector<AlertSound>{AlertSound::asterisk}) << "the first alert sound did";
}

}  // namespace
}  // namespace tevlo::platform
