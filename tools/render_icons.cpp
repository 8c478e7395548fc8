// Draws the desktop icons at build time: the emblem in the active colour, one
// PNG per size in the hicolor layout, named as the desktop entry's Icon= key.
//   tevlo-render-icons <emblem.png> <icon folder> <size>...

#include "core/app_metadata.h"
#include "platform/known_folders.h"
#include "ui/icon_art.h"
#include "ui/qt_text.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace tevlo;
    if (argc < 4) {
        std::cerr << "usage: tevlo-render-icons <emblem.png> <icon folder> <size>...\n";
        return 2;
    }
    const std::filesystem::path emblem = argv[1];
    const std::filesystem::path root = argv[2];
    const std::string_view colour = core::TRAY_STATE_COLORS.at(core::TrayState::active);
    try {
        for (int i = 3; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            const std::string edge = std::to_string(size);
            const std::filesystem::path folder = root / (edge + "x" + edge) / "apps";
            std::filesystem::create_directories(folder);
            const std::filesystem::path file = folder / (std::string(core::APP_SLUG) + ".png");
            const QImage icon = ui::create_tevlo_icon(emblem, colour, size);
            if (!icon.save(ui::qt_text(platform::path_to_utf8(file)), "PNG")) {
                std::cerr << "cannot write " << file << '\n';
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
