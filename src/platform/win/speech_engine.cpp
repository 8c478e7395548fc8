// Speech through the system's speech automation object ("SAPI.SpVoice"),
// bound late: the library functions are looked up at run time and the voice's
// methods are called through its IDispatch method table, with the automation
// structures declared here in their published layouts.

#include "platform/speech_engine.h"

#include "platform/win/utf16.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The status values below are this file's own definitions.
#undef S_OK
#undef S_FALSE
#undef RPC_E_CHANGED_MODE

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tevlo::platform {

namespace {

// Sixteen bytes without padding: 4 + 2 + 2 + 8. The library functions read and fill it through a
// pointer, so the order and widths of the fields must stay as they are.
struct Guid {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The value area of a VARIANT: as large as two pointers.
union VariantValue {
    std::int32_t lVal;
    wchar_t* bstrVal;
    // Never read by name; it only gives the union its full size. The other two members alone would
    // make it 8 bytes in a 64-bit build instead of 16.
    std::uint8_t raw[2 * sizeof(void*)];
};

struct Variant {
    std::uint16_t vt;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint16_t reserved3;
    VariantValue value;
};
// 24 bytes in a 64-bit build, 16 in a 32-bit one. The called object steps through the argument
// array at this stride, so a wrong size would garble the second argument.
static_assert(sizeof(Variant) == 8 + 2 * sizeof(void*));

// Only borrows the arrays it points to; both have to outlive the Invoke call.
struct DispParams {
    Variant* rgvarg;
    std::int32_t* rgdispidNamedArgs;
    std::uint32_t cArgs;
    std::uint32_t cNamedArgs;
};

constexpr Guid IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr std::uint32_t CLSCTX_ALL = 23;
constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t VT_BSTR = 8;
constexpr std::uint16_t VT_I4 = 3;
constexpr std::int32_t S_OK = 0;
constexpr std::int32_t S_FALSE = 1;
// The cast gives the signed value that the functions return, so that it compares equal to their
// result.
constexpr std::int32_t RPC_E_CHANGED_MODE = static_cast<std::int32_t>(0x80010106U);

// Method table entries of IUnknown and IDispatch.
constexpr std::size_t RELEASE_INDEX = 2;
// IUnknown fills entries 0 to 2; IDispatch continues with two type information methods at 3 and 4,
// then these two.
constexpr std::size_t GET_IDS_OF_NAMES_INDEX = 5;
constexpr std::size_t INVOKE_INDEX = 6;

using CoInitializeFn = std::int32_t(__stdcall*)(void*);
using CoUninitializeFn = void(__stdcall*)();
using ClsidFromProgIdFn = std::int32_t(__stdcall*)(const wchar_t*, Guid*);
using IidFromStringFn = std::int32_t(__stdcall*)(const wchar_t*, Guid*);
using CoCreateInstanceFn = std::int32_t(__stdcall*)(const Guid*, void*, std::uint32_t, const Guid*, void**);
using SysAllocStringFn = wchar_t*(__stdcall*)(const wchar_t*);
using SysFreeStringFn = void(__stdcall*)(wchar_t*);
using ReleaseFn = std::uint32_t(__stdcall*)(void*);
using GetIdsOfNamesFn = std::int32_t(__stdcall*)(void*, const Guid*, wchar_t**, std::uint32_t, std::uint32_t,
                                                 std::int32_t*);
using InvokeFn = std::int32_t(__stdcall*)(void*, std::int32_t, const Guid*, std::uint32_t, std::uint16_t, DispParams*,
                                          Variant*, void*, std::uint32_t*);

// Failure is the sign bit, so S_FALSE (1) counts as success.
bool _failed_hresult(std::int32_t hr) { return hr < 0; }

// Prints the bit pattern, not the signed number: -2147417850 becomes 80010106. Eight digits and
// the terminator fill the buffer exactly.
std::string status_digits(std::int32_t hr) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
    return digits;
}

[[noreturn]] void fail(const char* what, std::int32_t hr) {
    throw SpeechError(std::string(what) + ": 0x" + status_digits(hr));
}

// Entry `index` of a COM object's method table.
template <class Method>
Method _dispatch_method(void* com_object, std::size_t index) {
    void** table = *static_cast<void***>(com_object);
    return reinterpret_cast<Method>(table[index]);
}

template <class Function>
Function library_function(const wchar_t* library, const char* name) {
    // The library is not freed again, because the returned pointer is valid only while the module
    // stays loaded.
    HMODULE module = LoadLibraryW(library);
    FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
    // Covers both a library that does not load and a function it does not export.
    if (address == nullptr) {
        throw SpeechError(std::string("Systemfunktion nicht gefunden: ") + name);
    }
    // Through the generic function pointer type, which any function pointer converts to and from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// The functions of the component and automation libraries, looked up once.
struct AutomationLibrary {
    CoInitializeFn co_initialize = library_function<CoInitializeFn>(L"ole32.dll", "CoInitialize");
    CoUninitializeFn co_uninitialize = library_function<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
    ClsidFromProgIdFn clsid_from_prog_id = library_function<ClsidFromProgIdFn>(L"ole32.dll", "CLSIDFromProgID");
    IidFromStringFn iid_from_string = library_function<IidFromStringFn>(L"ole32.dll", "IIDFromString");
    CoCreateInstanceFn co_create_instance = library_function<CoCreateInstanceFn>(L"ole32.dll", "CoCreateInstance");
    SysAllocStringFn sys_alloc_string = library_function<SysAllocStringFn>(L"oleaut32.dll", "SysAllocString");
    SysFreeStringFn sys_free_string = library_function<SysFreeStringFn>(L"oleaut32.dll", "SysFreeString");
};

// Built on the first call, and by one thread only if several arrive together. When a lookup
// throws, the object does not count as built and the next call tries again.
const AutomationLibrary& automation() {
    static const AutomationLibrary library;
    return library;
}

// What one call has to give back, in this order: the string, the voice, the apartment.
struct SpeakResources {
    const AutomationLibrary& library;
    bool uninitialize = false;
    void* voice = nullptr;
    wchar_t* text = nullptr;

    // Runs on every way out of the call, including the exceptions from fail, and skips what was
    // never obtained. The voice has to go before the apartment, since no COM object may be used
    // after CoUninitialize.
    ~SpeakResources() {
        if (text != nullptr) library.sys_free_string(text);
        if (voice != nullptr) _dispatch_method<ReleaseFn>(voice, RELEASE_INDEX)(voice);
        if (uninitialize) library.co_uninitialize();
    }
};

// Goes from the registered name to the class id, the object, the number of its Speak method and
// finally the call. The text is converted first, so invalid UTF-8 throws before COM is touched.
// Blocks until the text has been spoken.
void _speak_text_with_sapi(const std::string& text) {
    const std::wstring wide_text = win::widen(text);
    const AutomationLibrary& library = automation();
    SpeakResources held{library};

    const std::int32_t initialized = library.co_initialize(nullptr);
    // S_FALSE means that this thread had COM set up already; it still counts as an initialization
    // and needs its own CoUninitialize.
    if (initialized == S_OK || initialized == S_FALSE) {
        // Stays false for RPC_E_CHANGED_MODE: the thread already has COM in another mode, which is
        // usable, but this call added nothing to undo.
        held.uninitialize = true;
    } else if (initialized != RPC_E_CHANGED_MODE) {
        fail("CoInitialize fehlgeschlagen", initialized);
    }

    Guid clsid{};
    std::int32_t hr = library.clsid_from_prog_id(L"SAPI.SpVoice", &clsid);
    if (_failed_hresult(hr)) fail("SAPI.SpVoice nicht verfuegbar", hr);

    Guid iid_dispatch{};
    hr = library.iid_from_string(L"{00020400-0000-0000-C000-000000000046}", &iid_dispatch);
    if (_failed_hresult(hr)) fail("IID_IDispatch nicht verfuegbar", hr);

    // Written straight into held, so the reference is released even if a later step throws.
    hr = library.co_create_instance(&clsid, nullptr, CLSCTX_ALL, &iid_dispatch, &held.voice);
    if (_failed_hresult(hr) || held.voice == nullptr) fail("SAPI.SpVoice konnte nicht erstellt werden", hr);

    // The names array wants writable characters, which a literal does not offer.
    std::wstring method_name = L"Speak";
    wchar_t* names[] = {method_name.data()};
    std::int32_t speak_id = 0;
    hr = _dispatch_method<GetIdsOfNamesFn>(held.voice, GET_IDS_OF_NAMES_INDEX)(held.voice, &IID_NULL, names, 1, 0,
                                                                                &speak_id);
    if (_failed_hresult(hr)) fail("SAPI.Speak nicht gefunden", hr);

    // Automation strings carry their length in front of the characters, so a plain wide pointer
    // would not do here. Empty text still gives a non-null string; null means that memory ran out.
    held.text = library.sys_alloc_string(wide_text.c_str());
    if (held.text == nullptr) throw SpeechError("SAPI-Sprechtext konnte nicht vorbereitet werden.");

    // Automation passes arguments last first: the flags (0: synchronous, defaults), then the text.
    Variant arguments[2]{};
    arguments[0].vt = VT_I4;
    arguments[0].value.lVal = 0;
    arguments[1].vt = VT_BSTR;
    // Still owned by held: the caller of Invoke frees its arguments.
    arguments[1].value.bstrVal = held.text;
    DispParams parameters{arguments, nullptr, 2, 0};
    Variant result{};
    // No exception details are requested (the null before last), so the status is all that the
    // error text can report.
    hr = _dispatch_method<InvokeFn>(held.voice, INVOKE_INDEX)(held.voice, speak_id, &IID_NULL, 0, DISPATCH_METHOD,
                                                              &parameters, &result, nullptr, nullptr);
    if (_failed_hresult(hr)) fail("SAPI.Speak fehlgeschlagen", hr);
}

// Keeps no state: each speak call creates and releases its own voice on the calling thread.
class WindowsSpeechEngine final : public SpeechEngine {
public:
    void speak(const std::string& text) override {
        try {
            _speak_text_with_sapi(text);
        } catch (const std::invalid_argument& error) {
            // Callers thus see unconvertible text as a SpeechError, like the other failures.
            throw SpeechError(error.what());
        }
    }

    bool play_alert(AlertSound sound) override {
        const UINT type = sound == AlertSound::asterisk      ? MB_ICONASTERISK
                          : sound == AlertSound::exclamation ? MB_ICONEXCLAMATION
                                                             : MB_OK;
        // The sound is queued and plays on its own; true means that it was accepted, not that it
        // has finished.
        return MessageBeep(type) != FALSE;
    }
};

}  // namespace

std::shared_ptr<SpeechEngine> open_system_speech_engine() { return std::make_shared<WindowsSpeechEngine>(); }

}  // namespace tevlo::platform
