// A check's thread may still be hashing while the program ends. This program
// ends as the watcher does, with a hash in an exit handler that runs after the
// one OpenSSL registers when it is set up, and fails when OpenSSL has freed
// itself by then.
#include "text/text.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <stdexcept>

int main() {
    // Registered before OpenSSL is set up, so it runs after OpenSSL's handler.
    std::atexit([] {
        if (OPENSSL_init_crypto(0, nullptr) != 1) {
            std::_Exit(1);
        }
        try {
            tevlo::text::sha256_hex("Neue Meldung");
        } catch (const std::runtime_error&) {
            std::_Exit(2);
        }
    });
    tevlo::text::keep_openssl_past_exit();
    tevlo::text::sha256_hex("Neue Meldung");
    return 0;
}
