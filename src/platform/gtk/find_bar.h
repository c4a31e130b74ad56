#pragma once

#include "platform/window_events.h"

#include <string_view>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

// The find bar below the page: a search entry, the previous and next buttons, the status and a close
// button. It tells the window's session of each step of its search and carries out the session's
// searches on the web view.
class FindBar {
public:
    FindBar(WebKitWebView* view, WindowEvents& events, const FindBarNames& names);
    ~FindBar();
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    // The bar, hidden until the find command opens it.
    GtkWidget* widget() const { return m_bar; }
    // The window's find command: opens the bar, on its text selected, and tells the session.
    void find(FindStep step);
    void search(PageSearch search);
    void show_status(std::string_view text);
    // Whether the window's focus is in the bar, which then has the keys.
    bool has_keys(GtkWindow* window) const;
    // Gives the keys to the bar's text.
    void focus();

private:
    bool text_empty() const;
    void step(FindStep step);
    void close();
    static void on_counted_matches(WebKitFindController*, guint count, FindBar* self);

    WebKitWebView* m_view;
    WindowEvents& m_events;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_entry = nullptr;
    GtkWidget* m_status = nullptr;
};

} // namespace kavetta::platform::gtk
