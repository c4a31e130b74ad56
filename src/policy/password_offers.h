#pragma once

#include "base/url.h"
#include "platform/keyring.h"
#include "platform/window.h"
#include "policy/sites.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kavetta::policy {

// A form with one password field that a window's top frame sent: the document that sent it, as its web
// process has it, the addresses the form sends to, what the form held, and whether the user typed the
// password.
struct SentSignIn {
    base::Url document;
    std::vector<std::string> destinations;
    std::string user;
    std::string password;
    bool typed = false;
};

// A sign-in the window may offer to keep: the serialized origin of the site page that sent it, the host
// the offer names, and the name and password.
struct PasswordOffer {
    std::string origin;
    std::string host;
    platform::SavedSignIn sign_in;
};

// The sign-ins offered in this run, by origin and user name, shared by every window: each is offered once,
// whatever the user answered, unless the keyring kept it.
class PasswordOffersMade {
public:
    bool made(const PasswordOffer& offer) const;
    void note(const PasswordOffer& offer);
    // Once the keyring keeps the user's sign-in, the keyring says whether to offer it: the same password
    // is not offered again, and a new one (the user changed it on the site) is, so that the keyring does
    // not go on filling in the old one.
    void kept(const PasswordOffer& offer);
    // Once the kept sign-ins are forgotten, each may be offered again.
    void clear() { m_made.clear(); }

private:
    std::set<std::pair<std::string, std::string>> m_made;
};

// One window's watch of the sign-ins its top frame sends. A sign-in succeeded when the page its answer
// brings (after any redirects) shows no form with a password field by the end of its load: a refused
// sign-in shows its form again. A sign-in sent from a page that is not a site's is never kept, nor one
// sent to another origin, nor one the page's script sent with a password the user did not type, nor one
// whose answer never committed a page of its origin.
class SignInWatch {
public:
    void sign_in_sent(const Sites& sites, const SentSignIn& sent);
    // The top frame committed a page at the address; none for one that does not parse.
    void page_committed(const std::optional<base::Url>& address);
    // The top frame's document shows a form with a password field.
    void sign_in_form_shown();
    // The top frame's load ended: the sign-in to offer, if one succeeded; the watch starts over.
    std::optional<PasswordOffer> load_finished();

private:
    enum class Stage { None, Sent, Answered, AskedAgain };
    Stage m_stage = Stage::None;
    std::optional<PasswordOffer> m_sent;
};

// Whether the window offers to keep the sign-in, given what the keyring keeps for its origin (none when
// there is no keyring to keep it in, or it is locked) and the offers made in this run: not when the keyring
// already keeps the same password for the user, nor a second time.
bool offer_stands(const PasswordOffer& offer, const std::optional<std::vector<platform::SavedSignIn>>& kept,
                  const PasswordOffersMade& made);

// The origin whose kept sign-ins the window may offer to fill into the document's form, or keep from it: a
// site page's alone, so that no other page, framed, in a pop-up or over plain HTTP, is ever given one; and
// only for a form that sends to that origin alone, so that no form sends a kept password elsewhere.
std::optional<std::string> fill_origin(const Sites& sites, const base::Url& document,
                                       const std::vector<std::string>& destinations);

// What the focused window says for a while once the menu's Forget Saved Passwords has been carried out:
// that the kept sign-ins are gone, or that the keyring could not be reached (absent, locked or silent),
// so that nothing was forgotten.
platform::PassingNotice passwords_forgotten_notice(bool forgotten);
// The notice after Keep Password when the keyring kept nothing.
platform::PassingNotice password_not_kept_notice();

} // namespace kavetta::policy
