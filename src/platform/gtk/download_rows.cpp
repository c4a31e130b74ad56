#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

GtkWidget* WebWindow::add_download_row()
{
    if (!m_downloads) {
        m_downloads = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_downloads), "kavetta-part");
        gtk_box_pack_end(GTK_BOX(m_box), m_downloads, FALSE, FALSE, 0);
        gtk_widget_show(m_downloads);
    }
    GtkWidget* row = gtk_info_bar_new();
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), bar, TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_action_area(GTK_INFO_BAR(row))), button);
    g_object_set_data(G_OBJECT(row), "kavetta-label", label);
    g_object_set_data(G_OBJECT(row), "kavetta-bar", bar);
    g_object_set_data(G_OBJECT(row), "kavetta-button", button);
    gtk_box_pack_start(GTK_BOX(m_downloads), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

void WebWindow::set_download_row(GtkWidget* row, const DownloadIndication& indication)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-label"));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-bar"));
    gtk_label_set_text(GTK_LABEL(label), indication.message.c_str());
    if (indication.action == DownloadIndication::Action::Close) {
        gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_ERROR);
        gtk_widget_hide(bar);
    } else if (indication.fraction) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), *indication.fraction);
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    }
    gtk_button_set_label(GTK_BUTTON(download_row_button(row)), indication.action_label.c_str());
    g_object_set_data(G_OBJECT(row), "kavetta-action", GINT_TO_POINTER(static_cast<int>(indication.action)));
}

GtkWidget* WebWindow::download_row_button(GtkWidget* row)
{
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-button"));
}

DownloadIndication::Action WebWindow::download_row_action(GtkWidget* row)
{
    return static_cast<DownloadIndication::Action>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "kavetta-action")));
}

} // namespace kavetta::platform::gtk
