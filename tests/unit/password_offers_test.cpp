/*
 * Checks three decisions about saved passwords with tables of cases: whether a sent sign-in leads
 * to an offer to save it, whether that offer still stands against what the keyring keeps, and
 * which origin, if any, a page's form may be filled for. The first table replays a list of events
 * into a fresh SignInWatch and then ends the load; the others call one function per row. A few
 * plain tests cover how PasswordOffersMade remembers an offer and lets go of it. The tests share
 * the constant sites and offer, so a changed value there shifts the meaning of many rows.
 */
#include "policy/password_offers.h"

#include "fake/case_name.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kavetta::policy {
namespace {

const Sites sites { *base::Url::parse("https://staff.example/"), *base::Url::parse("https://staff-backup.example/") };

// What the window's top frame does, in order, as the watch hears it.
enum class Event {
    SentFromSite,
    SentFromAlternate,
    SentFromOther,
    SentOverHttp,
    SentWithoutUser,
    SentByScript,
    SentElsewhere,
    SentElsewhereByAButton,
    Commit,
    CommitElsewhere,
    FormShown
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Event without a text here. The final return covers values outside the enumerators.
std::string_view event_name(Event event)
{
    switch (event) {
    case Event::SentFromSite: return "sent from the site";
    case Event::SentFromAlternate: return "sent from the alternate site";
    case Event::SentFromOther: return "sent from another site";
    case Event::SentOverHttp: return "sent over plain HTTP";
    case Event::SentWithoutUser: return "sent without a user name";
    case Event::SentByScript: return "sent by the page's script with a password it set";
    case Event::SentElsewhere: return "sent from the site to another site";
    case Event::SentElsewhereByAButton: return "sent from the site with a button that sends to another site";
    case Event::Commit: return "commit of a page of the sending origin";
    case Event::CommitElsewhere: return "commit of another site's page";
    case Event::FormShown: return "sign-in form shown";
    }
    return {};
}

struct WatchCase {
    std::string_view name;
    // Replayed from first to last, and the order is part of the case: the same three events give
    // an offer or none depending on whether FormShown comes before or after Commit.
    std::vector<Event> events;
    // The origin offered at the load's end; none for no offer.
    std::optional<std::string> offered;

