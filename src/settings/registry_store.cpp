/*
 * Carries the settings record between memory and the registry key given at construction. load()
 * takes one snapshot of the key's values, and the small readers draw on it through _read_raw;
 * outside a load they ask the hive directly. Raw values first become numbers or text, then pass
 * the correction rules, and the corrected record goes back through save(). The snapshot is a plain
 * member, so calls on one store must not overlap between threads.
 */
#include "settings/registry_store.h"

#include "checks/schedule_profiles.h"
#include "core/app_logging.h"
#include "core/json_text.h"
#include "text/text.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace tevlo::settings {

namespace names = SETTINGS_VALUE_NAMES;
using platform::RegValue;

namespace {

// The entries of one stored list; a damaged list gives none, odd items are skipped.
template <typename Record>
std::vector<Record> records_from_json(const std::optional<std::string>& stored) {
    // A missing value and an empty one both stand for an empty list, so neither counts as damaged
    // JSON.
    const auto parsed = core::parse_json_bounded(stored && !stored->empty() ? *stored : "[]");
    return parsed ? news::records_from_array<Record>(*parsed) : std::vector<Record>{};
}

// Archived records are left out here because they are stored in the archive file; `keep` can drop
// further ones.
template <typename Record, typename Keep>
std::string current_records_json(const std::vector<Record>& records, Keep keep) {
    return core::dump_compact(news::maps_of(records, [&](const Record& record) { return !record.archived && keep(record); }));
}

RegValue flag(bool value) { return RegValue::dword(value ? 1U : 0U); }

// Numbers are stored as they stand in the record; the record never holds one
// outside the 32-bit range.
RegValue number(int value) { return RegValue::dword(static_cast<std::uint32_t>(value)); }

}  // namespace

std::unique_ptr<platform::RegistryHive> open_user_hive() {
    // The text is passed as an argument and not as the format, so a percent sign in it is not
    // taken for a placeholder.
    return platform::open_current_user_hive([](const std::string& text) { core::get_logger().warning("%s", text); });
}

RegistryStore::RegistryStore(std::unique_ptr<platform::RegistryHive> hive, std::string key)
    : hive_(std::move(hive)), key_(std::move(key)) {
    // Creating the key up front gives the later reads and writes a key to work on.
    hive_->create_key(key_);
}

std::optional<RegValue> RegistryStore::_read_raw(std::string_view name) {
    if (loaded_) {
        // Registry value names ignore case, so a snapshot entry spelled "ISACTIVE" must still be
        // found as "IsActive".
        const auto found = std::ranges::find_if(
            *loaded_, [name](const platform::NamedValue& value) { return text::equals_ignoring_ascii_case(value.first, name); });
        return found == loaded_->end() ? std::nullopt : std::optional(found->second);
    }
    try {
        return hive_->read_value(key_, std::string(name));
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("Registrierungswert konnte nicht gelesen werden | name=%s | fehler=%s", name,
                                   error.what());
        return std::nullopt;
    }
}

std::optional<long long> RegistryStore::_read_number(std::string_view name) {
    const auto value = _read_raw(name);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* dword = std::get_if<std::uint32_t>(&value->data)) {
        // Widened from unsigned, so 0xFFFFFFFF becomes 4294967295 and not -1; the correction rules
        // then see it as too large, not as negative.
        return static_cast<long long>(*dword);
    }
    if (const auto* text = std::get_if<std::string>(&value->data)) {
        return parse_whole_number(*text);
    }
    return std::nullopt;
}

std::optional<std::string> RegistryStore::_read_text(std::string_view name) {
    const auto value = _read_raw(name);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&value->data)) {
        return *text;
    }
    // The counterpart of reading numbers from text: a DWORD 5 is given as "5".
    if (const auto* dword = std::get_if<std::uint32_t>(&value->data)) {
        return std::to_string(*dword);
    }
    return std::nullopt;
}

