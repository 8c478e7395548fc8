/*
 * Implements the registry hive on HKEY_CURRENT_USER. Each operation normalises its key path, opens
 * the key for just that call and lets KeyHandle close it again, so the hive object keeps no state
 * between calls. Values pass through encode() on the way in and decode() on the way out, which
 * translate between RegValue and the registry's type number and raw bytes. Missing keys and values
 * are ordinary results when reading or deleting; other failing statuses go through fail() and
 * become a RegistryError.
 */
#include "platform/registry_hive.h"

#include "platform/win/utf16.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tevlo::platform {

namespace {

std::string system_message(LSTATUS code) {
    wchar_t* buffer = nullptr;
    // The system allocates the text, so it must be released with LocalFree. Inserts are ignored
    // because no arguments are passed for placeholders in a message.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) {
        return {};
    }
    std::string text = win::narrow(std::wstring_view(buffer, length));
    LocalFree(buffer);
    // System messages end in a line break, which would split the one-line error text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Takes the status as a parameter because registry functions return it instead of setting the last
// error. Callers that work on one value append its name to `key`, so that it lands in the message
// too.
[[noreturn]] void fail(const char* what, const std::string& key, LSTATUS code) {
    throw RegistryError(std::string(what) + " | schlüssel=HKCU\\" + key + " | fehler=" + std::to_string(code) + " " +
                        system_message(code));
}

// Turns the converter's exception into a RegistryError, the one type the interface promises to
// callers.
std::wstring widen(const std::string& text) {
    try {
        return win::widen(text);
    } catch (const std::invalid_argument& error) {
        throw RegistryError(std::string("Registrierungsdaten sind ungültig: ") + error.what());
    }
}

// The registry rejects a leading "\" and empty parts; the file hive ignores
// them, so both accept the same paths.
std::wstring key_path(const std::string& key) {
    std::string joined;
    size_t start = 0;
    // Copies the non-empty parts: "\Software\\App\" becomes "Software\App". At the last part
    // find() returns npos, which min() turns into the length; without that, adding 1 would wrap
    // `start` to 0 and the loop would never end.
    while (start <= key.size()) {
        const size_t end = std::min(key.find('\\', start), key.size());
        if (end > start) {
            joined += (joined.empty() ? "" : "\\") + key.substr(start, end - start);
        }
        start = end + 1;
    }
    // A path of nothing but separators is refused, so no operation works on the root of the hive
    // itself.
    if (joined.empty()) {
        throw RegistryError("Ungültiger Registrierungsschlüssel | schlüssel=" + key);
    }
    return widen(joined);
}

// The API takes 32-bit sizes; a larger value is refused here, since a plain cast would silently
// cut it.
DWORD byte_count(size_t size) {
    if (size > std::numeric_limits<DWORD>::max()) {
        throw RegistryError("Registrierungswert zu groß");
    }
    return static_cast<DWORD>(size);
}

// Owns one open key and closes it on every way out, exceptions included. It cannot be copied, as
// two owners would close the same key twice.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (handle_ != nullptr) {
            RegCloseKey(handle_);
        }
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;

    HKEY get() const { return handle_; }
    // For an empty handle only: a key already held would be overwritten and never closed.
    HKEY* out() { return &handle_; }

private:
    HKEY handle_ = nullptr;
};

// False when the key does not exist.
bool open_existing(const std::string& key, REGSAM access, KeyHandle& handle) {
    const std::wstring path = key_path(key);
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, handle.out());
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
        return false;
    }
    // Other failures, such as denied access, throw, so that they are not mistaken for a missing
    // key.
    if (status != ERROR_SUCCESS) {
        fail("Registrierungsschlüssel kann nicht geöffnet werden", key, status);
    }
    return true;
}

void open_or_create(const std::string& key, REGSAM access, KeyHandle& handle) {
    const std::wstring path = key_path(key);
    // Opens the key when it exists, otherwise creates it with its missing parents. Non-volatile
    // keys survive a restart.
    const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           access, nullptr, handle.out(), nullptr);
    if (status != ERROR_SUCCESS) {
        fail("Registrierungsschlüssel kann nicht angelegt werden", key, status);
    }
}

