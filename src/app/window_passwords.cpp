/*
 * Turns a window's sign-in events into offers on its notice, and a press on the notice into a
 * keyring or form action. A sent form goes to m_watch, which may yield an offer to keep it when a
 * load finishes; a shown form leads to a look-up for one to fill. Both look-ups answer through
 * callbacks, which check m_alive and m_moment before they touch the window. attach must come
 * before any event that shows or hides a notice, as m_window is null until then.
 */
#include "app/window_passwords.h"

#include "policy/texts.h"

#include <utility>

namespace kavetta::app {

WindowPasswords::WindowPasswords(App& app) : m_app(app)
{
}

void WindowPasswords::attach(platform::Window& window)
{
    m_window = &window;
}

void WindowPasswords::sign_in_form_sent(const platform::SentSignInForm& sent)
{
    auto document = base::Url::parse(sent.form.document_address);
    // A form whose document address does not parse is never reported to m_watch, so no offer can
    // come of it.
    if (!document)
        return;
    m_watch.sign_in_sent(m_app.sites,
                         policy::SentSignIn { .document = *document,
                                              .destinations = sent.form.destinations,
                                              .user = sent.user,
                                              .password = sent.password,
                                              .typed = sent.typed });
}

void WindowPasswords::sign_in_form_shown(const platform::SignInForm& form)
{
    // The watch hears of the form before the early returns below, so it learns of it even when
    // nothing can be filled.
    m_watch.sign_in_form_shown();
    auto document = base::Url::parse(form.document_address);
    auto origin = document ? policy::fill_origin(m_app.sites, *document, form.destinations) : std::nullopt;
    if (!origin || !m_app.keyring)
        return;
    std::weak_ptr<WindowPasswords*> alive = m_alive;
    m_app.keyring->find(*origin,
                        [alive, moment = m_moment, origin = *origin, host = std::string(document->host().value_or(""))](
                            const std::optional<std::vector<platform::SavedSignIn>>& kept) {
                            auto self = alive.lock();
                            // With m_moment 4 at the look-up, a commit raises it to 5 and this
                            // answer, still carrying 4, is dropped. An absent list and an empty
                            // one both end here too.
                            if (!self || (*self)->m_moment != moment || !kept || kept->empty())
                                return;
                            WindowPasswords& passwords = **self;
                            // The site's latest kept sign-in: the page's form names no user to choose by.
                            passwords.m_to_fill = kept->front();
                            passwords.m_fill_origin = origin;
                            passwords.show(
                                Offer::Fill,
                                { .message = base::format_text(policy::program_texts.password_kept_for.translated(),
                                                               kept->front().user.c_str(), host.c_str()),
                                  .retry_label = policy::program_texts.fill_in,
                                  .retry_address = {},
                                  .close_label = policy::program_texts.close,
                                  .dismiss_label = {},
                                  .resend = std::nullopt });
                        });
}

void WindowPasswords::page_committed(const std::string& address)
{
    // The session hides its notice at each commit; an answer about the page before is of no use now.
    ++m_moment;
    // Clearing the offer and both sign-ins keeps a later press from acting on the page before.
    m_offer = Offer::None;
    m_to_keep.reset();
    m_to_fill.reset();
    auto committed = base::Url::parse(address);
    // The watch is told of each commit, with nullopt for an address that does not parse.
    m_watch.page_committed(committed ? std::optional(*committed) : std::nullopt);
}

void WindowPasswords::load_finished()
{
    // Asked before the keyring is tested, so the watch follows the load whether or not there is a
    // keyring.
    auto offer = m_watch.load_finished();
    if (!offer || !m_app.keyring)
        return;
    std::weak_ptr<WindowPasswords*> alive = m_alive;
    m_app.keyring->find(
        offer->origin,
        [alive, moment = m_moment, offer = *offer](const std::optional<std::vector<platform::SavedSignIn>>& kept) {
            auto self = alive.lock();
            if (!self || (*self)->m_moment != moment)
                return;
            WindowPasswords& passwords = **self;
            // Without a keyring to keep it in, or with a locked one, nothing is offered.
            if (!policy::offer_stands(offer, kept, passwords.m_app.password_offers_made))
                return;
            // Noted in the same record that offer_stands has just consulted, so later checks, from
            // other windows of this App too, take this offer into account.
            passwords.m_app.password_offers_made.note(offer);
            passwords.m_to_keep = offer;
            passwords.show(Offer::Keep,
                           { .message = base::format_text(policy::program_texts.keep_password_of.translated(),
                                                          offer.sign_in.user.c_str(), offer.host.c_str()),
                             .retry_label = policy::program_texts.keep_password_button,
                             .retry_address = {},
                             .close_label = policy::program_texts.close,
                             .dismiss_label = policy::program_texts.not_now,
                             .resend = std::nullopt });
        });
}

void WindowPasswords::show(Offer offer, const platform::Notice& notice)
{
    // Callers set m_to_keep or m_to_fill first, since a press acts on it. Showing does not raise
    // m_moment, so if a Fill and a Keep look-up are both under way, the later answer takes over
    // the notice.
    m_offer = offer;
    m_window->show_notice(notice);
}

void WindowPasswords::notice_replaced()
{
    // Makes a look-up still under way stale, so its answer cannot cover the session's notice. The
    // stored sign-ins may remain, but nothing reads them while m_offer is None.
    ++m_moment;
    m_offer = Offer::None;
}

bool WindowPasswords::notice_pressed()
{
    // The exchange spends the offer: a second press finds None and returns false, which leaves the
    // press to the session.
    switch (std::exchange(m_offer, Offer::None)) {
    case Offer::None: return false;
    case Offer::Keep:
        m_window->hide_notice();
        if (m_to_keep && m_app.keyring) {
            // The keyring may have been locked or ended since it answered the offer's look-up; the user
            // who chose to keep the password is told that it was not kept.
            std::weak_ptr<WindowPasswords*> alive = m_alive;
            // The run's offers are reached through the window, since a call may be answered after the
            // program's objects are gone.
            m_app.keyring->keep(m_to_keep->origin, m_to_keep->sign_in, [alive, offer = *m_to_keep](bool kept) {
                // Only the session's life is checked here, not m_moment: the result of the user's
                // choice counts even after another page has been committed.
                auto self = alive.lock();
                if (!self)
                    return;
                if (kept)
                    (*self)->m_app.password_offers_made.kept(offer);
                else
                    (*self)->m_window->show_passing_notice(policy::password_not_kept_notice());
            });
        }
        // The callback holds its own copy of the offer, so a late answer can still record it after
        // this reset.
        m_to_keep.reset();
        return true;
    case Offer::Fill:
        m_window->hide_notice();
        // The origin goes along with the sign-in, as it was worked out for the form that led to
        // the look-up.
        if (m_to_fill)
            m_window->fill_sign_in(m_fill_origin, *m_to_fill);
        m_to_fill.reset();
        return true;
    }
    return false;
}

} // namespace kavetta::app
