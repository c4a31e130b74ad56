#include "platform/gtk/gtk_web_window.h"

namespace kavetta::platform::gtk {

namespace {

// The row's note of the window whose area holds it; rows die with their window.
constexpr const char* row_window_key = "kavetta-window";

} // namespace

GtkWidget* WebWindow::add_download_row()
{
    if (!m_downloads) {
        // Below the page: a bar with the button that clears the ended rows, over a scroller that shows
        // as many rows as the logic says and scrolls to the others, so the page keeps its room and the
        // window its size.
        m_downloads = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_downloads), "kavetta-part");
        GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        m_download_clear = gtk_button_new();
        gtk_widget_set_no_show_all(bar, TRUE);
        gtk_box_pack_end(GTK_BOX(bar), m_download_clear, FALSE, FALSE, 0);
        gtk_widget_show(m_download_clear);
        g_signal_connect(m_download_clear, "clicked", G_CALLBACK(+[](GtkButton*, WebWindow* self) {
                             g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(self->m_download_list));
                             for (GList* row = rows; row; row = row->next)
                                 if (download_row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
                                     gtk_widget_destroy(GTK_WIDGET(row->data));
                         }),
                         this);
        m_download_scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_download_scroller), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(m_download_scroller), TRUE);
        m_download_list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(m_download_scroller), m_download_list);
        g_signal_connect_swapped(m_download_list, "remove",
                                 G_CALLBACK(+[](WebWindow* self) { self->lay_out_download_rows(); }), this);
        gtk_box_pack_start(GTK_BOX(m_downloads), bar, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(m_downloads), m_download_scroller, FALSE, FALSE, 0);
        gtk_box_pack_end(GTK_BOX(m_box), m_downloads, FALSE, FALSE, 0);
        gtk_widget_show_all(m_downloads);
        m_download_bar = bar;
    }
    GtkWidget* row = gtk_info_bar_new();
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
    // Why a download failed, after its message; hidden while there is nothing to say.
    GtkWidget* detail = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(detail), 0);
    gtk_widget_set_no_show_all(detail, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), detail, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), bar, TRUE, TRUE, 0);
    GtkWidget* button = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_action_area(GTK_INFO_BAR(row))), button);
    g_object_set_data(G_OBJECT(row), "kavetta-label", label);
    g_object_set_data(G_OBJECT(row), "kavetta-bar", bar);
    g_object_set_data(G_OBJECT(row), "kavetta-detail", detail);
    g_object_set_data(G_OBJECT(row), "kavetta-button", button);
    g_object_set_data(G_OBJECT(row), row_window_key, this);
    gtk_box_pack_start(GTK_BOX(m_download_list), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

void WebWindow::set_download_row(GtkWidget* row, const DownloadIndication& indication, DownloadOfferChosen on_offer)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-label"));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-bar"));
    auto* detail = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-detail"));
    gtk_label_set_text(GTK_LABEL(label), indication.message.c_str());
    gtk_label_set_text(GTK_LABEL(detail), indication.detail.c_str());
    gtk_widget_set_visible(detail, !indication.detail.empty());
    set_download_offers(row, indication.offers, std::move(on_offer));
    if (indication.action == DownloadIndication::Action::Close) {
        gtk_info_bar_set_message_type(GTK_INFO_BAR(row), indication.failure ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO);
        gtk_widget_hide(bar);
    } else if (indication.fraction) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), *indication.fraction);
    } else {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    }
    gtk_button_set_label(GTK_BUTTON(download_row_button(row)), indication.action_label.c_str());
    g_object_set_data(G_OBJECT(row), "kavetta-action", GINT_TO_POINTER(static_cast<int>(indication.action)));
    static_cast<WebWindow*>(g_object_get_data(G_OBJECT(row), row_window_key))->lay_out_download_rows();
}

void WebWindow::lay_out_download_rows()
{
    g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(m_download_list));
    std::size_t count = 0;
    std::size_t ended = 0;
    int row_height = 0;
    for (GList* row = rows; row; row = row->next) {
        ++count;
        if (download_row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
            ++ended;
        int natural = 0;
        gtk_widget_get_preferred_height(GTK_WIDGET(row->data), nullptr, &natural);
        row_height = std::max(row_height, natural);
    }
    const DownloadArea area = m_options.downloads.area(count, ended);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(m_download_scroller),
                                               static_cast<int>(area.rows_shown) * row_height);
    gtk_button_set_label(GTK_BUTTON(m_download_clear), area.clear_label.c_str());
    gtk_widget_set_visible(m_download_bar, area.offers_clear);
    gtk_widget_set_visible(m_downloads, count > 0);
}

void WebWindow::set_download_offers(GtkWidget* row, const std::vector<DownloadIndication::Offer>& offers,
                                    DownloadOfferChosen on_offer)
{
    GtkWidget* actions = gtk_info_bar_get_action_area(GTK_INFO_BAR(row));
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(actions));
    for (GList* child = children; child; child = child->next)
        if (g_object_get_data(G_OBJECT(child->data), "kavetta-offer"))
            gtk_widget_destroy(GTK_WIDGET(child->data));
    if (offers.empty())
        return;
    attach_data(row, "kavetta-on-offer", std::make_unique<DownloadOfferChosen>(std::move(on_offer)));
    for (const auto& offer : offers) {
        GtkWidget* button = gtk_button_new_with_label(offer.label.c_str());
        g_object_set_data(G_OBJECT(button), "kavetta-offer", GINT_TO_POINTER(static_cast<int>(offer.kind) + 1));
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             const auto kind = static_cast<DownloadIndication::Offer::Kind>(
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "kavetta-offer")) - 1);
                             auto* chosen = static_cast<DownloadOfferChosen*>(
                                 g_object_get_data(G_OBJECT(row), "kavetta-on-offer"));
                             if (chosen && *chosen)
                                 (*chosen)(kind);
                             // A download tried again has a row of its own.
                             if (kind == DownloadIndication::Offer::Kind::TryAgain)
                                 gtk_widget_destroy(row);
                         }),
                         row);
        gtk_container_add(GTK_CONTAINER(actions), button);
        gtk_widget_show(button);
    }
    // The row's own button, which closes it, comes last.
    gtk_box_reorder_child(GTK_BOX(actions), download_row_button(row), -1);
}

WebWindow* WebWindow::download_row_window(GtkWidget* row)
{
    return static_cast<WebWindow*>(g_object_get_data(G_OBJECT(row), row_window_key));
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