// Other types than the three this program writes count as absent.
std::optional<RegValue> decode(DWORD type, const std::vector<BYTE>& data) {
    switch (type) {
    case REG_DWORD: {
        std::uint32_t number = 0;
        // A number of the wrong length counts as absent, like a foreign type.
        if (data.size() != sizeof number) {
            return std::nullopt;
        }
        std::memcpy(&number, data.data(), sizeof number);
        return RegValue::dword(number);
    }
    case REG_SZ: {
        // The stored string need not end in NUL, or may carry several.
        std::wstring text(data.size() / sizeof(wchar_t), L'\0');
        // Whole UTF-16 units only: an odd last byte was dropped by the division above. Empty data
        // skips the copy.
        if (!text.empty()) {
            std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
        }
        // Cuts at the first NUL: the six bytes of "ab" and its NUL make three units, of which two
        // remain. Without a NUL, min() keeps the full length.
        text.resize(std::min(text.find(L'\0'), text.size()));
        return RegValue::text(win::narrow(std::wstring_view(text.data(), text.size())));
    }
    case REG_BINARY:
        return RegValue::binary(RegBinary(data.begin(), data.end()));
    default:
        return std::nullopt;
    }
}

// A value as RegSetValueExW takes it: the registry's type number and the bytes.
struct RawValue {
    DWORD type;
    std::vector<BYTE> bytes;
};

// The counterpart of decode(); a type added to one needs its case in the other.
RawValue encode(const RegValue& value) {
    switch (value.type()) {
    case RegType::Dword: {
        const std::uint32_t number = std::get<std::uint32_t>(value.data);
        std::vector<BYTE> bytes(sizeof number);
        std::memcpy(bytes.data(), &number, sizeof number);
        return {REG_DWORD, std::move(bytes)};
    }
    case RegType::Sz: {
        const std::wstring text = widen(std::get<std::string>(value.data));
        // With the terminating NUL, as readers of REG_SZ expect.
        std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t), 0);
        if (!text.empty()) {
            std::memcpy(bytes.data(), text.data(), text.size() * sizeof(wchar_t));
        }
        return {REG_SZ, std::move(bytes)};
    }
    case RegType::Binary:
        break;
    }
    const RegBinary& bytes = std::get<RegBinary>(value.data);
    return {REG_BINARY, std::vector<BYTE>(bytes.begin(), bytes.end())};
}

// The longest name in UTF-16 units, without its NUL, and the largest data in bytes. The two may
// belong to different values.
struct ValueSizes {
    DWORD name_chars = 0;
    DWORD data_bytes = 0;
};

ValueSizes largest_value(HKEY handle, const std::string& key) {
    ValueSizes sizes;
    const LSTATUS status = RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            &sizes.name_chars, &sizes.data_bytes, nullptr, nullptr);
    if (status != ERROR_SUCCESS) {
        fail("Registrierungsschlüssel kann nicht abgefragt werden", key, status);
    }
    return sizes;
}

class CurrentUserHive final : public RegistryHive {
public:
    void create_key(const std::string& key) override {
        KeyHandle handle;
        open_or_create(key, KEY_WRITE, handle);
    }

    bool key_exists(const std::string& key) override {
        KeyHandle handle;
        return open_existing(key, KEY_QUERY_VALUE, handle);
    }

