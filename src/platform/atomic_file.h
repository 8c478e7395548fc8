#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tevlo::platform {

// Who may read a written file: the program's own files are the user's alone;
// a file the user asks for (an export) gets the usual permissions.
enum class FileAccess { owner_only, usual };

// Replaces the file's content so that readers, and the disk after a crash or a
// power loss, see either the old or the whole new content. Every file the
// program writes goes through here. Throws std::system_error.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           FileAccess access = FileAccess::owner_only);

// Removes the temp files that saves of `path` left behind when they were cut
// off (a crash, a kill, a full disk): those beside it named after it. Call it
// only where no save of `path` can be under way, holding what every writer of
// the file holds. Returns how many went; errors are skipped.
int remove_stale_temp_files(const std::filesystem::path& path);

// The whole file; nullopt when it does not exist. Throws std::system_error.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace tevlo::platform
