#pragma once

// An in-process fixture for the GTK backend under a real display, in the manner of the web engine's own
// API tests: one shell for the suite, a window of the backend for each test, and helpers that load HTML,
// run a script and wait for its value, and wait for a load to end, each bounded in time.

#include "platform/gtk/gtk_shell.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform::gtk::test {

class BackendTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // Options under which the web view goes its own way, for a window labelled "main": every navigation
    // and response is let through, every load of the top frame that starts is recorded in loads_started()
    // and every failed load in failures().
    WindowOptions window_options();
    // Builds and shows the window, and waits until the toolkit has put it on screen.
    WebWindow& open_window(WindowOptions options);
    WebWindow& open_window() { return open_window(window_options()); }

    // Loads the page's HTML with the given base address and waits for the load to end.
    void load_html(std::string_view html, const std::string& base_address = "http://127.0.0.1/");
    // Waits for the window's web view to end the load under way, committed or failed.
    bool wait_until_load_finished();
    // Runs the script in the window's page and waits for its value, as text (nothing when it threw).
    std::optional<std::string> run_javascript_and_wait(const std::string& script);
    // Runs the main loop until the condition holds, for at most the time given.
    static bool wait_until(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs the main loop for the time given, whatever happens.
    static void run_for(std::chrono::milliseconds time);

    WebWindow& window() { return *m_window; }
    const std::vector<std::string>& loads_started() const { return *m_loads_started; }
    const std::vector<LoadFailure>& failures() const { return *m_failures; }

private:
    static std::unique_ptr<Shell>& shell();
    WebWindow* m_window = nullptr;
    std::shared_ptr<std::vector<std::string>> m_loads_started = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::vector<LoadFailure>> m_failures = std::make_shared<std::vector<LoadFailure>>();
};

} // namespace kavetta::platform::gtk::test
