#pragma once

#include "platform/gtk/gref_ptr.h"
#include "platform/shell.h"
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
struct SignInPrompt;

// A GtkWindow holding the application's menu bar and one WebKitWebView.
class WebWindow final : public Window {
public:
    enum class OpenedBy {
        Application, // a window that loads its start address itself: the main window, a link opened apart
        Page,        // a pop-up, whose view WebKit fills with the target once the window is built
    };
    WebWindow(Shell& shell, WindowOptions options, WebKitWebView* view, OpenedBy opened_by);
    ~WebWindow() override;

    const std::string& label() const override { return m_options.label; }

    Result<void> show() override;
    Result<void> unminimize() override;
    Result<void> focus() override;
    Result<void> set_title(std::string_view title) override;
    Result<void> set_outer_position(PhysicalPosition position) override;
    Result<void> set_content_size(PhysicalSize size) override;
    Result<void> maximize() override;

    Result<bool> is_focused() const override;
    Result<bool> is_maximized() const override;
    Result<bool> is_minimized() const override;
    Result<bool> is_full_screen() const override;
    Result<bool> is_decorated() const override;
    Result<bool> is_resizable() const override;
    Result<PhysicalPosition> outer_position() const override;
    Result<PhysicalSize> inner_size() const override;
    bool reports_position() const override;

    void subscribe(std::function<void(const WindowEvent&)> handler) override;

    std::string address() const override;
    Result<void> evaluate_script(std::string_view script) override;
    Result<void> reload() override;
    Result<void> load(std::string_view url) override;
    Result<void> print() override;
    Result<void> set_zoom(double factor) override;
    Result<void> reload_bypassing_cache() override;
    Result<void> go_back() override;
    Result<void> go_forward() override;
    Result<double> zoom() const override;
    Result<void> find(FindStep step) override;
    Result<void> copy_to_clipboard(std::string_view text) override;
    Result<void> download(std::string_view url) override;
    Result<void> show_keyboard_shortcuts() override;

    void show_notice(const Notice& notice) override;
    void hide_notice() override;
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
    void run_print_dialog() override;

    GtkWindow* gtk_window() const { return m_window; }
    WebKitWebView* web_view() const { return m_view; }
    // None for a window without a menu.
    GtkWidget* menu_bar() const { return m_menu_bar; }
    const WindowOptions& options() const { return m_options; }
    // The user's press behind the latest navigation to the address, which the web view turns into a
    // download without saying what started it (0 for none, and for an address no navigation went to);
    // each is taken once.
    UserAction take_navigation_press(const std::string& address);
    // Whether the web process behind the view answers the user's input.
    bool is_answering() const;
    // Asks, while the view's process does not answer, whether to wait or end it, naming the hosts of the
    // pages that do not answer; takes the question away once the process answers.
    void ask_while_unresponsive(const std::vector<std::string>& hosts);
    WindowEvents& events() const { return *m_options.events; }
    // Reports a move or resize still settling, so that what comes next sees the window where it is.
    void flush_geometry();
    // Shows a pop-up once its view is ready, with the geometry the opening page asked for.
    void show_when_ready();
    // A row below the page that shows one download; the window holds it until it is destroyed.
    GtkWidget* add_download_row();
    // What a row does when one of its download's offers is chosen.
    using DownloadOfferChosen = std::function<void(DownloadIndication::Offer::Kind offer)>;
    static void set_download_row(GtkWidget* row, const DownloadIndication& indication, DownloadOfferChosen on_offer);
    // Whether a shortcut that browsers leave to pages goes to the page first: an element of it that takes
    // typing has the focus, and the key being handled is not one the page has handed back unhandled.
    bool page_takes_keys_first() const;
    // The button of a download's row, which carries out the row's action.
    static GtkWidget* download_row_button(GtkWidget* row);
    static WebWindow* download_row_window(GtkWidget* row);
    static DownloadIndication::Action download_row_action(GtkWidget* row);

private:
    // What tells one key event from another: the same event delivered twice has the same identity.
    struct KeyEventIdentity {
        GdkEventType type;
        guint32 time;
        guint16 keycode;
        bool operator==(const KeyEventIdentity&) const = default;
    };
    // The view's note of the window it is in, for what may call back after the window has ended.
    static constexpr const char* window_key = "kavetta-window";

