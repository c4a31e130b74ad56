/*
 * Runs a GTK shell and its web views inside the test process, and turns their asynchronous signals
 * into calls that a test can make in order. One shell, held in a static, serves a suite; each test
 * opens a window in it, and tear-down destroys that window before the next test begins. Nothing
 * here runs on a second thread: wait_until() turns the default main context by hand, and the load
 * and script helpers set state from callbacks which that loop delivers. The recording session
 * keeps what the window reports, for the test to compare afterwards.
 */
#include "backend_fixture.h"

#include <cstdint>
#include <glib.h>

namespace kavetta::platform::gtk::test {

namespace {

// Four bytes for each pixel, 32 * 32 * 4 = 4096. settings() passes on a bare pointer to them, so
// the vector must outlive the settings and change size with window_icon_size.
const std::vector<std::uint8_t> blank_icon(32 * 32 * 4, 0);

const platform::AppSettings& settings()
{
    static const platform::AppSettings settings { .product_name = "Kavetta",
                                                  .executable_name = "kavetta",
                                                  .version = { 1, 0, 0, "", "" },
                                                  .app_id = "org.kavetta.BackendFixture",
                                                  .package_description = "",
                                                  .primary_site = "https://staff.example/",
                                                  .alternate_site = "https://staff-alt.example/",
                                                  .local_content_policy = "",
                                                  .merge_script_hashes = false,
                                                  .merge_style_hashes = false,
                                                  .window_icon_size = 32,
                                                  .window_icon_rgba = blank_icon.data() };
    return settings;
}

} // namespace

// Returns a reference to the holder itself, so that suite set-up can move a shell in and suite
// tear-down can empty it.
std::unique_ptr<Shell>& BackendTest::shell()
{
    static std::unique_ptr<Shell> shell;
    return shell;
}

base::Result<std::unique_ptr<Shell>> create_test_shell()
{
    // FALSE tells g_setenv not to overwrite: a variable the test run already has keeps its value.
    return Shell::create(
        settings(), platform::UserDirs {},
        { .local_requests = {},
          .shown_entries = nullptr,
          .can_act = nullptr,
          .set_own_environment_variable =
              [](const std::string& name, const std::string& value) { g_setenv(name.c_str(), value.c_str(), FALSE); },
          .texts = {} });
}

void BackendTest::SetUpTestSuite()
{
    auto created = create_test_shell();
    ASSERT_TRUE(created) << created.error().description;
    shell() = std::move(*created);
}

void BackendTest::TearDownTestSuite()
{
    shell().reset();
}

void BackendTest::TearDown()
{
    // A test that opened no window has nothing to destroy.
    if (!m_window)
        return;
    // The shell forgets a window when its toplevel is destroyed, which is the only way a window ends.
    gtk_widget_destroy(GTK_WIDGET(m_window->gtk_window()));
    wait_until([] { return shell()->windows().empty(); });
}

bool RecordingSession::navigation_requested(const NavigationRequest& request)
{
    // Any other request clears the address. After a plain load of /page and then a form sent to
    // /page, this is empty, so a failure of /page is recorded as not repeatable.
    m_last_get_navigation = request.asks_address_alone ? request.address : std::string();
    return true;
}

void RecordingSession::load_failed(const std::string& address, LoadFailureCause cause, bool through_proxy)
{
    failures.push_back({ .address = address,
                         .shown_address = {},
                         .cause = cause,
                         .certificate = CertificateProblem::Other,
                         .repeatable = address == m_last_get_navigation,
                         .second_try = false,
                         .through_proxy = through_proxy });
}

void RecordingSession::certificate_refused(const std::string& address, CertificateProblem problem)
{
    failures.push_back({ .address = address,
                         .shown_address = {},
                         .cause = LoadFailureCause::Certificate,
                         .certificate = problem,
                         .repeatable = false,
                         .second_try = false,
                         .through_proxy = false });
}

WindowOptions BackendTest::window_options()
{
    WindowOptions options;
    options.label = "main";
    options.start_url = "about:blank";
    // Each call replaces the session, so a test sets session().response after asking for the
    // options, not before.
    m_session = std::make_shared<RecordingSession>();
    options.events = m_session;
    options.inner_size = base::LogicalSize { 640, 480 };
    return options;
}

WebWindow& BackendTest::open_window(WindowOptions options)
{
    auto created = shell()->create_window(std::move(options));
    EXPECT_TRUE(created) << created.error().description;
    // A borrowed pointer, and only to the latest window: the helpers and TearDown() act on that
    // one.
    m_window = static_cast<WebWindow*>(*created);
    (void)m_window->show();
    EXPECT_TRUE(wait_until([this] { return gtk_widget_get_mapped(GTK_WIDGET(m_window->gtk_window())) != FALSE; }));
    // The first page, about:blank, ends its load before the test begins its own.
    EXPECT_TRUE(wait_until([this] { return !webkit_web_view_is_loading(m_window->web_view()); }));
    return *m_window;
}

void BackendTest::load_html(std::string_view html, const std::string& base_address)
{
    // The copy gives the C function the terminating null that a string_view need not have.
    webkit_web_view_load_html(m_window->web_view(), std::string(html).c_str(), base_address.c_str());
    EXPECT_TRUE(wait_until_load_finished()) << "the page did not load";
}

bool BackendTest::wait_until_load_finished()
{
    bool finished = false;
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    auto on_changed = +[](WebKitWebView*, WebKitLoadEvent event, bool* finished) {
        if (event == WEBKIT_LOAD_FINISHED)
            *finished = true;
    };
    const gulong handler = g_signal_connect(m_window->web_view(), "load-changed", G_CALLBACK(on_changed), &finished);
    const bool ended = wait_until([&finished] { return finished; });
    // The handler points at a local variable, so it must go before the return, after a timeout
    // too.
    g_signal_handler_disconnect(m_window->web_view(), handler);
    return ended;
}

std::optional<std::string> BackendTest::run_javascript_and_wait(const std::string& script)
{
    struct Outcome {
        bool done = false;
        std::optional<std::string> value;
    };
    // The callback holds the outcome too, so that a script that answers after the wait gave up finds it.
    auto outcome = std::make_unique<std::shared_ptr<Outcome>>(std::make_shared<Outcome>());
    // Taken before release() below empties the unique_ptr; this second reference keeps the outcome
    // readable here once the callback has freed its own.
    std::shared_ptr<Outcome> waited = *outcome;
    webkit_web_view_evaluate_javascript(
        m_window->web_view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Outcome>> outcome(static_cast<std::shared_ptr<Outcome>*>(data));
            g_autoptr(GError) error = nullptr;
            g_autoptr(JSCValue)
                value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            // A script that threw gives no value, yet still sets done, so the wait ends at once. A
            // script of "1 + 2" answers "3".
            if (value) {
                g_autofree char* text = jsc_value_to_string(value);
                (*outcome)->value = text;
            }
            (*outcome)->done = true;
        },
        outcome.release());
    EXPECT_TRUE(wait_until([&waited] { return waited->done; })) << "the script did not finish: " << script;
    return waited->value;
}

bool BackendTest::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const gint64 deadline = g_get_monotonic_time()
        + std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    while (!condition()) {
        // Checked after the condition, so one that already holds succeeds even with a zero
        // timeout. A condition that itself waits can overrun the deadline.
        if (g_get_monotonic_time() >= deadline)
            return false;
        // Does not block when no event is pending, since a blocking turn could sleep past the
        // deadline; the one-millisecond pause keeps the loop from spinning.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

void BackendTest::run_for(std::chrono::milliseconds time)
{
    // A condition that never holds leaves the deadline as the one way out, so the false result
    // means nothing here.
    wait_until([] { return false; }, time);
}

} // namespace kavetta::platform::gtk::test
