#pragma once

#include "platform/gtk/download_rows.h"
#include "platform/gtk/find_bar.h"
#include "platform/gtk/focus_regions.h"
#include "platform/gtk/full_screen.h"
#include "platform/gtk/gref_ptr.h"
#include "platform/gtk/key_returns.h"
#include "platform/gtk/page_bars.h"
#include "platform/gtk/page_overlays.h"
#include "platform/gtk/sign_in_questions.h"
#include "platform/gtk/window_geometry.h"
#include "platform/page_loads.h"
#include "platform/shell.h"
#include "platform/sign_in.h"
#include "platform/window_events.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace kavetta::platform {

// On WebKitGTK the new view of a pop-up is created related to the view that opened it.
struct WebViewConfiguration {
    gtk::GRefPtr<WebKitWebView> opener;
};

} // namespace kavetta::platform

namespace kavetta::platform::gtk {

class Shell;

// A GtkWindow holding the application's menu bar and one WebKitWebView, composed of parts that each own
// their widgets and state: the geometry settler, the key-return tracker, the bars above the page (the
// notice, the question about a web process that does not answer), the page's overlays (the load
// progress, the loader picture, the passing notice, the link hint), the download rows, the find bar,
// full screen, the focus regions and the sign-in questions. It forwards its view's events to the
// window's session and carries out the session's commands on its parts.
class WebWindow final : public Window {
public:
    enum class OpenedBy {
        Application, // a window that loads its start address itself: the main window, a link opened apart
        Page,        // a pop-up, whose view WebKit fills with the target once the window is built
    };
    WebWindow(Shell& shell, WindowOptions options, WebKitWebView* view);
    ~WebWindow() override;

    const std::string& label() const override { return m_options.label; }

    base::Result<void> show() override;
    base::Result<void> unminimize() override;
    base::Result<void> focus() override;
    base::Result<void> set_title(std::string_view title) override;
    base::Result<void> set_outer_position(base::PhysicalPosition position) override;
    base::Result<void> set_content_size(base::PhysicalSize size) override;
    base::Result<void> maximize() override;

    base::Result<bool> is_focused() const override;
    base::Result<bool> is_maximized() const override;
    base::Result<bool> is_minimized() const override;
    base::Result<bool> is_full_screen() const override;
    base::Result<bool> is_decorated() const override;
    base::Result<bool> is_resizable() const override;
    base::Result<base::PhysicalPosition> outer_position() const override;
    base::Result<base::PhysicalSize> inner_size() const override;
    bool reports_position() const override;

    void subscribe(std::function<void(const WindowEvent&)> handler) override;

    std::string address() const override;
    base::Result<void> evaluate_script(std::string_view script) override;
    base::Result<void> reload() override;
    base::Result<void> load(std::string_view url) override;
    base::Result<void> print() override;
    base::Result<void> set_zoom(double factor) override;
    base::Result<void> reload_bypassing_cache() override;
    base::Result<void> go_back() override;
    base::Result<void> go_forward() override;
    base::Result<double> zoom() const override;
    base::Result<void> find(FindStep step) override;
    base::Result<void> copy_to_clipboard(std::string_view text) override;
    base::Result<void> download(std::string_view url) override;
    base::Result<void> show_keyboard_shortcuts() override;

    void show_notice(const Notice& notice) override;
    void hide_notice() override;
    void ask_to_resend_form(const FormResend& question) override;
    void resend_form(const std::string& address) override;
    void fill_sign_in(const std::string& origin, const SavedSignIn& sign_in) override;
    void show_passing_notice(const PassingNotice& notice) override;
    void hide_passing_notice() override;
    void show_link_hint(std::string_view text) override;
    void show_find_status(std::string_view text) override;
    void search_page(PageSearch search) override;
    void leave_full_screen() override;
    void offer_leave_bar(bool offered) override;
    void show_load_progress_after(std::chrono::milliseconds delay) override;
    void show_page_picture_while_pending() override;
    void set_own_background(bool own) override;
    void show_unresponsive_question(const UnresponsiveQuestion& question) override;
    void hide_unresponsive_question() override;
    void tell_unresponsive_pages() override;
    void take_sign_in(SignInTicket ticket) override;
    void run_print_dialog() override;

    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_view; }
    const WindowOptions& options() const { return m_options; }
    WindowEvents& events() const { return *m_options.events; }
    // Reports a move or resize still settling, so that what comes next sees the window where it is.
    void flush_geometry() { m_geometry->flush(); }
    // Shows a pop-up once its view is ready, with the geometry the opening page asked for.
    void show_when_ready();
    DownloadRows& download_rows() { return *m_downloads; }
    // Whether the web process behind the view answers the user's input.
    bool is_answering() const;
    // Tells the session whether the view's process answers, with the hosts of the pages that do not.
    void tell_whether_answering(const std::vector<std::string>& hosts)
    {
        events().pages_unresponsive(hosts, is_answering());
    }
    bool page_takes_keys_first() const { return m_keys->page_takes_keys_first(); }
    // None for a window without a menu.
    GtkWidget* menu_bar() const { return m_menu_bar; }

private:
    // The view's note of the window it is in, for what may call back after the window has ended.
    static constexpr const char* window_key = "kavetta-window";

    void connect_view_signals();
    static void on_ready_to_show(WebKitWebView*, WebWindow*);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, WebWindow*);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, WebWindow*);
    static void on_close(WebKitWebView*, WebWindow*);
    static void on_title(WebKitWebView*, GParamSpec*, WebWindow*);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, WebWindow*);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char*, GError*, WebWindow*);
    static gboolean on_load_failed_with_tls_errors(WebKitWebView*, const char*, GTlsCertificate*, GTlsCertificateFlags,
                                                   WebWindow*);
    static gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest*, WebWindow*);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, WebWindow*);
    static void on_responsiveness(WebKitWebView*, GParamSpec*, WebWindow*);
    static gboolean on_print_requested(WebKitWebView*, WebKitPrintOperation*, WebWindow*);
    static gboolean on_page_message(WebKitWebView*, WebKitUserMessage*, WebWindow*);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, WebWindow*);
    static gboolean on_show_notification(WebKitWebView*, WebKitNotification*, WebWindow*);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, WebWindow*);
    static gboolean on_delete(GtkWidget*, GdkEvent*, WebWindow*);
    static void on_destroy(GtkWidget*, WebWindow*);
    NavigationStart navigation_start(WebKitNavigationAction* action, const char* uri);
    // The page a reload of the program's shows, as the program's own load.
    void note_program_reload();
    // Whether the user opened the link apart from the page: a middle-click, or a click with Control held.
    static bool is_opened_apart(WebKitNavigationAction* action);

    Shell& m_shell;
    WindowOptions m_options;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    // The address the program last told the view to load, until the view asks about a navigation to it.
    std::string m_program_load;
    GtkWidget* m_menu_bar = nullptr;
    std::unique_ptr<GeometrySettler> m_geometry;
    std::unique_ptr<KeyReturns> m_keys;
    std::unique_ptr<PageOverlays> m_overlays;
    std::unique_ptr<PageBars> m_bars;
    std::unique_ptr<DownloadRows> m_downloads;
    std::unique_ptr<FindBar> m_find_bar;
    std::unique_ptr<FullScreen> m_full_screen;
    std::unique_ptr<FocusRegions> m_focus_regions;
    std::unique_ptr<SignInQuestions> m_sign_ins;
};

} // namespace kavetta::platform::gtk