    static void on_ready_to_show(WebKitWebView*, WebWindow*);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, WebWindow*);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, WebWindow*);
    static void on_close(WebKitWebView*, WebWindow*);
    static void on_title(WebKitWebView*, GParamSpec*, WebWindow*);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, WebWindow*);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char*, GError*, WebWindow*);
    static gboolean on_load_failed_with_tls_errors(WebKitWebView*, const char*, GTlsCertificate*, GTlsCertificateFlags,
                                                   WebWindow*);
    static void on_load_progress(WebKitWebView*, GParamSpec*, WebWindow*);
    // A server's or a proxy server's request for a sign-in, and the answer to the question it asked.
    static gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest*, WebWindow*);
    static void on_sign_in_response(GtkDialog*, int response, SignInPrompt*);
    void ask_sign_in(WebKitAuthenticationRequest* request, SignInRequest record, const SignInQuestion& question);
    static void on_notice_response(GtkInfoBar*, int response, WebWindow*);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, WebWindow*);
    static gboolean on_draw_loader_picture(GtkWidget*, cairo_t*, WebWindow*);
    static gboolean on_print_requested(WebKitWebView*, WebKitPrintOperation*, WebWindow*);
    static gboolean on_page_message(WebKitWebView*, WebKitUserMessage*, WebWindow*);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, WebWindow*);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, WebWindow*);
    static gboolean on_key_press(GtkWidget*, GdkEventKey*, WebWindow*);
    static gboolean on_enter_full_screen(WebKitWebView*, WebWindow*);
    static gboolean on_full_screen_motion(GtkWidget*, GdkEventMotion*, WebWindow*);
    static gboolean on_leave_bar_left(GtkWidget*, GdkEventCrossing*, WebWindow*);
    // Shows or hides the leave bar for the pointer at this place of the widget.
    void follow_full_screen_pointer(GtkWidget* widget, double widget_x, double widget_y);
    // The bar over the top of the page, while the user's full screen lasts, with "Leave Full Screen".
    GtkWidget* leave_bar();
    static gboolean on_leave_full_screen(WebKitWebView*, WebWindow*);
    static gboolean on_view_key(GtkWidget*, GdkEventKey*, WebWindow*);
    static gboolean on_returned_key(GtkWidget*, GdkEventKey*, WebWindow*);
    static gboolean hand_returned_key_to_view(GtkWidget*, GdkEventKey*, WebWindow*);
    static void on_view_grab_notify(GtkWidget*, gboolean was_grabbed, WebWindow*);
    static gboolean on_key_in_grab(GtkWidget*, GdkEventKey*, GObject* view);
    // Whether this key event comes a second time, handed back by the web view unhandled.
    bool is_returned_key(const GdkEventKey* event) const;
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, WebWindow*);
    static gboolean on_show_notification(WebKitWebView*, WebKitNotification*, WebWindow*);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, WebWindow*);
    static void on_counted_matches(WebKitFindController*, guint count, WebWindow*);
    static gboolean on_delete(GtkWidget*, GdkEvent*, WebWindow*);
    static void on_destroy(GtkWidget*, WebWindow*);

    NavigationStart navigation_start(WebKitNavigationAction* action, const char* uri);
    void note_navigation_press(const std::string& address, UserAction action);
    // The page a reload of the program's shows, as the program's own load.
    void note_program_reload();
    // Whether the user opened a link apart from the page: a middle-click, or a click with Control held.
    static bool is_opened_apart(WebKitNavigationAction* action);
    static gboolean on_user_press(GtkWidget*, GdkEvent*, WebWindow*);
    static void on_responsiveness(WebKitWebView*, GParamSpec*, WebWindow*);
    static void on_unresponsive_answer(GtkInfoBar*, int response, WebWindow*);
    GtkWidget* build_find_bar();
    // A step of the find bar's own search, told to the session with whether the bar's text is empty.
    void search(FindStep step);
    void close_find_bar();
    int scale() const;
    // The frame's rectangle, title bar and borders included, in logical pixels.
    Result<GdkRectangle> frame() const;
    void emit(const WindowEvent& event);
    void report_geometry();
    // The picture of the local page that stands in for it while a navigation away from it is pending.
    void stop_loader_pictures();
    void take_loader_picture();
    void take_loader_picture_later(guint delay);
    // The load's progress, shown once the session's delay has passed, until the load ends.
    void show_load_progress();
    void stop_load_progress();
    // Sizes the download area to the rows the logic shows at once, and offers Clear as it says.
    void lay_out_download_rows();
    static void set_download_offers(GtkWidget* row, const std::vector<DownloadIndication::Offer>& offers,
                                    DownloadOfferChosen on_offer);
    void hide_unresponsive_question();
    // F6 and Shift+F6: the focus to the next region of the window, the ring shown where it lands.
    bool move_focus(FocusDirection direction);
    static void style_focus_rings();
    static void on_mouse_target(WebKitWebView*, WebKitHitTestResult*, guint modifiers, WebWindow*);

    Shell& m_shell;
    WindowOptions m_options;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    std::function<void(const WindowEvent&)> m_subscriber;
    std::optional<PhysicalPosition> m_last_position;
    std::optional<PhysicalSize> m_last_size;
    guint m_settle_source = 0;
    // The logical size of the last configure event and of the last one before a report, and where the
    // frame stood after the last configure event at that settled size (a move), while a report is settling.
    std::optional<std::pair<int, int>> m_configured_size;
    std::optional<std::pair<int, int>> m_settled_size;
    std::optional<PhysicalPosition> m_moved_to;
    OpenedBy m_opened_by;
    // Drawn over the view, input passing through to it, while the view's own drawing is held.
    GtkWidget* m_loader_picture_area = nullptr;
    GRefPtr<cairo_surface_t> m_loader_picture;
    guint m_loader_picture_source = 0;
    GRefPtr<GCancellable> m_loader_picture_cancellable;
    // The window's layout: the menu bar, the notice when there is one, the page, download rows.
    GtkWidget* m_box = nullptr;
    GtkWidget* m_page_overlay = nullptr;
    // Made when first needed, so that a window whose loads are all quick makes none of them.
    GtkWidget* m_load_progress = nullptr;
    guint m_load_progress_source = 0;
    GtkWidget* m_link_hint = nullptr;
    GtkWidget* m_notice = nullptr;
    GtkWidget* m_notice_label = nullptr;
    GtkWidget* m_notice_retry = nullptr;
    GtkWidget* m_notice_close = nullptr;
    // The address the program last told the view to load, until the view asks about a navigation to it.
    std::string m_program_load;
    // The download area below the page: the bar with its Clear button, the scroller, the rows' list.
    GtkWidget* m_downloads = nullptr;
    GtkWidget* m_download_bar = nullptr;
    GtkWidget* m_download_clear = nullptr;
    GtkWidget* m_download_scroller = nullptr;
    GtkWidget* m_download_list = nullptr;
    GtkWidget* m_menu_bar = nullptr;
    GtkWidget* m_find_bar = nullptr;
    GtkWidget* m_find_entry = nullptr;
    GtkWidget* m_find_label = nullptr;
    // While the user's full screen lasts, as the session says: the pointer at the screen's top edge
    // brings the bar with "Leave Full Screen".
    bool m_leave_bar_offered = false;
    GtkWidget* m_leave_bar = nullptr;
    // The question while the view's process does not answer, made when first needed; and, after the
    // user chose to wait, the time until it is asked again.
    GtkWidget* m_unresponsive_question = nullptr;
    GtkWidget* m_unresponsive_label = nullptr;
    GtkWidget* m_unresponsive_wait = nullptr;
    GtkWidget* m_unresponsive_end = nullptr;
    guint m_unresponsive_wait_source = 0;
    std::chrono::milliseconds m_unresponsive_ask_again_after {};
    // Made when first needed, over the page.
    GtkWidget* m_passing_notice = nullptr;
    guint m_passing_notice_source = 0;
    // Whether the page's focus is in an element that takes typing, as the page's frames tell it (and its
    // top frame at each new document).
    bool m_page_editing = false;
    // The key events the web view was given and has not handed back, oldest first: the view answers them
    // in order, and hands an unhandled one back to the window.
    std::deque<KeyEventIdentity> m_view_keys;
    // The user's latest press in this window (0 for none). A page's script that still carries the
    // activation of a press in its own window is held to that press: the user's typing in another window
    // gives it nothing more.
    UserAction m_last_press = 0;
    // The latest navigations the web view asked about, with the press behind each (0 for none).
    std::deque<std::pair<std::string, UserAction>> m_navigation_presses;
};

} // namespace kavetta::platform::gtk
