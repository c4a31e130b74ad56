#pragma once

#include "app/app.h"
#include "platform/window_events.h"
#include "policy/password_offers.h"

#include <memory>
#include <optional>
#include <string>

namespace kavetta::app {

// A window's offers around the sign-ins of its site pages: after a sign-in that succeeded, to keep the
// name and password in the desktop's keyring; on a site page's sign-in form, to fill in a kept one. Both
// are the window's notice, never a dialog, and only the user's press on it keeps or fills anything: no
// page sees a kept password before the user chose to fill it. Part of the window's session, which hands
// it the events it needs and asks it first about a press on the notice.
class WindowPasswords {
public:
    explicit WindowPasswords(App& app);

    void attach(platform::Window& window);

    void sign_in_form_sent(const platform::SentSignInForm& sent);
    void sign_in_form_shown(const platform::SignInForm& form);
    void page_committed(const std::string& address);
    void load_finished();
    // The session shows a notice of its own, in place of this part's.
    void notice_replaced();
    // The notice's button was pressed: whether the notice was this part's offer, which it then carries out.
    bool notice_pressed();

private:
    enum class Offer { None, Keep, Fill };
    void show(Offer offer, const platform::Notice& notice);

    App& m_app;
    platform::Window* m_window = nullptr;
    policy::SignInWatch m_watch;
    // The notice shown, and what it offers: the sign-in to keep, or the one to fill into a form of the origin.
    Offer m_offer = Offer::None;
    std::optional<policy::PasswordOffer> m_to_keep;
    std::optional<platform::SavedSignIn> m_to_fill;
    std::string m_fill_origin;
    // Counts the pages committed and the notices replaced: a keyring's late answer about an earlier
    // page, or for a notice since replaced, shows nothing.
    unsigned m_moment = 0;
    // Gone with the session, which a keyring's late answer must not reach.
    std::shared_ptr<WindowPasswords*> m_alive = std::make_shared<WindowPasswords*>(this);
};

} // namespace kavetta::app
