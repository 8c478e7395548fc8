/*
 * Checks the order in which the ways of opening a support mail are tried, and what each one is
 * handed. A recording shell stands in for the desktop: its switches decide which requests succeed,
 * and it keeps every request for comparison. Each case names the winning route and the requests
 * made up to that point.
 */
#include "report/mail_routes.h"

#include "report/support_mail.h"
#include "support/recording_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tevlo::report {
namespace {

TEST(MailRoutes, TheFirstRouteThatOpensAMailProgramWinsAndEachGetsTheReport) {
    const SupportMail mail{.to = "support@example.test", .draft = "/r/bericht.eml", .attachment = "/r/bericht.zip"};
    // A failed request still counts as made. In the mailto row the file, program and mail requests
    // all fail before the link opens, which gives four entries; the manual route remains when the
    // link fails too.
    const struct {
        const char* route;
        bool files_open;
        bool thunderbird_found;
        bool programs_start;
        bool mails_compose;
        bool links_open;
        std::vector<std::string> requests;
    } cases[] = {
        {"eml", true, true, true, true, true, {"file"}},
        {"thunderbird", false, true, true, true, true, {"file", "program"}},
        // Without Thunderbird its route starts nothing.
        {COMPOSE_ROUTE.data(), false, false, true, true, true, {"file", "mail"}},
        {"mailto", false, true, false, false, true, {"file", "program", "mail", "link"}},
        {"manuell", false, false, false, false, false, {"file", "mail", "link"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // A new shell for each case keeps earlier requests out of the lists compared below.
        testing::RecordingShell shell;
        shell.files_open = c.files_open;
        shell.programs_start = c.programs_start;
        shell.mails_compose = c.mails_compose;
        shell.links_open = c.links_open;
        // Left unset, the program path makes the Thunderbird route pass without a request, so no
        // "program" entry appears.
        if (c.thunderbird_found) {
            shell.thunderbird = "/usr/bin/thunderbird";
        }

        EXPECT_EQ(open_support_mail(shell, mail), c.route);
        EXPECT_EQ(shell.requests, c.requests);
        // These lists are empty for routes that were not reached; the request list above already
        // proves which ones were.
        for (const auto& file : shell.opened_files) {
            EXPECT_EQ(file, mail.draft);
        }
        for (const auto& [program, arguments] : shell.started) {
            EXPECT_EQ(program, "/usr/bin/thunderbird");
            EXPECT_EQ(arguments, (std::vector<std::string>{
                                     "-compose", compose_argument(mail.to, support_mail_subject(),
                                                                  support_mail_body_text(), mail.attachment)}));
        }
        for (const auto& sent : shell.mails) {
            EXPECT_EQ(sent.to, mail.to);
            EXPECT_EQ(sent.subject, support_mail_subject());
            EXPECT_EQ(sent.body, support_mail_body_text());
            EXPECT_EQ(sent.attachment, mail.attachment);
        }
        for (const auto& link : shell.opened_links) {
            EXPECT_EQ(link, mailto_link(mail.to, support_mail_subject(), mailto_body_text(mail.attachment)));
        }
    }
}

}  // namespace
}  // namespace tevlo::report