AppSettings RegistryStore::load() {
    try {
        loaded_ = hive_->enumerate_values(key_);
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("Registrierungswerte konnten nicht gelesen werden | fehler=%s", error.what());
        // An empty snapshot, unlike none, makes each reading below find nothing and take its
        // default, instead of asking the failing hive again for every value.
        loaded_.emplace();
    }
    // Drops the snapshot on every way out of load(), exceptions included. If it stayed, later
    // single reads such as the one in installation_id() would see the old values and not what has
    // been written since.
    struct Forget {
        std::optional<std::vector<platform::NamedValue>>& loaded;
        ~Forget() { loaded.reset(); }
    } forget{loaded_};
    AppSettings settings;
    settings.entries.articles = records_from_json<news::Article>(_read_text(names::articles));
    settings.entries.comments = records_from_json<news::RecentComment>(_read_text(names::comments));
    settings.entries.service_entries = records_from_json<news::ServiceEntry>(_read_text(names::service_entries));
    // save() applies the same filter, but the record handed to the caller has to be free of these
    // entries too.
    std::erase_if(settings.entries.service_entries, news::is_spurious_meeting_entry);

    settings.active_timeline_topics = sanitize_active_timeline_topics(_read_text(names::active_timeline_topics));

    // Presence is tested on the raw value, not on the number. A stored value that is not a number
    // therefore goes to sanitize_request_count as nullopt and does not bring back the legacy
    // interval, which counts only while the newer value is missing.
    if (_read_raw(names::requests_per_day)) {
        settings.requests_per_day = checks::sanitize_request_count(_read_number(names::requests_per_day));
    } else if (_read_raw(core::LEGACY_INTERVAL_VALUE_NAME)) {
        settings.requests_per_day = checks::legacy_interval_to_request_count(_read_number(core::LEGACY_INTERVAL_VALUE_NAME));
    }

    // Any number other than 0 means on. A missing or unreadable value takes the fallback given
    // here, which is on for these two switches and off for the install and wizard flags.
    settings.is_active = _read_number(names::is_active, 1) != 0;
    settings.autostart_enabled = _read_number(names::autostart_enabled, 1) != 0;
    settings.sound_enabled = _read_number(names::sound_enabled, core::DEFAULT_SOUND_ENABLED ? 1 : 0) != 0;
    settings.install_stat_sent = _read_number(names::install_stat_sent, 0) != 0;
    settings.setup_wizard_completed = _read_number(names::setup_wizard_completed, 0) != 0;
    settings.timeline_entry_count =
        sanitize_timeline_entry_count(_read_number(names::timeline_entry_count, core::DEFAULT_TIMELINE_ENTRY_COUNT));
    // Runs for all three sources of the number: the stored value, the converted legacy interval
    // and the default.
    settings.requests_per_day = sanitize_requests_per_day(settings.requests_per_day);

    settings.last_check_iso = _read_text(names::last_check_iso, "");
    settings.news_etag = _read_text(names::news_etag, "");
    settings.news_last_modified = _read_text(names::news_last_modified, "");
    settings.last_update_check_iso = _read_text(names::last_update_check_iso, "");
    settings.last_update_notice_version = _read_text(names::last_update_notice_version, "");

    // Writing the corrected values back is a tidy-up; a settings folder the
    // user may only read must not keep the settings from being read.
    try {
        // The snapshot is still set while this runs; save() only writes and reads nothing back, so
        // that does no harm.
        save(settings);
    } catch (const platform::RegistryError& error) {
        core::get_logger().warning("Einstellungen konnten nicht zurückgeschrieben werden | fehler=%s", error.what());
    }
    return settings;
}

std::string RegistryStore::installation_id() {
    // Only the exact form made below is accepted: 32 characters, lower-case hex. Anything else,
    // upper-case digits included, is replaced by a new identifier.
    if (auto stored = _read_text(INSTALLATION_ID_VALUE_NAME); stored && stored->size() == 32 &&
                                                              stored->find_first_not_of("0123456789abcdef") == std::string::npos) {
        return *stored;
    }
    std::random_device entropy;
    std::string id;
    while (id.size() < 32) {
        char digits[9];
        // Each round adds eight digits, so four rounds give 32. The zero padding keeps the length
        // fixed: 0x1f becomes "0000001f". The ninth byte of the buffer holds the terminating null.
        std::snprintf(digits, sizeof digits, "%08x", entropy());
        id += digits;
    }
    // A failed write throws, so the caller never receives an identifier that was not stored and
    // would differ next time.
    hive_->write_value(key_, std::string(INSTALLATION_ID_VALUE_NAME), RegValue::text(id));
    return id;
}

void RegistryStore::save(const AppSettings& settings) {
    auto keep_all = [](const auto&) { return true; };
    auto not_spurious = [](const news::ServiceEntry& entry) { return !news::is_spurious_meeting_entry(entry); };
    // All texts are built before the hive is touched, so an exception while building them leaves
    // the stored values as they were. A new field of AppSettings needs a line here and one in
    // load(), or it falls back to its default at the next start.
    const std::vector<platform::NamedValue> values = {
        {std::string(names::is_active), flag(settings.is_active)},
        {std::string(names::autostart_enabled), flag(settings.autostart_enabled)},
        {std::string(names::sound_enabled), flag(settings.sound_enabled)},
        {std::string(names::requests_per_day), number(settings.requests_per_day)},
        {std::string(names::timeline_entry_count), number(settings.timeline_entry_count)},
        {std::string(names::active_timeline_topics), RegValue::text(active_topics_json(settings.active_timeline_topics))},
        {std::string(names::articles), RegValue::text(current_records_json(settings.entries.articles, keep_all))},
        {std::string(names::comments), RegValue::text(current_records_json(settings.entries.comments, keep_all))},
        {std::string(names::service_entries),
         RegValue::text(current_records_json(settings.entries.service_entries, not_spurious))},
        {std::string(names::last_check_iso), RegValue::text(settings.last_check_iso)},
        {std::string(names::install_stat_sent), flag(settings.install_stat_sent)},
        {std::string(names::news_etag), RegValue::text(settings.news_etag)},
        {std::string(names::news_last_modified), RegValue::text(settings.news_last_modified)},
        {std::string(names::last_update_check_iso), RegValue::text(settings.last_update_check_iso)},
        {std::string(names::last_update_notice_version), RegValue::text(settings.last_update_notice_version)},
        {std::string(names::setup_wizard_completed), flag(settings.setup_wizard_completed)},
    };
    hive_->write_values(key_, values);
}

}  // namespace tevlo::settings
