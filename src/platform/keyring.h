#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kavetta::platform {

// A user name and its password as the keyring keeps them for a site's origin.
struct SavedSignIn {
    std::string user;
    std::string password;
};

// A sign-in form of a window's top frame: the address of its document, as its web process has it (no page
// can change it), and every address the form sends to: its action, and that of each of its buttons that
// names one of its own.
struct SignInForm {
    std::string document_address;
    std::vector<std::string> destinations;
};

// The desktop's keyring, where the program keeps the sign-ins the user chose to keep, each under the
// serialized origin of the site it is for, and nothing in a file of its own. Every call returns at once
// and answers later on the main thread, within a bounded time: a keyring that never answers must not hold
// the window up. An answer may come after the caller has gone, which the caller guards against.
class Keyring {
public:
    virtual ~Keyring() = default;

    // The sign-ins kept for the origin, the latest first; none (nullopt) when there is no keyring service,
    // it is locked, or it did not answer in time.
    virtual void find(const std::string& origin, std::function<void(std::optional<std::vector<SavedSignIn>>)> done) = 0;
    // Keeps the sign-in for the origin, in place of one kept for the same user; whether it was kept.
    virtual void keep(const std::string& origin, const SavedSignIn& sign_in, std::function<void(bool)> done) = 0;
    // Forgets every sign-in the program has kept, and only those.
    virtual void forget_all(std::function<void(bool)> done) = 0;
};

} // namespace kavetta::platform
