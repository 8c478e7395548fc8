/*
 * Pins the German wording that read_error_text gives for an error code: fixed phrases for six
 * errno values, and for ENOBUFS the lead "Systemfehler" followed by the category's own message in
 * quotes.
 */
#include "core/read_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tevlo::core {
namespace {

TEST(ReadErrorText, CommonCausesInGermanAnyOtherAfterAGermanLead) {
    const struct {
        int error;
        std::string expected;
    } cases[] = {
        {ENOENT, "nicht gefunden"},
        {ENOTDIR, "nicht gefunden"},
        {EACCES, "keine Berechtigung"},
        {EPERM, "keine Berechtigung"},
        {EISDIR, "ist ein Ordner"},
        {EIO, "Lesefehler"},
        {ENOBUFS, "Systemfehler \"" + std::generic_category().message(ENOBUFS) + "\""},
    };
    // Both categories carry the same errno number here, so a lookup tied to one category would
    // fail half the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(read_error_text(std::error_code(c.error, std::generic_category())), c.expected);
        EXPECT_EQ(read_error_text(std::error_code(c.error, std::system_category())), c.expected)
            << "compared by meaning, not by category";
    }
}

}  // namespace
}  // namespace tevlo::core
