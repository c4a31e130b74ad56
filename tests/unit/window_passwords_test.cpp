/*
 * Checks how a window's session offers to keep a sign-in that succeeded and to fill in one kept
 * before. The session learns of forms and loads through the web view's events, asks the keyring,
 * and puts up a notice only when the answer arrives; the user's press on that notice then keeps or
 * fills. The fake keyring holds its answers until a test calls answer(), so each test can look at
 * the state before and after it. The notice button is shared with failed loads, so what a press
 * does depends on the notice on screen.
 */
#include "app/menu_events.h"
#include "app/window_session.h"

#include "fake/fake_platform.h"
#include "fake/site_hosts.h"
#include "policy/texts.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kavetta::app {
namespace {

// A window's session over a fake window and a fake keyring, which answers when the test says.
struct Window {
    // The platform has to outlive this object, since the session is made over its app. The session
    // comes before the window because the window takes it as the receiver of its events.
    explicit Window(fake::FakePlatform& platform, std::string label = "main")
    {
        // A second Window on the same platform puts its own keyring in the first one's place, so a
        // test with two has to copy what is kept.
        platform.app.keyring = &keyring;
        session = std::make_shared<WindowSession>(platform.app, policy::WindowKind::Main, label, site("login"));
        platform::WindowOptions options;
        options.label = label;
        options.events = session;
        window = static_cast<fake::FakeWindow*>(*platform.shell.create_window(std::move(options)));
    }

    static std::string site(const std::string& path) { return fake::with_site_hosts("https://{primary}/" + path); }
    // A sign-in form of the document at the address, sent to the address.
    static platform::SignInForm form(const std::string& address) { return { address, { address } }; }

    // The user signs in on the page at `from` and the site answers with the page at `to`, which shows a
    // sign-in form again when `refused`.
    void sign_in(const std::string& from, const std::string& to, bool refused = false, const std::string& user = "ana")
    {
        // The form is told before the navigation it causes, and the sign-in is judged only by the
        // page that answers.
        session->sign_in_form_sent({ .form = form(from), .user = user, .password = "secret", .typed = true });
        session->navigation_requested({ .address = to, .asks_address_alone = false, .sends_form_of_page = true });
        session->load_started(to);
        session->page_committed(to);
        // The same kind of form on the answering page is the mark of a refusal, told before the
        // load is finished.
        if (refused)
            session->sign_in_form_shown(form(to));
        session->load_finished("Page");
    }
    void go_to(const std::string& address, bool sign_in_form)
    {
        session->navigation_requested({ .address = address, .asks_address_alone = true });
        session->load_started(address);
        session->page_committed(address);
        if (sign_in_form)
            session->sign_in_form_shown(form(address));
        session->load_finished("Page");
    }
    // Offers and failures use the same notice, so the button's label tells them apart. False when
    // no notice is up.
    bool offers(const char* button) const { return window->notice && window->notice->retry_label == button; }

    fake::FakeKeyring keyring;
    std::shared_ptr<WindowSession> session;
    // A plain pointer to the window the shell made; it is set once in the constructor.
    fake::FakeWindow* window = nullptr;
};

// The keyring has to answer twice: first what it already keeps, which allows the offer, then that
// the password was stored after the press.
TEST(WindowPasswords, OffersToKeepASignInThatSucceededOnceTheKeyringHasAnsweredAndKeepsItAtThePress)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.sign_in(Window::site("login"), Window::site("home"));
    EXPECT_FALSE(w.window->notice) << "offered before the keyring said what it keeps";
    w.keyring.answer();
    ASSERT_TRUE(w.offers("Keep Password"));
    EXPECT_EQ(w.window->notice->dismiss_label, "Not Now");
    EXPECT_NE(w.window->notice->message.find("ana"), std::string::npos) << w.window->notice->message;
    EXPECT_TRUE(w.keyring.kept.empty());
    w.session->notice_retry_pressed();
    w.keyring.answer();
    // Passwords are kept under the origin, without the path of the page that held the form.
    const std::string origin = fake::with_site_hosts("https://{primary}");
    ASSERT_EQ(w.keyring.kept[origin].size(), 1U);
    EXPECT_EQ(w.keyring.kept[origin][0].user, "ana");
    EXPECT_EQ(w.keyring.kept[origin][0].password, "secret");
    // The same press loads an address again after a failed load, so nothing may be loaded here.
    // The front() in the message is evaluated only when the check fails, and then the list is not
    // empty.
    EXPECT_TRUE(w.window->loaded.empty()) << "the press loaded " << w.window->loaded.front();
}

// Takes one session through a refusal, a missing keyring and a success. The offer at the third
// sign-in shows that the first two did not use it up.
TEST(WindowPasswords, OffersNothingForARefusedSignInNorWithoutAKeyringNorTwiceInARun)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.sign_in(Window::site("login"), Window::site("login"), true);
    w.keyring.answer();
    EXPECT_FALSE(w.window->notice) << "offered after a refused sign-in";

    w.keyring.absent = true;
    w.sign_in(Window::site("login"), Window::site("home"));
    w.keyring.answer();
    EXPECT_FALSE(w.window->notice) << "offered without a keyring";

    w.keyring.absent = false;
    w.sign_in(Window::site("login"), Window::site("home"));
    w.keyring.answer();
    ASSERT_TRUE(w.offers("Keep Password"));
    // Another window of the same run, the user having said nothing.
    Window second(platform, "page-1");
    // Windows of one run share what is kept, so the new keyring starts from the first one's
    // content.
    second.keyring.kept = w.keyring.kept;
    second.sign_in(Window::site("login"), Window::site("home"));
    second.keyring.answer();
    EXPECT_FALSE(second.window->notice) << "offered a second time in the run";
}