    std::optional<RegValue> read_value(const std::string& key, const std::string& name) override {
        KeyHandle handle;
        if (!open_existing(key, KEY_QUERY_VALUE, handle)) {
            return std::nullopt;
        }
        const std::wstring wide_name = widen(name);
        std::vector<BYTE> data;
        // The value may grow between asking for its size and reading it.
        for (;;) {
            DWORD type = 0;
            // The first pass has no buffer and only learns the size. A stored number reports 4,
            // the buffer grows to 4, and the second pass reads it.
            DWORD size = byte_count(data.size());
            const LSTATUS status = RegQueryValueExW(handle.get(), wide_name.c_str(), nullptr, &type,
                                                    data.empty() ? nullptr : data.data(), &size);
            if (status == ERROR_FILE_NOT_FOUND) {
                return std::nullopt;
            }
            // Success without a buffer means that only the size was delivered. A value of size 0
            // needs no second pass and goes straight to decode().
            if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && data.empty() && size > 0)) {
                data.resize(size);
                continue;
            }
            if (status != ERROR_SUCCESS) {
                fail("Registrierungswert kann nicht gelesen werden", key + " | wert=" + name, status);
            }
            // The value may also have shrunk since its size was asked; only the bytes delivered
            // count.
            data.resize(size);
            return decode(type, data);
        }
    }

    // Each value is written atomically, the batch as a whole is not: the
    // registry has no transaction this program can rely on.
    void write_values(const std::string& key, const std::vector<NamedValue>& values) override {
        KeyHandle handle;
        open_or_create(key, KEY_WRITE, handle);
        // An empty list still creates the key. When the third value fails to convert or to be
        // written, the first two stay stored.
        for (const auto& [name, value] : values) {
            const std::wstring wide_name = widen(name);
            const RawValue raw = encode(value);
            const LSTATUS status = RegSetValueExW(handle.get(), wide_name.c_str(), 0, raw.type, raw.bytes.data(),
                                                  byte_count(raw.bytes.size()));
            if (status != ERROR_SUCCESS) {
                fail("Registrierungswert kann nicht geschrieben werden", key + " | wert=" + name, status);
            }
        }
    }

    void delete_value(const std::string& key, const std::string& name) override {
        KeyHandle handle;
        // Opens without creating, so deleting from a missing key leaves no empty key behind.
        if (!open_existing(key, KEY_SET_VALUE, handle)) {
            return;
        }
        const std::wstring wide_name = widen(name);
        const LSTATUS status = RegDeleteValueW(handle.get(), wide_name.c_str());
        // A value that is already gone is the wanted result, not an error.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            fail("Registrierungswert kann nicht gelöscht werden", key + " | wert=" + name, status);
        }
    }

    std::vector<NamedValue> enumerate_values(const std::string& key) override {
        std::vector<NamedValue> result;
        KeyHandle handle;
        if (!open_existing(key, KEY_QUERY_VALUE, handle)) {
            return result;
        }
        ValueSizes sizes = largest_value(handle.get(), key);
        for (DWORD index = 0;;) {
            // The reported name length leaves out the terminating NUL.
            std::vector<wchar_t> name(static_cast<size_t>(sizes.name_chars) + 1);
            // The extra byte keeps the buffer from being empty when no value has data.
            std::vector<BYTE> data(static_cast<size_t>(sizes.data_bytes) + 1);
            // Goes in as the room including the NUL and comes back as the length without it, so it
            // is set anew for each call.
            DWORD name_length = byte_count(name.size());
            DWORD data_size = byte_count(data.size());
            DWORD type = 0;
            const LSTATUS status = RegEnumValueW(handle.get(), index, name.data(), &name_length, nullptr, &type,
                                                 data.data(), &data_size);
            if (status == ERROR_NO_MORE_ITEMS) {
                return result;
            }
            if (status == ERROR_MORE_DATA) {
                // Another program made a value larger meanwhile; try again with room.
                const ValueSizes now = largest_value(handle.get(), key);
                // At least doubling guarantees progress even if the reported maximum has not
                // changed: 10 becomes 36 or more, and 0 becomes 16. The index stays, so the same
                // value is read again.
                sizes.name_chars = std::max(now.name_chars, sizes.name_chars * 2 + 16);
                sizes.data_bytes = std::max(now.data_bytes, sizes.data_bytes * 2 + 16);
                continue;
            }
            if (status != ERROR_SUCCESS) {
                fail("Registrierungswerte können nicht aufgezählt werden", key, status);
            }
            data.resize(data_size);
            // A value of a foreign type is left out of the result, but the index still moves past
            // it.
            if (auto value = decode(type, data)) {
                result.emplace_back(win::narrow(std::wstring_view(name.data(), name_length)), std::move(*value));
            }
            ++index;
        }
    }
};

}  // namespace

// The real registry reports no damage of its own, so there is nothing to warn about.
std::unique_ptr<RegistryHive> open_current_user_hive(WarningSink) {
    return std::make_unique<CurrentUserHive>();
}

}  // namespace tevlo::platform
