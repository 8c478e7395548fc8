// A Simple MAPI mail client for the Windows suite: registered as the default
// mail client, it writes down the mail it was handed, as JSON, to the file
// that TEVLO_MAPI_RECORD names, and answers with the number in
// TEVLO_MAPI_ANSWER (0 when unset). It offers only the ANSI call, so the
// system converts the program's wide-character message, and the fields are
// read here through the SDK's own declarations.

#include <windows.h>
#include <mapi.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

std::string env(const char* name) {
    char value[32768];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// ANSI text of the system's code page to UTF-8; a missing text stays null.
nlohmann::json text(const char* ansi) {
    if (ansi == nullptr) {
        return nullptr;
    }
    const int wide_length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), wide_length);
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message,
                                                           FLAGS flags, ULONG) {
    nlohmann::json recipients = nlohmann::json::array();
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& recipient = message->lpRecips[i];
        recipients.push_back({{"class", recipient.ulRecipClass},
                              {"name", text(recipient.lpszName)},
                              {"address", text(recipient.lpszAddress)}});
    }
    nlohmann::json files = nlohmann::json::array();
    for (ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& file = message->lpFiles[i];
        files.push_back({{"path", text(file.lpszPathName)}, {"name", text(file.lpszFileName)},
                         {"position", file.nPosition}});
    }
    const nlohmann::json record = {
        {"session", session}, {"window", window},  {"flags", flags},          {"subject", text(message->lpszSubject)},
        {"text", text(message->lpszNoteText)},    {"recipients", recipients}, {"files", files}};
    std::ofstream(env("TEVLO_MAPI_RECORD"), std::ios::binary) << record.dump();
    const std::string answer = env("TEVLO_MAPI_ANSWER");
    return answer.empty() ? SUCCESS_SUCCESS : std::stoul(answer);
}
