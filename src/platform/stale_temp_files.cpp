/*
 * Deletes the temp files that writes of one target file left beside it, and counts the ones that
 * went.
 */
#include "platform/atomic_file.h"

#include "platform/known_folders.h"

namespace tevlo::platform {

namespace fs = std::filesystem;

// Both systems' writers name their temp files "<name>.tmp-" and a suffix.
int remove_stale_temp_files(const fs::path& path) {
    const std::string prefix = path_to_utf8(path.filename()) + ".tmp-";
    int removed = 0;
    std::error_code error;
    // A folder that cannot be listed sets `error` and ends the loop, so the count so far is
    // returned, not thrown.
    for (fs::directory_iterator entry(path.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        if (path_to_utf8(entry->path().filename()).starts_with(prefix) && entry->is_regular_file(ignored) &&
            fs::remove(entry->path(), ignored)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace tevlo::platform
