#pragma once

#include "platform/keyring.h"

#include <memory>
#include <string>

namespace kavetta::platform::gtk {

// The desktop's keyring through libsecret (the Secret Service on the session bus: GNOME Keyring, KWallet):
// each sign-in an item of the program's own schema, named after the application identifier, under the
// attributes "origin" and "user", so that forgetting them touches no other program's items. Every call is
// asynchronous and given up after a few seconds; a locked keyring is never unlocked by a lookup, which
// would put the desktop's prompt up at each sign-in page, and counts as none.
class SecretKeyring final : public platform::Keyring {
public:
    explicit SecretKeyring(const std::string& app_id);
    ~SecretKeyring() override;
    SecretKeyring(const SecretKeyring&) = delete;
    SecretKeyring& operator=(const SecretKeyring&) = delete;

    void find(const std::string& origin,
              std::function<void(std::optional<std::vector<platform::SavedSignIn>>)> done) override;
    void keep(const std::string& origin, const platform::SavedSignIn& sign_in, std::function<void(bool)> done) override;
    void forget_all(std::function<void(bool)> done) override;

private:
    // libsecret's schema, whose type libsecret's header alone can name.
    struct Schema;
    std::unique_ptr<Schema> m_schema;
};

} // namespace kavetta::platform::gtk
