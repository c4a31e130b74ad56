#include "backend_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kavetta::platform::gtk::test {
namespace {

WindowOptions window_options(std::string label)
{
    WindowOptions options;
    options.label = std::move(label);
    options.start_url = "about:blank";
    options.events = std::make_shared<RecordingSession>();
    return options;
}

// Runs the main loop until the flag is set, for five seconds at most.
bool wait_for(const bool& flag)
{
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    // The iteration does not block, so the deadline is checked even when no event arrives.
    while (!flag && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    return flag;
}

// A weak reference is notified when an object is disposed, which destroying a widget does whoever holds
// it; the object's own data goes only when the object is finalized.
void watch_finalization(gpointer object, bool& finalized)
{
    // GLib calls the function when the object is finalized, but also when data is set again under
    // the same key, so watch an object only once. The flag must outlive the object.
    g_object_set_data_full(G_OBJECT(object), "kavetta-test-finalized", &finalized,
                           [](gpointer flag) { *static_cast<bool*>(flag) = true; });
}

TEST(GtkWebWindow, AClosedPopUpLeavesNoViewBehindAndTheEndedShellNoWebContext)
{
    auto shell = create_test_shell();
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
} // namespace kavetta::platform::gtk::test
