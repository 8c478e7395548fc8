#pragma once

// Where ALSA's default device sends the sound of programs that run with
// `home` as their HOME, so tests never make a noise.

#include <filesystem>
#include <fstream>
#include <string>

namespace tevlo::testing {

inline void write_default_sound_device(const std::filesystem::path& home, const std::string& device) {
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n" << device << "}\n";
}

// Nothing is heard.
inline void silence_sound(const std::filesystem::path& home) { write_default_sound_device(home, "  type null\n"); }

// The samples are written to `recording` as raw audio instead.
inline void record_sound(const std::filesystem::path& home, const std::filesystem::path& recording) {
    write_default_sound_device(home, "  type file\n  slave.pcm \"null\"\n  file \"" + recording.string() +
                                         "\"\n  format \"raw\"\n");
}

}  // namespace tevlo::testing
