/*
 * Checks the strings that hand a support mail to other programs: file addresses, mailto links,
 * Thunderbird's compose argument and the German body texts. Each has its own escaping rules, so
 * the inputs contain spaces, commas, apostrophes, umlauts and line ends.
 */
#include "report/support_mail.h"

#include <gtest/gtest.h>

namespace tevlo::report {
namespace {

TEST(SupportMail, AddressesKeepOnlyUnreservedCharactersAndTheSlash) {
    // Escaping works on UTF-8 bytes, so ä becomes the two groups %C3%A4.
    EXPECT_EQ(file_uri("/home/anna/.tevlo-news-watcher/fehlerberichte/bericht 1,'ä'.zip"),
              "file:///home/anna/.tevlo-news-watcher/fehlerberichte/bericht%201%2C%27%C3%A4%27.zip");
    EXPECT_EQ(mailto_link("support@tevlo-software.example"), "mailto:support@tevlo-software.example");
    EXPECT_EQ(mailto_link("s@x.example", "Fehlerbericht Tevlo News Watcher", "Zeile 1\nPfad: /tmp/ä&b"),
              "mailto:s@x.example?subject=Fehlerbericht%20Tevlo%20News%20Watcher"
              "&body=Zeile%201%0APfad%3A%20/tmp/%C3%A4%26b");
    // An empty subject is left out entirely, and the body then follows the question mark directly.
    EXPECT_EQ(mailto_link("s@x.example", "", "nur Text"), "mailto:s@x.example?body=nur%20Text");
}

TEST(SupportMail, TheComposeArgumentQuotesEachFieldAndLeavesNoApostropheOrCommaInside) {
    // Apostrophes delimit the fields, so the one in "geht's" is dropped. Both line ends, with and
    // without a carriage return, come out as %0D%0A.
    const std::string argument = compose_argument("s@x.example", "Fehlerbericht Tevlo News Watcher",
                                                  "Guten Tag,\r\nes geht's nicht.\n", "/tmp/a b/bericht,1.zip");
    EXPECT_EQ(argument,
              "to='s@x.example',subject='Fehlerbericht Tevlo News Watcher',"
              "body='Guten%20Tag%2C%0D%0Aes%20gehts%20nicht.%0D%0A',"
              "attachment='file:///tmp/a%20b/bericht%2C1.zip'");
}

TEST(SupportMail, TheMailtoBodyNamesTheZipForTheUserToAttach) {
    EXPECT_EQ(mailto_body_text("/tmp/bericht.zip"),
              "Bitte die erzeugte ZIP-Datei anhängen:\n/tmp/bericht.zip\n\nKurze Fehlerbeschreibung:\n\n"
              "Hinweis: In der E-Mail können persönliche Daten enthalten sein. Im Zweifel können Sie den Inhalt "
              "vorher ansehen; es handelt sich um reinen Text.");
    const std::string body = support_mail_body_text();
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 7);
}

}  // namespace
}  // namespace tevlo::report
