/*
 * Decides whether a check is due, downloads and judges the versions text, and runs such a check on
 * a background thread. The interface side and the thread share only a Handoff: its mutex orders
 * delivery against stop(), and its flag drops a late outcome. After a delivery the owner must call
 * finished(), or start() keeps refusing.
 */
#include "updates/update_check.h"

#include "core/app_logging.h"
#include "core/app_metadata.h"
#include "text/dates.h"
#include "net/http_client.h"
#include "news/news_session.h"
#include "platform/thread_name.h"

#include <exception>

namespace tevlo::updates {

UpdateOutcome outcome_of_versions_text(std::string_view text, const VersionTuple& installed) {
    const std::optional<VersionEntry> latest = latest_version_from_text(text);
    if (!latest) {
        return UpdateOutcome::failure("Keine gültigen Versionszeilen gefunden");
    }
    // Only a strictly greater version counts: with (2026, 6, 5) installed, (2026, 6, 5, 1) is
    // newer and (2026, 6, 5) is not.
    return UpdateOutcome::found(latest->version, latest->sort_key() > installed);
}

UpdateOutcome check_for_updates(const std::string& versions_url, std::stop_token stop) {
    try {
        net::HttpClient client;
        const net::HttpResponse response =
            client.get(versions_url, {{"User-Agent", std::string(news::USER_AGENT)}},
                       std::chrono::seconds(core::UPDATE_CHECK_TIMEOUT_SECONDS), std::move(stop));
        if (response.status >= 400) {
            return UpdateOutcome::failure("HTTP " + std::to_string(response.status));
        }
        return outcome_of_versions_text(response.body,
                                        VersionTuple(core::APP_VERSION_TUPLE.begin(), core::APP_VERSION_TUPLE.end()));
    } catch (const std::exception& error) {
        return UpdateOutcome::failure(error.what());
    }
}

bool is_update_check_due(std::string_view last_check_iso, std::chrono::local_seconds now) {
    const std::optional<std::chrono::local_seconds> last = text::read_local_datetime(last_check_iso);
    return !last || now - *last >= std::chrono::days(core::UPDATE_CHECK_INTERVAL_DAYS);
}

UpdateChecker::UpdateChecker(Worker worker, Deliver deliver)
    : worker_(std::move(worker)), deliver_(std::move(deliver)) {}

UpdateChecker::~UpdateChecker() { stop(); }

bool UpdateChecker::start(std::string_view thread_name) {
    if (running_) {
        return false;
    }
    running_ = true;
    // The previous check has delivered its outcome; its thread is ending.
    if (thread_.joinable()) {
        thread_.join();
    }
    // Each check gets a Handoff of its own, so a new start never clears the flag of an abandoned
    // thread.
    handoff_ = std::make_shared<Handoff>();
    // Captures copies and no `this`, because after stop() the thread may outlive this object.
    thread_ = std::jthread([worker = worker_, deliver = deliver_, handoff = handoff_,
                            name = std::string(thread_name)](std::stop_token stop) {
        core::set_thread_name(name);
        platform::set_os_thread_name(name);
        UpdateOutcome outcome = worker(stop);
        // Held during deliver() too: stop() either waits for the delivery to end or prevents it.
        // For that reason deliver must not call stop() itself.
        const std::lock_guard lock(handoff->mutex);
        if (!handoff->abandoned) {
            deliver(std::move(outcome));
        }
    });
    return true;
}

void UpdateChecker::stop() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(handoff_->mutex);
            handoff_->abandoned = true;
        }
        thread_.request_stop();
        // A jthread still joinable would be joined by its destructor, and quitting would wait for
        // the worker.
        thread_.detach();
    }
    running_ = false;
}

}  // namespace tevlo::updates
