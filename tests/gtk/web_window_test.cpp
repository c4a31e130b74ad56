#include "platform/gtk/gtk_shell.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kavetta::platform::gtk {
namespace {

const std::vector<std::uint8_t> blank_icon(32 * 32 * 4, 0);

AppSettings test_settings()
{
    return { .product_name = "Kavetta",
             .executable_name = "kavetta",
             .version = { 1, 0, 0, "", "" },
             .app_id = "org.kavetta.BackendTest",
             .package_description = "",
             .primary_site = "https://staff.example/",
             .alternate_site = "https://staff-alt.example/",
             .local_content_policy = "",
             .merge_script_hashes = false,
             .merge_style_hashes = false,
             .window_icon_size = 32,
             .window_icon_rgba = blank_icon.data() };
}

void set_variable(const std::string& name, const std::string& value)
{
    g_setenv(name.c_str(), value.c_str(), TRUE);
}

// A session whose every decision lets the web view go its own way, for what outlives the window.
class PermissiveSession final : public WindowEvents {
public:
    void attach(Window&) override { }
    bool navigation_requested(const NavigationRequest&) override { return true; }
    ResponseHandling response_arrived(const Response&) override { return ResponseHandling::Open; }
    NewWindowResponse new_window_requested(NewWindowAsk) override { return {}; }
    void window_open_started(std::string) override { }
    void window_open_ended() override { }
    void new_window_link_chosen() override { }
    void download_chosen(UserAction) override { }
    bool download_starting(const std::string&) override { return true; }
    void load_started(const std::string&) override { }
    bool page_committed(const std::string&) override { return true; }
    void load_finished(const std::string&) override { }
    void load_failed(const std::string&, LoadFailureCause, bool) override { }
    void certificate_refused(const std::string&, CertificateProblem) override { }
    void title_changed(const std::string&) override { }
    SignInQuestion sign_in_requested(SignInRequest&) override { return {}; }
    void sign_in_answered(const SignInRequest&, const SignInOutcome&) override { }
    void notice_retry_pressed() override { }
    void resend_form_confirmed() override { }
    void form_resent(bool) override { }
    Result<void> page_command(const PageCommand&) override { return {}; }
    void page_print(const std::optional<std::string>&) override { }
    Result<void> print_requested() override { return {}; }
    void page_full_screen_changed(bool) override { }
    void window_full_screen_changed(bool) override { }
    bool leave_bar_shown(double, bool, double) override { return false; }
    bool notification_requested(const std::string&) override { return false; }
    bool escape_pressed(bool, bool) override { return false; }
    void find_asked(FindStep, bool, bool) override { }
    void find_step(FindStep, bool) override { }
    void matches_counted(unsigned) override { }
    void find_bar_closed() override { }
    void link_opened_apart(const std::string&, UserAction) override { }
    void link_hovered(const std::string&) override { }
    FocusRegion next_focus(FocusRegion, const std::vector<FocusRegion>&, FocusDirection) override
    {
        return FocusRegion::Page;
    }
    LinkMenu link_menu(const std::string&) override { return {}; }
    void open_in_browser(const std::string&) override { }
    void web_process_ended(WebProcessEnd) override { }
    std::optional<std::string> page_host() override { return {}; }
    UnresponsiveQuestion unresponsive_question(const std::vector<std::string>&) override { return {}; }
};

WindowOptions window_options(std::string label)
{
    WindowOptions options;
    options.label = std::move(label);
    options.start_url = "about:blank";
    options.events = std::make_shared<PermissiveSession>();
    return options;
}

// Runs the main loop until the flag is set, for five seconds at most.
bool wait_for(const bool& flag)
{
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!flag && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    return flag;
}

// A weak reference is notified when an object is disposed, which destroying a widget does whoever holds
// it; the object's own data goes only when the object is finalized.
void watch_finalization(gpointer object, bool& finalized)
{
    g_object_set_data_full(G_OBJECT(object), "kavetta-test-finalized", &finalized,
                           [](gpointer flag) { *static_cast<bool*>(flag) = true; });
}

TEST(GtkWebWindow, AClosedPopUpLeavesNoViewBehindAndTheEndedShellNoWebContext)
{
    const AppSettings settings = test_settings();
    auto shell = Shell::create(settings, UserDirs {},
                               { .local_requests = {},
                                 .shown_entries = nullptr,
                                 .can_act = nullptr,
                                 .set_own_environment_variable = set_variable });
    ASSERT_TRUE(shell) << shell.error().description;
    auto main = (*shell)->create_window(window_options("main"));
    ASSERT_TRUE(main);
    auto* opener = static_cast<WebWindow*>(*main);
    auto pop_up_options = window_options("popup-1");
    pop_up_options.configuration = std::make_shared<WebViewConfiguration>(
        WebViewConfiguration { .opener = GRefPtr<WebKitWebView>::ref(opener->web_view()) });
    auto pop_up = (*shell)->create_window(std::move(pop_up_options));
    ASSERT_TRUE(pop_up);

    bool view_finalized = false;
    bool context_finalized = false;
    watch_finalization(static_cast<WebWindow*>(*pop_up)->web_view(), view_finalized);
    watch_finalization(webkit_web_view_get_context(opener->web_view()), context_finalized);
    gtk_widget_destroy(GTK_WIDGET(static_cast<WebWindow*>(*pop_up)->gtk_window()));
    EXPECT_TRUE(wait_for(view_finalized));
    EXPECT_EQ((*shell)->windows(), std::vector<Window*> { opener });

    shell->reset();
    EXPECT_TRUE(wait_for(context_finalized));
}

} // namespace
} // namespace kavetta::platform::gtk
