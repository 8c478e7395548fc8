// The settings hive file as the settings load and the autostart read it.
// Writing is left out: every save syncs the disk, and strings from a parsed
// file always dump.

#include "fuzz_support.h"

#include "core/app_metadata.h"
#include "platform/registry_hive.h"

namespace {

using namespace tevlo::platform;

struct Hive {
    tevlo::fuzz::ScratchFolder folder;
    std::filesystem::path file = folder.path() / "registry.json";
    std::unique_ptr<RegistryHive> hive = open_file_hive(file, [](const std::string&) {});
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Hive hive;
    tevlo::fuzz::put_file(hive.file, tevlo::fuzz::text_of(data, size));
    try {
        (void)hive.hive->enumerate_values(std::string(tevlo::core::REGISTRY_APP_KEY));
        (void)hive.hive->read_value(std::string(tevlo::core::REGISTRY_RUN_KEY),
                                    std::string(tevlo::core::AUTOSTART_VALUE_NAME));
    } catch (const RegistryError&) {
        // A file that cannot be read or put aside; the settings fall back to defaults.
    }
    return 0;
}
