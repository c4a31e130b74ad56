/*
 * Runs three pieces of feedback around the page: a notice bar, a hint with a link's address and a
 * thin load progress bar. Each widget is built when first needed, exempted from show_all, and
 * afterwards only updated, shown and hidden. The notice takes up room in the window's box, while
 * the other two are overlays that leave the page's layout alone. Retry presses and hovered links
 * go out through events(). The delayed progress bar depends on one timeout, whose id in
 * m_load_progress_source is zero when none is pending.
 */
#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

void WebWindow::show_notice(const Notice& notice)
{
    // Building once also connects the response handler once, so a retry press is not reported
    // several times after several notices.
    if (!m_notice) {
        m_notice = gtk_info_bar_new();
        gtk_info_bar_set_message_type(GTK_INFO_BAR(m_notice), GTK_MESSAGE_WARNING);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_notice), "kavetta-part");
        // Shown only when there is something to tell, not with the rest of the window.
        gtk_widget_set_no_show_all(m_notice, TRUE);
        m_notice_label = gtk_label_new(nullptr);
        gtk_label_set_line_wrap(GTK_LABEL(m_notice_label), TRUE);
        gtk_label_set_xalign(GTK_LABEL(m_notice_label), 0);
        gtk_label_set_selectable(GTK_LABEL(m_notice_label), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_notice))), m_notice_label);
        m_notice_retry = gtk_info_bar_add_button(GTK_INFO_BAR(m_notice), "", GTK_RESPONSE_ACCEPT);
        m_notice_close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
        gtk_button_set_relief(GTK_BUTTON(m_notice_close), GTK_RELIEF_NONE);
        // As an action widget, the button's click arrives at on_notice_response as
        // GTK_RESPONSE_CLOSE.
        gtk_info_bar_add_action_widget(GTK_INFO_BAR(m_notice), m_notice_close, GTK_RESPONSE_CLOSE);
        // Showing the bar does not show what is inside it, and show_all passes the bar over, so
        // the children are made visible here.
        gtk_widget_show(m_notice_label);
        gtk_widget_show(m_notice_retry);
        gtk_widget_show(m_notice_close);
        g_signal_connect(m_notice, "response", G_CALLBACK(on_notice_response), this);
        // Above the page, below the menu bar.
        gtk_box_pack_start(GTK_BOX(m_box), m_notice, FALSE, FALSE, 0);
        // The notice is appended last and then takes the page's index: with the page at 1, the
        // notice goes from 2 to 1 and the page becomes 2.
        int page_position = 0;
        gtk_container_child_get(GTK_CONTAINER(m_box), m_page_overlay, "position", &page_position, nullptr);
        gtk_box_reorder_child(GTK_BOX(m_box), m_notice, page_position);
    }
    // The texts are set on every call, so a new notice replaces the one on screen rather than
    // adding a second bar.
    gtk_label_set_text(GTK_LABEL(m_notice_label), notice.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_notice_retry), notice.retry_label.c_str());
    // The close button shows only its icon; its name is for the tooltip and for assistive technology.
    gtk_widget_set_tooltip_text(m_notice_close, notice.close_label.c_str());
    atk_object_set_name(gtk_widget_get_accessible(m_notice_close), notice.close_label.c_str());
    gtk_widget_show(m_notice);
}

void WebWindow::hide_notice()
{
    if (m_notice)
        gtk_widget_hide(m_notice);
}

void WebWindow::on_notice_response(GtkInfoBar*, int response, WebWindow* self)
{
    // A retry leaves the notice on screen and only reports the press; any other response hides it
    // without telling events().
    if (response == GTK_RESPONSE_ACCEPT)
        self->events().notice_retry_pressed();
    else
        self->hide_notice();
}

void WebWindow::on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, WebWindow* self)
{
    // Away from a link, or on one without an address, an empty string is reported, so the listener
    // also learns that the pointer has left a link.
    const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    self->events().link_hovered(link ? link : "");
}

