/*
 * Decides when a window may offer to keep a sign-in, and which origin's sign-ins a form may be
 * given. SignInWatch holds one sending while the commit of a page and the sight of a password form
 * move its stage from Sent to Answered and on to AskedAgain; only a load that ends at Answered
 * yields an offer. offer_stands weighs an offer against the keyring's sign-ins and the offers
 * already noted.
 */
#include "policy/password_offers.h"

#include "policy/texts.h"

#include <algorithm>

namespace kavetta::policy {

bool PasswordOffersMade::made(const PasswordOffer& offer) const
{
    return m_made.contains({ offer.origin, offer.sign_in.user });
}

void PasswordOffersMade::note(const PasswordOffer& offer)
{
    // The password is no part of the key, so another password for the same user counts as already
    // offered until the pair is erased.
    m_made.emplace(offer.origin, offer.sign_in.user);
}

void PasswordOffersMade::kept(const PasswordOffer& offer)
{
    m_made.erase({ offer.origin, offer.sign_in.user });
}

void SignInWatch::sign_in_sent(const Sites& sites, const SentSignIn& sent)
{
    auto origin = fill_origin(sites, sent.document, sent.destinations);
    if (!origin || !sent.typed || sent.user.empty() || sent.password.empty()) {
        // A sending that does not qualify also drops the one before it, so that the next page is
        // not taken for an older form's answer.
        m_stage = Stage::None;
        m_sent.reset();
        return;
    }
    m_stage = Stage::Sent;
    m_sent = PasswordOffer { .origin = *origin,
                             .host = std::string(sent.document.host().value_or("")),
                             .sign_in = { .user = sent.user, .password = sent.password } };
}

void SignInWatch::page_committed(const std::optional<base::Url>& address)
{
    // Only the first page after the sending is its answer; a later one was the user's own way on. An
    // answer of another origin says nothing of whether the site took the sign-in.
    if (m_stage == Stage::Sent && m_sent && address && address->origin().serialize() == m_sent->origin)
        m_stage = Stage::Answered;
    else if (m_stage != Stage::None)
        m_stage = Stage::None;
}

void SignInWatch::sign_in_form_shown()
{
    // A form reported while the stage is still Sent comes before the answer has committed, and
    // says nothing about it.
    if (m_stage == Stage::Answered)
        m_stage = Stage::AskedAgain;
}

std::optional<PasswordOffer> SignInWatch::load_finished()
{
    // A load that ends before its answer committed (it failed, or became a download) leaves the sending
    // unanswered: nothing says the sign-in was taken.
    const Stage stage = std::exchange(m_stage, Stage::None);
    auto sent = std::exchange(m_sent, std::nullopt);
    return stage == Stage::Answered ? sent : std::nullopt;
}

bool offer_stands(const PasswordOffer& offer, const std::optional<std::vector<platform::SavedSignIn>>& kept,
                  const PasswordOffersMade& made)
{
    // None ends the matter here, while an empty list goes on and lets the offer stand.
    if (!kept || made.made(offer))
        return false;
    return std::none_of(kept->begin(), kept->end(), [&offer](const platform::SavedSignIn& sign_in) {
        return sign_in.user == offer.sign_in.user && sign_in.password == offer.sign_in.password;
    });
}

std::optional<std::string> fill_origin(const Sites& sites, const base::Url& document,
                                       const std::vector<std::string>& destinations)
{
    if (!is_site_page(sites.primary_origin, document) && !is_site_page(sites.alternate_origin, document))
        return std::nullopt;
    // all_of holds for an empty list, so a form without destinations has to be turned away first.
    // One destination that does not parse or has another origin rules out the whole form.
    const bool sends_home = !destinations.empty()
        && std::all_of(destinations.begin(), destinations.end(), [&document](const auto& to) {
               auto destination = base::Url::parse(to);
               return destination && destination->origin() == document.origin();
           });
    if (!sends_home)
        return std::nullopt;
    return document.origin().serialize();
}

namespace {

// One duration for both keyring notices below.
constexpr std::chrono::seconds keyring_notice_shown_for(4);

} // namespace

platform::PassingNotice passwords_forgotten_notice(bool forgotten)
{
    return { .message = forgotten ? program_texts.passwords_forgotten : program_texts.passwords_not_forgotten,
             .shown_for = keyring_notice_shown_for };
}

platform::PassingNotice password_not_kept_notice()
{
    return { .message = program_texts.password_not_kept, .shown_for = keyring_notice_shown_for };
}

} // namespace kavetta::policy