TEST(WindowPasswords, AKeepTheKeyringFailsIsToldAndForgettingLetsTheSignInBeOfferedAgain)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.sign_in(Window::site("login"), Window::site("home"));
    w.keyring.answer();
    ASSERT_TRUE(w.offers("Keep Password"));
    // The keyring was locked or ended between the offer and the press.
    w.keyring.absent = true;
    w.session->notice_retry_pressed();
    // The press alone tells nothing; the failure is known only once the keyring answers.
    EXPECT_FALSE(w.window->passing_notice) << "told before the keyring answered";
    w.keyring.answer();
    ASSERT_TRUE(w.window->passing_notice) << "a password not kept was told as nothing";
    EXPECT_EQ(w.window->passing_notice->message, std::string(policy::program_texts.password_not_kept));

    // Once the kept passwords are forgotten, the same sign-in is offered again.
    w.keyring.absent = false;
    // The menu event carries no window, so the window is given the focus first, as it would have
    // when the user picks the item.
    w.window->focused = true;
    app::handle_menu_event(platform.app, "forget_passwords");
    // Lets the forgetting finish before the next sign-in asks what is kept.
    w.keyring.answer();
    w.sign_in(Window::site("login"), Window::site("home"));
    w.keyring.answer();
    EXPECT_TRUE(w.offers("Keep Password")) << "not offered again after the passwords were forgotten";
}

TEST(WindowPasswords, ALateAnswerOfTheKeyringAboutAPageLeftShowsNothing)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.sign_in(Window::site("login"), Window::site("home"));
    // The page changes while the question to the keyring is still open, so its answer belongs to a
    // page no longer shown.
    w.go_to(Window::site("elsewhere"), false);
    w.keyring.answer();
    EXPECT_FALSE(w.window->notice);
}

TEST(WindowPasswords, OffersToFillTheSitesSignInFormAndFillsOnlyAtThePressForThatDocument)
{
    fake::FakePlatform platform;
    Window w(platform);
    const std::string origin = fake::with_site_hosts("https://{primary}");
    // Kept beforehand, so that the form below finds something to be filled with.
    w.keyring.kept[origin] = { { "ana", "secret" } };
    w.go_to(Window::site("login"), true);
    // The lookup goes out as soon as the form is shown; only the offer waits for the answer.
    EXPECT_EQ(w.keyring.lookups, std::vector<std::string> { origin });
    w.keyring.answer();
    ASSERT_TRUE(w.offers("Fill In"));
    EXPECT_TRUE(w.window->filled.empty()) << "filled before the press";
    w.session->notice_retry_pressed();
    ASSERT_EQ(w.window->filled.size(), 1U);
    EXPECT_EQ(w.window->filled[0].first, fake::with_site_hosts("https://{primary}"));
    EXPECT_EQ(w.window->filled[0].second.user, "ana");
    EXPECT_EQ(w.window->filled[0].second.password, "secret");
}

// Each form fails for one reason: the first has another host, the second the right host without
// encryption.
TEST(WindowPasswords, NeverLooksUpASignInForAFormOfAnotherSiteOrOverPlainHttp)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.keyring.kept[fake::with_site_hosts("https://{primary}")] = { { "ana", "secret" } };
    w.session->sign_in_form_shown(Window::form("https://other.example/login"));
    w.session->sign_in_form_shown(Window::form(fake::with_site_hosts("http://{primary}/login")));
    w.keyring.answer();
    // The list of lookups is the real check, as a missing notice could also mean that the keyring
    // found nothing.
    EXPECT_TRUE(w.keyring.lookups.empty());
    EXPECT_FALSE(w.window->notice);
}

// The failure takes over the notice while an offer to fill in stands. The press must follow the
// notice now on screen: it loads the address and fills nothing.
TEST(WindowPasswords, AFailureNoticeInPlaceOfTheOfferKeepsItsOwnButton)
{
    fake::FakePlatform platform;
    Window w(platform);
    w.keyring.kept[fake::with_site_hosts("https://{primary}")] = { { "ana", "secret" } };
    w.go_to(Window::site("login"), true);
    w.keyring.answer();
    ASSERT_TRUE(w.offers("Fill In"));
    w.session->navigation_requested({ .address = Window::site("next"), .asks_address_alone = true });
    w.session->load_failed(Window::site("next"), platform::LoadFailureCause::ConnectionRefused, false);
    ASSERT_TRUE(w.window->notice);
    ASSERT_NE(w.window->notice->retry_label, "Fill In");
    w.session->notice_retry_pressed();
    EXPECT_TRUE(w.window->filled.empty());
    EXPECT_FALSE(w.window->loaded.empty());
}

} // namespace
} // namespace kavetta::app
