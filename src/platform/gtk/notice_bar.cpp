#include "platform/gtk/notice_bar.h"

namespace kavetta::platform::gtk {

NoticeBar::NoticeBar(GtkWidget* box, GtkWidget* page, WebKitWebView* view, WindowEvents& events)
    : m_box(box)
    , m_page(page)
    , m_view(view)
    , m_events(events)
{
}

void NoticeBar::build()
{
    m_bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(m_bar), GTK_MESSAGE_WARNING);
    gtk_style_context_add_class(gtk_widget_get_style_context(m_bar), "kavetta-part");
    // Shown only when there is something to tell, not with the rest of the window.
    gtk_widget_set_no_show_all(m_bar, TRUE);
    m_message = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(m_message), TRUE);
    // A word longer than the line (a user name or an address the page chose) breaks where it must: unbroken,
    // it would widen the window to its own width.
    gtk_label_set_line_wrap_mode(GTK_LABEL(m_message), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_xalign(GTK_LABEL(m_message), 0);
    gtk_label_set_selectable(GTK_LABEL(m_message), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(m_bar))), m_message);
    m_retry = gtk_info_bar_add_button(GTK_INFO_BAR(m_bar), "", GTK_RESPONSE_ACCEPT);
    m_dismiss = gtk_info_bar_add_button(GTK_INFO_BAR(m_bar), "", GTK_RESPONSE_REJECT);
    m_close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(m_close), GTK_RELIEF_NONE);
    gtk_info_bar_add_action_widget(GTK_INFO_BAR(m_bar), m_close, GTK_RESPONSE_CLOSE);
    // The bar's buttons share one width; the close button, only an icon, keeps its own beside two words.
    gtk_button_box_set_child_non_homogeneous(GTK_BUTTON_BOX(gtk_info_bar_get_action_area(GTK_INFO_BAR(m_bar))), m_close,
                                             TRUE);
    gtk_widget_show(m_message);
    gtk_widget_show(m_retry);
    gtk_widget_show(m_close);
    g_signal_connect(m_bar, "response", G_CALLBACK(on_response), this);
    // The bar's Escape asks to close it, which GTK carries out only for a bar with a Cancel button.
    g_signal_connect_swapped(m_bar, "close", G_CALLBACK(+[](NoticeBar* self) { self->hide(); }), this);
    // Above the page, below the menu bar.
    gtk_box_pack_start(GTK_BOX(m_box), m_bar, FALSE, FALSE, 0);
    int page_position = 0;
    gtk_container_child_get(GTK_CONTAINER(m_box), m_page, "position", &page_position, nullptr);
    gtk_box_reorder_child(GTK_BOX(m_box), m_bar, page_position);
}

void NoticeBar::show(const Notice& notice)
{
    if (!m_bar)
        build();
    gtk_label_set_text(GTK_LABEL(m_message), notice.message.c_str());
    gtk_button_set_label(GTK_BUTTON(m_retry), notice.retry_label.c_str());
    gtk_widget_set_visible(m_retry, !notice.retry_label.empty());
    gtk_button_set_label(GTK_BUTTON(m_dismiss), notice.dismiss_label.c_str());
    gtk_widget_set_visible(m_dismiss, !notice.dismiss_label.empty());
    // The close button shows only its icon; its name is for the tooltip and for assistive technology.
    gtk_widget_set_tooltip_text(m_close, notice.close_label.c_str());
    atk_object_set_name(gtk_widget_get_accessible(m_close), notice.close_label.c_str());
    gtk_widget_show(m_bar);
}

void NoticeBar::hide()
{
    if (!m_bar)
        return;
    // The focus moves before the bar goes: GTK leaves a window whose focused widget was hidden with none, and
    // the keys after a press on the notice, or its Escape, reached nothing.
    GtkWidget* window = gtk_widget_get_toplevel(m_bar);
    GtkWidget* focus = GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window)) : nullptr;
    if (focus && gtk_widget_is_ancestor(focus, m_bar))
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
    gtk_widget_hide(m_bar);
}

void NoticeBar::on_response(GtkInfoBar*, int response, NoticeBar* self)
{
    if (response == GTK_RESPONSE_ACCEPT)
        self->m_events.notice_retry_pressed();
    else
        self->hide();
}

} // namespace kavetta::platform::gtk
