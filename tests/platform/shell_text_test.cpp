#include "platform/win/shell_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::platform::win {
namespace {

// Expected lines follow the splitting rules documented for CommandLineToArgvW.
TEST(WindowsShellText, CommandLinesSplitBackIntoTheSameArguments) {
    const struct {
        std::vector<std::string> arguments;
        std::string expected;
    } cases[] = {
        {{}, R"("C:\Program Files\Tevlo\tevlo.exe")"},
        {{"plain", "--flag=1"}, R"("C:\Program Files\Tevlo\tevlo.exe" plain --flag=1)"},
        {{""}, R"("C:\Program Files\Tevlo\tevlo.exe" "")"},
        {{"zwei Wörter", "tab\there"}, "\"C:\\Program Files\\Tevlo\\tevlo.exe\" \"zwei Wörter\" \"tab\there\""},
        {{R"(sagt "hallo")"}, R"("C:\Program Files\Tevlo\tevlo.exe" "sagt \"hallo\"")"},
        {{R"(C:\Temp\)"}, R"("C:\Program Files\Tevlo\tevlo.exe" C:\Temp\)"},
        {{R"(C:\Mein Ordner\)"}, R"("C:\Program Files\Tevlo\tevlo.exe" "C:\Mein Ordner\\")"},
        {{R"(a\"b)"}, R"("C:\Program Files\Tevlo\tevlo.exe" "a\\\"b")"},
        {{R"(a\\b c)"}, R"("C:\Program Files\Tevlo\tevlo.exe" "a\\b c")"},
        {{"a;b", "$(x)", "&|<>^%PATH%"}, R"("C:\Program Files\Tevlo\tevlo.exe" a;b $(x) &|<>^%PATH%)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(command_line(R"(C:\Program Files\Tevlo\tevlo.exe)", c.arguments), c.expected);
    }
}

TEST(WindowsShellText, MailtoAddressesEncodeEverythingButPlainCharacters) {
    EXPECT_EQ(mailto_address("support@tevlo-software.example", "Fehlerbericht: Abruf", "Zeile 1\nZeile 2"),
              "mailto:support@tevlo-software.example?subject=Fehlerbericht%3A%20Abruf&body=Zeile%201%0D%0AZeile%202");
    EXPECT_EQ(mailto_address("a@b.example", "Grüße", "&=?#%+\r\n\n"),
              "mailto:a@b.example?subject=Gr%C3%BC%C3%9Fe&body=%26%3D%3F%23%25%2B%0D%0A%0D%0A");
    EXPECT_EQ(mailto_address("", "", ""), "mailto:?subject=&body=");
}

}  // namespace
}  // namespace tevlo::platform::win
