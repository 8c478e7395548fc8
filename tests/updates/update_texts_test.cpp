/*
 * Pins the exact German wording of two update texts: the status shown in the update centre and the
 * question asked when a newer version is found. Both texts are built from plain values and
 * returned as a string, so each check compares the whole string, line breaks included. A changed
 * word, space or line order in either function fails here.
 */
#include "updates/update_texts.h"

#include <gtest/gtest.h>

namespace tevlo::updates {
namespace {

constexpr std::string_view PAGE = "https://tevlo-software.example/tevlo-software/TevloNewsTray/versions.html";

TEST(UpdateCenterStatusText, FiveLinesWithStandInsForWhatIsNotKnownYet) {
    EXPECT_EQ(update_center_status_text({.local_latest = "", .last_check_iso = "", .last_notice_version = "",
                                         .versions_page_url = std::string(PAGE)}),
              "Aktuelle App-Version: 2026.06.05.2\n"
              "Neueste lokal bekannte Version: lokal unbekannt\n"
              "Letzte Online-Prüfung: noch keine\n"
              "Zuletzt gemeldete Online-Version: keine\n"
              "Versionsseite: https://tevlo-software.example/tevlo-software/TevloNewsTray/versions.html");
    // A headline as second argument goes in front, followed by one blank line; without it the text
    // starts directly with the installed version.
    EXPECT_EQ(update_center_status_text({.local_latest = "2026.06.05.2",
                                         .last_check_iso = "2026-12-15T09:05:00",
                                         .last_notice_version = "2026.07.01",
                                         .versions_page_url = std::string(PAGE)},
                                        "Neue Version gefunden: 2026.07.01"),
              "Neue Version gefunden: 2026.07.01\n\n"
              "Aktuelle App-Version: 2026.06.05.2\n"
              "Neueste lokal bekannte Version: 2026.06.05.2\n"
              "Letzte Online-Prüfung: 2026-12-15T09:05:00\n"
              "Zuletzt gemeldete Online-Version: 2026.07.01\n"
              "Versionsseite: https://tevlo-software.example/tevlo-software/TevloNewsTray/versions.html");
}

TEST(UpdateNoticeText, NamesTheVersionAndThePage) {
    EXPECT_EQ(update_notice_text("2026.07.01", PAGE),
              "Auf der Webseite ist eine neuere Version verfügbar: 2026.07.01\n\nZur Versionsübersicht:\n"
              "https://tevlo-software.example/tevlo-software/TevloNewsTray/versions.html\n\n"
              "Soll die Versionsseite jetzt geöffnet werden?");
}

}  // namespace
}  // namespace tevlo::updates