    // GoogleTest finds this by argument-dependent lookup and prints the case as a readable
    // sequence. The closing "load end" stands for the load_finished call that the test body makes
    // after the last event.
    friend void PrintTo(const WatchCase& c, std::ostream* os)
    {
        for (Event event : c.events)
            *os << event_name(event) << ", ";
        *os << "load end";
    }
};

class SignInWatchOffer : public testing::TestWithParam<WatchCase> { };

TEST_P(SignInWatchOffer, OffersTheSignInOfASitePageWhoseAnswerAskedForNoPasswordAgain)
{
    SignInWatch watch;
    // This starting value matters only where Commit comes before anything was sent, as in
    // nothing_sent. Every call of send replaces it.
    std::string sender = "https://staff.example";
    // Fills in what the events have in common, so each one below states only what sets it apart.
    // An empty destinations list means the form sends to its own document.
    auto send = [&](const std::string& document, const char* user, std::vector<std::string> destinations = {},
                    bool typed = true) {
        auto url = *base::Url::parse(document);
        sender = url.origin().serialize();
        if (destinations.empty())
            destinations = { document };
        watch.sign_in_sent(sites,
                           { .document = url,
                             .destinations = std::move(destinations),
                             .user = user,
                             .password = "secret",
                             .typed = typed });
    };
    for (Event event : GetParam().events) {
        switch (event) {
        case Event::SentFromSite: send("https://staff.example/login?next=/", "ana"); break;
        case Event::SentFromAlternate: send("https://staff-backup.example/login", "ana"); break;
        case Event::SentFromOther: send("https://other.example/login", "ana"); break;
        case Event::SentOverHttp: send("http://staff.example/login", "ana"); break;
        case Event::SentWithoutUser: send("https://staff.example/login", ""); break;
        // The empty braces are there only to reach the last parameter; send turns them into the
        // document's own address. The event thus differs from SentFromSite in its typed flag and
        // its path, and the flag is what the case is about.
        case Event::SentByScript: send("https://staff.example/login", "ana", {}, false); break;
        case Event::SentElsewhere:
            send("https://staff.example/login", "ana", { "https://other.example/collect" });
            break;
        case Event::SentElsewhereByAButton:
            // The first destination is the site's own, so the expected lack of an offer shows that
            // one outside destination among several is enough to rule it out.
            send("https://staff.example/login", "ana",
                 { "https://staff.example/login", "https://other.example/collect" });
            break;
        case Event::Commit: watch.page_committed(base::Url::parse(sender + "/home").value()); break;
        case Event::CommitElsewhere:
            watch.page_committed(base::Url::parse("https://other.example/welcome").value());
            break;
        case Event::FormShown: watch.sign_in_form_shown(); break;
        }
    }
    // Called once and kept, because the call also resets the watch; the last check in this test
    // depends on that.
    auto offer = watch.load_finished();
    // Has to be an ASSERT: it ends the test on a mismatch, so the dereference of the expected
    // origin below is reached only when there is one.
    ASSERT_EQ(offer.has_value(), GetParam().offered.has_value());
    if (offer) {
        EXPECT_EQ(offer->origin, *GetParam().offered);
        EXPECT_EQ(offer->sign_in.user, "ana");
        EXPECT_EQ(offer->sign_in.password, "secret");
    }
    // Each load's end starts the watch over.
    EXPECT_FALSE(watch.load_finished());
}

// Most rows change one thing about the succeeding pair of SentFromSite and Commit. An offer needs
// exactly one commit after the sending: none leaves it unanswered, and a second one drops it.
// GoogleTest requires unique test names made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInWatchOffer,
    testing::Values(
        WatchCase { "succeeded", { Event::SentFromSite, Event::Commit }, "https://staff.example" },
        WatchCase { "succeeded_on_the_alternate_site",
                    { Event::SentFromAlternate, Event::Commit },
                    "https://staff-backup.example" },
        WatchCase { "refused_shows_the_form_again", { Event::SentFromSite, Event::Commit, Event::FormShown }, {} },
        WatchCase { "a_form_before_the_answer_is_the_old_page",
                    { Event::SentFromSite, Event::FormShown, Event::Commit },
                    "https://staff.example" },
        WatchCase { "another_site", { Event::SentFromOther, Event::Commit }, {} },
        WatchCase { "the_site_over_plain_http", { Event::SentOverHttp, Event::Commit }, {} },
        WatchCase { "without_a_user_name", { Event::SentWithoutUser, Event::Commit }, {} },
        WatchCase { "a_password_the_pages_script_set", { Event::SentByScript, Event::Commit }, {} },
        WatchCase { "sent_to_another_site", { Event::SentElsewhere, Event::Commit }, {} },
        WatchCase { "a_button_sends_to_another_site", { Event::SentElsewhereByAButton, Event::Commit }, {} },
        WatchCase { "answered_by_another_sites_page", { Event::SentFromSite, Event::CommitElsewhere }, {} },
        WatchCase { "never_answered", { Event::SentFromSite }, {} },
        WatchCase { "a_later_page_is_not_the_answer", { Event::SentFromSite, Event::Commit, Event::Commit }, {} },
        WatchCase { "another_sites_sending_replaces_the_sites",
                    { Event::SentFromSite, Event::SentFromOther, Event::Commit },
                    {} },
        WatchCase { "nothing_sent", { Event::Commit }, {} }),
    fake::CaseName {});

// The password is "new" so that rows can keep "new" or "old" for the same user and differ in
// nothing else.
const PasswordOffer offer { .origin = "https://staff.example",
                            .host = "staff.example",
                            .sign_in = { .user = "ana", .password = "new" } };

struct StandsCase {
    std::string_view name;
    // No value and an empty list are different cases: without a value the keyring could not be
    // read and no offer stands, while an empty list means nothing is kept and the offer does
    // stand.
    std::optional<std::vector<platform::SavedSignIn>> kept;
    bool made_before;
    bool stands;

    friend void PrintTo(const StandsCase& c, std::ostream* os)
    {
        if (!c.kept)
            *os << "no keyring";
        else
            for (const auto& sign_in : *c.kept)
                *os << sign_in.user << "/" << sign_in.password << " ";
        *os << (c.made_before ? ", offered before" : "");
    }
};

class PasswordOfferStands : public testing::TestWithParam<StandsCase> { };

TEST_P(PasswordOfferStands, OffersOnceWhatTheKeyringDoesNotKeepAlready)
{
    // Made anew for each row, so an offer noted by one case cannot silence another.
    PasswordOffersMade made;
    if (GetParam().made_before)
        made.note(offer);
    EXPECT_EQ(offer_stands(offer, GetParam().kept, made), GetParam().stands);
}

// Both user and password must match for a kept sign-in to stop the offer of ana/new: ana/old lets
// it stand, and so does bo/new. The last row has an empty keyring, so only the earlier note can be
// what stops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordOfferStands,
    testing::Values(StandsCase { "nothing_kept", std::vector<platform::SavedSignIn> {}, false, true },
                    StandsCase { "no_keyring_or_a_locked_one", std::nullopt, false, false },
                    StandsCase { "kept_with_the_same_password", std::vector<platform::SavedSignIn> { { "ana", "new" } },
                                 false, false },
                    StandsCase { "kept_with_an_older_password", std::vector<platform::SavedSignIn> { { "ana", "old" } },
                                 false, true },
                    StandsCase { "another_user_kept", std::vector<platform::SavedSignIn> { { "bo", "new" } }, false,
                                 true },
                    StandsCase { "offered_before_in_this_run", std::vector<platform::SavedSignIn> {}, true, false }),
    fake::CaseName {});

