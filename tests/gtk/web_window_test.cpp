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

// A window whose every decision lets the web view go its own way, for what outlives the window.
WindowOptions window_options(std::string label)
{
    WindowOptions options;
    options.label = std::move(label);
    options.start_url = "about:blank";
    options.is_local_page = [](const std::string&) { return false; };
    options.on_navigation = [](const std::string&, NavigationStart, UserAction) { return true; };
    options.on_response = [](const platform::Response&) { return ResponseHandling::Open; };
    options.on_title_changed = [](Window&, const PageTitle&) {};
    options.on_load_started = [](const std::string&, const std::string&) {
        return std::optional<std::chrono::milliseconds>();
    };
    options.on_load_failed = [](const LoadFailure&) { return LoadFailureAnswer {}; };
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
