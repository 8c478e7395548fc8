/*
 * Pins down two pure text conversions with fixed input and output pairs. One joins a program path
 * and its arguments into a single Windows command line; the other turns the line ends of a mail
 * text into carriage return plus line feed.
 */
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

TEST(WindowsShellText, MailLinesEndInCarriageReturnAndLineFeed) {
    // The pair already present in the input must not gain a second carriage return.
    EXPECT_EQ(crlf_lines("Guten Tag,\n\nZeile\r\nEnde\n"), "Guten Tag,\r\n\r\nZeile\r\nEnde\r\n");
    EXPECT_EQ(crlf_lines(""), "");
}

}  // namespace
}  // namespace tevlo::platform::win