TEST(PasswordOffersMade, CountsAnOfferByItsOriginAndUser)
{
    PasswordOffersMade made;
    made.note(offer);
    // Changes a copy in one field at a time, so each failed lookup is down to that field alone.
    PasswordOffer other_user = offer;
    other_user.sign_in.user = "bo";
    PasswordOffer other_origin = offer;
    other_origin.origin = "https://staff-backup.example";
    EXPECT_TRUE(made.made(offer));
    EXPECT_FALSE(made.made(other_user));
    EXPECT_FALSE(made.made(other_origin));
}

TEST(PasswordOffersMade, LeavesAKeptSignInToTheKeyring)
{
    // Kept with the password the user had; signed in since with one changed on the site.
    PasswordOffersMade made;
    made.note(offer);
    // Undoes the effect of note. With the note alone the offer would be refused whatever the
    // keyring holds, as offered_before_in_this_run shows; after this call the kept password
    // decides, so "old" lets it stand and "new" does not.
    made.kept(offer);
    const std::vector<platform::SavedSignIn> kept { { "ana", "old" } };
    EXPECT_TRUE(offer_stands(offer, kept, made));
    const std::vector<platform::SavedSignIn> same { { "ana", "new" } };
    EXPECT_FALSE(offer_stands(offer, same, made));
}

struct FillCase {
    std::string_view name;
    std::string_view document;
    // Where its form sends; the document itself when empty.
    std::vector<std::string> destinations;
    // The expected origin, without path or query; no value means the form gets no origin to be
    // filled for.
    std::optional<std::string> origin;

    friend void PrintTo(const FillCase& c, std::ostream* os)
    {
        *os << c.document;
        for (const auto& destination : c.destinations)
            *os << " -> " << destination;
    }
};

class PasswordFillOrigin : public testing::TestWithParam<FillCase> { };

TEST_P(PasswordFillOrigin, IsASitePagesOriginAloneForAFormSentThereAlone)
{
    // A copy, since the parameter is const and an empty list has to be replaced by the document's
    // address.
    auto destinations = GetParam().destinations;
    if (destinations.empty())
        destinations = { std::string(GetParam().document) };
    EXPECT_EQ(fill_origin(sites, *base::Url::parse(GetParam().document), destinations), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordFillOrigin,
    testing::Values(
        FillCase { "site", "https://staff.example/admin/login/", {}, "https://staff.example" },
        FillCase { "alternate_site", "https://staff-backup.example/login", {}, "https://staff-backup.example" },
        FillCase { "another_site", "https://other.example/login", {}, std::nullopt },
        FillCase { "a_sub_domain", "https://sub.staff.example/login", {}, std::nullopt },
        FillCase { "plain_http", "http://staff.example/login", {}, std::nullopt },
        FillCase { "another_port", "https://staff.example:8443/login", {}, std::nullopt },
        FillCase { "a_blob_of_the_site", "blob:https://staff.example/1234", {}, std::nullopt },
        FillCase { "the_programs_page", "app://localhost/index.html", {}, std::nullopt },
        FillCase { "a_form_sent_to_another_path",
                   "https://staff.example/login",
                   { "https://staff.example/session?next=%2F" },
                   "https://staff.example" },
        FillCase {
            "a_form_sent_to_another_site", "https://staff.example/login", { "https://other.example/" }, std::nullopt },
        FillCase { "a_form_sent_over_plain_http",
                   "https://staff.example/login",
                   { "http://staff.example/login" },
                   std::nullopt },
        FillCase { "a_button_sends_to_another_site",
                   "https://staff.example/login",
                   { "https://staff.example/login", "https://other.example/" },
                   std::nullopt },
        FillCase {
            "a_form_sent_to_a_script_address", "https://staff.example/login", { "javascript:void(0)" }, std::nullopt }),
    fake::CaseName {});

} // namespace
} // namespace kavetta::policy