// An empty text hides the hint, and does not build one if none exists yet.
void WebWindow::show_link_hint(std::string_view text)
{
    if (text.empty()) {
        if (m_link_hint)
            gtk_widget_hide(m_link_hint);
        return;
    }
    if (!m_link_hint) {
        // A small label over the page's bottom left corner in the theme's own colours, as browsers show a
        // link's address; the pointer passes through it to the page.
        static const bool styled = [] {
            // The static's initialiser runs once per process, so however many windows show a hint,
            // the style is added to the screen a single time.
            GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
            gtk_css_provider_load_from_data(
                css.get(),
                "label.kavetta-link { background-color: @theme_base_color; color: @theme_text_color;"
                " border: 1px solid @borders; border-left: none; border-bottom: none;"
                " border-radius: 0 4px 0 0; padding: 3px 8px; }",
                -1, nullptr);
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            return true;
        }();
        (void)styled;
        m_link_hint = gtk_label_new(nullptr);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_link_hint), "kavetta-link");
        gtk_label_set_ellipsize(GTK_LABEL(m_link_hint), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_single_line_mode(GTK_LABEL(m_link_hint), TRUE);
        // At most about two thirds of a wide window; a long address gives up its middle.
        gtk_label_set_max_width_chars(GTK_LABEL(m_link_hint), 90);
        // With the default fill alignment the label would be stretched over the whole page; start
        // and end shrink it to its text in the corner.
        gtk_widget_set_halign(m_link_hint, GTK_ALIGN_START);
        gtk_widget_set_valign(m_link_hint, GTK_ALIGN_END);
        gtk_widget_set_no_show_all(m_link_hint, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_page_overlay), m_link_hint);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_page_overlay), m_link_hint, TRUE);
    }
    // The view need not end in a null character, which GTK expects, so it is copied into a string
    // first.
    gtk_label_set_text(GTK_LABEL(m_link_hint), std::string(text).c_str());
    gtk_widget_show(m_link_hint);
}

// Restarts the wait: a pending timeout is cancelled and a visible bar hidden before the new delay
// begins. With a delay of 500 ms, a stop_load_progress after 300 ms means the bar never appears.
// The timeout holds a bare pointer to this window, so it must not outlive it.
void WebWindow::show_load_progress_after(std::chrono::milliseconds delay)
{
    stop_load_progress();
    m_load_progress_source = g_timeout_add(static_cast<guint>(delay.count()),
                                           G_SOURCE_FUNC(+[](gpointer data) -> gboolean {
                                               auto* window = static_cast<WebWindow*>(data);
                                               // Returning G_SOURCE_REMOVE destroys the source, so
                                               // its id is forgotten first; otherwise
                                               // stop_load_progress would later try to remove a
                                               // source that is gone.
                                               window->m_load_progress_source = 0;
                                               window->show_load_progress();
                                               return G_SOURCE_REMOVE;
                                           }),
                                           this);
}

void WebWindow::show_load_progress()
{
    if (!m_load_progress) {
        // A thin bar over the top edge of the page, which moves nothing of the page.
        static const bool styled = [] {
            GRefPtr<GtkCssProvider> css(gtk_css_provider_new());
            gtk_css_provider_load_from_data(
                css.get(),
                "progressbar.kavetta-load trough, progressbar.kavetta-load progress { min-height: 3px; border: none;"
                " border-radius: 0; } progressbar.kavetta-load trough { background: transparent; }"
                " progressbar.kavetta-load progress { background: #138c77; }",
                -1, nullptr);
            gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                                      GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
            return true;
        }();
        (void)styled;
        m_load_progress = gtk_progress_bar_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(m_load_progress), "kavetta-load");
        // Only the vertical alignment is changed: the bar keeps its own height at the top and
        // still fills the page's width.
        gtk_widget_set_valign(m_load_progress, GTK_ALIGN_START);
        gtk_widget_set_no_show_all(m_load_progress, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(m_page_overlay), m_load_progress);
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(m_page_overlay), m_load_progress, TRUE);
    }
    // Changes are ignored while the bar is hidden, so the current value is read before it appears.
    // The fraction runs from 0 to 1; 0.4 fills two fifths of the bar.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_load_progress),
                                  webkit_web_view_get_estimated_load_progress(m_view));
    gtk_widget_show(m_load_progress);
}

// Covers both stages, a bar still waiting for its timeout and one already on screen, and does
// nothing when there is neither.
void WebWindow::stop_load_progress()
{
    if (m_load_progress_source) {
        g_source_remove(m_load_progress_source);
        m_load_progress_source = 0;
    }
    if (m_load_progress)
        gtk_widget_hide(m_load_progress);
}

void WebWindow::on_load_progress(WebKitWebView* view, GParamSpec*, WebWindow* self)
{
    // The bar may not be built yet, or may be hidden between loads; show_load_progress reads the
    // value afresh, so skipping the update loses nothing.
    if (self->m_load_progress && gtk_widget_get_visible(self->m_load_progress))
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(self->m_load_progress),
                                      webkit_web_view_get_estimated_load_progress(view));
}

} // namespace kavetta::platform::gtk
