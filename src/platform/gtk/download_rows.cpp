/*
 * Builds and updates the rows that show downloads below a page. add_row() makes the widgets,
 * building the area around them on its first call, and set_row() then fills a row from an
 * indication. A row's parts, action and area hang on the row widget as object data, so the static
 * functions need only the widget. Both set_row() and the removal of a row from the list end in
 * lay_out(), which counts the rows afresh and asks the layout function how many to show.
 */
#include "platform/gtk/download_rows.h"

#include "platform/gtk/gtk_shell.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kavetta::platform::gtk {

namespace {

// The row's notes of the window whose area holds it, and of the area; rows die with their window.
constexpr const char* row_window_key = "kavetta-window";
constexpr const char* row_area_key = "kavetta-area";

} // namespace

GtkWidget* DownloadRows::row_button(GtkWidget* row)
{
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-button"));
}

// Until set_row() has stored an action the data is null, which reads as the action whose value is
// 0.
DownloadIndication::Action DownloadRows::row_action(GtkWidget* row)
{
    return static_cast<DownloadIndication::Action>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "kavetta-action")));
}

WebWindow* DownloadRows::row_window(GtkWidget* row)
{
    return static_cast<WebWindow*>(g_object_get_data(G_OBJECT(row), row_window_key));
}

DownloadRows::DownloadRows(WebWindow& window, GtkWidget* box,
                           std::function<DownloadArea(std::size_t rows, std::size_t ended)> area)
    : m_window(window)
    , m_box(box)
    , m_layout(std::move(area))
{
}

// A row taken out of the list sets off the "remove" handler, which would call lay_out() on an
// object already gone. The list is null if no row was ever added.
DownloadRows::~DownloadRows()
{
    // The rows outlive this object by a moment, while GTK takes the window apart.
    if (m_list)
        g_signal_handlers_disconnect_by_data(m_list, this);
}

void DownloadRows::build()
{
    m_area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(m_area), "kavetta-part");
    m_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    m_clear = gtk_button_new();
    // The show_all at the end of build() passes over the bar, whose visibility is left to
    // lay_out(); the button inside is passed over with it, and so is shown by itself.
    gtk_widget_set_no_show_all(m_bar, TRUE);
    gtk_box_pack_end(GTK_BOX(m_bar), m_clear, FALSE, FALSE, 0);
    gtk_widget_show(m_clear);
    g_signal_connect(m_clear, "clicked", G_CALLBACK(+[](GtkButton*, DownloadRows* self) {
                         // The children come as a list of their own, so destroying rows during the
                         // walk doesn't disturb it. Each row destroyed runs lay_out() through the
                         // "remove" handler.
                         g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(self->m_list));
                         for (GList* row = rows; row; row = row->next)
                             if (row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
                                 gtk_widget_destroy(GTK_WIDGET(row->data));
                     }),
                     this);
    m_scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m_scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    // The scroller asks for the height its rows need, up to the maximum that lay_out() sets.
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(m_scroller), TRUE);
    m_list = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(m_scroller), m_list);
    // GTK takes the child out before this handler runs, so lay_out() no longer counts the row that
    // is going.
    g_signal_connect_swapped(m_list, "remove", G_CALLBACK(+[](DownloadRows* self) { self->lay_out(); }), this);
    gtk_box_pack_start(GTK_BOX(m_area), m_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_area), m_scroller, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(m_box), m_area, FALSE, FALSE, 0);
    gtk_widget_show_all(m_area);
}

GtkWidget* DownloadRows::add_row()
{
    if (!m_area)
        build();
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
    g_object_set_data(G_OBJECT(row), row_window_key, &m_window);
    g_object_set_data(G_OBJECT(row), row_area_key, this);
    // Adding doesn't lay out the area by itself: set_row() does so once the row has its content.
    gtk_box_pack_start(GTK_BOX(m_list), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    return row;
}

// Needs the list that build() makes. The height limit is the number of rows to show times the
// tallest row's natural height: with 3 to show and two rows of 40 and 52 pixels it is 156, of
// which they take just 92. With no rows left the limit is 0 and the whole area is hidden.
void DownloadRows::lay_out()
{
    g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(m_list));
    std::size_t count = 0;
    std::size_t ended = 0;
    int row_height = 0;
    for (GList* row = rows; row; row = row->next) {
        ++count;
        if (row_action(GTK_WIDGET(row->data)) == DownloadIndication::Action::Close)
            ++ended;
        int natural = 0;
        gtk_widget_get_preferred_height(GTK_WIDGET(row->data), nullptr, &natural);
        row_height = std::max(row_height, natural);
    }
    const DownloadArea area = m_layout(count, ended);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(m_scroller),
                                               static_cast<int>(area.rows_shown) * row_height);
    gtk_button_set_label(GTK_BUTTON(m_clear), area.clear_label.c_str());
    gtk_widget_set_visible(m_bar, area.offers_clear);
    gtk_widget_set_visible(m_area, count > 0);
}

namespace {

// Replaces the row's offer buttons on each update. The "kavetta-offer" tag tells them from the
// row's own button, which sits in the same action area and must survive.
void set_offers(GtkWidget* row, const std::vector<DownloadIndication::Offer>& offers,
                DownloadRows::OfferChosen on_offer)
{
    GtkWidget* actions = gtk_info_bar_get_action_area(GTK_INFO_BAR(row));
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(actions));
    for (GList* child = children; child; child = child->next)
        if (g_object_get_data(G_OBJECT(child->data), "kavetta-offer"))
            gtk_widget_destroy(GTK_WIDGET(child->data));
    if (offers.empty())
        return;
    attach_data(row, "kavetta-on-offer", std::make_unique<DownloadRows::OfferChosen>(std::move(on_offer)));
    for (const auto& offer : offers) {
        GtkWidget* button = gtk_button_new_with_label(offer.label.c_str());
        // The kind is stored plus one, since a kind of 0 would be stored as null, the same as no
        // data: 0 becomes 1 here, is recognised as an offer by the loop above, and is read back as
        // 1 - 1 = 0.
        g_object_set_data(G_OBJECT(button), "kavetta-offer", GINT_TO_POINTER(static_cast<int>(offer.kind) + 1));
        g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, GtkWidget* row) {
                             const auto kind = static_cast<DownloadIndication::Offer::Kind>(
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "kavetta-offer")) - 1);
                             auto* chosen = static_cast<DownloadRows::OfferChosen*>(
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
    gtk_box_reorder_child(GTK_BOX(actions), DownloadRows::row_button(row), -1);
}

} // namespace

void DownloadRows::set_row(GtkWidget* row, const DownloadIndication& indication, OfferChosen on_offer)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-label"));
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-bar"));
    auto* detail = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(row), "kavetta-detail"));
    gtk_label_set_text(GTK_LABEL(label), indication.message.c_str());
    gtk_label_set_text(GTK_LABEL(detail), indication.detail.c_str());
    gtk_widget_set_visible(detail, !indication.detail.empty());
    set_offers(row, indication.offers, std::move(on_offer));
    if (indication.action == DownloadIndication::Action::Close) {
        gtk_info_bar_set_message_type(GTK_INFO_BAR(row), indication.failure ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO);
        gtk_widget_hide(bar);
    } else if (indication.fraction) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), *indication.fraction);
    } else {
        // Without a known fraction the bar moves one step for each update, so its pace is that of
        // the calls.
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
    }
    gtk_button_set_label(GTK_BUTTON(row_button(row)), indication.action_label.c_str());
    // Stored before lay_out() runs, which reads it to count the ended rows; the other way round, a
    // row that has just ended would be missing from the count.
    g_object_set_data(G_OBJECT(row), "kavetta-action", GINT_TO_POINTER(static_cast<int>(indication.action)));
    static_cast<DownloadRows*>(g_object_get_data(G_OBJECT(row), row_area_key))->lay_out();
}

} // namespace kavetta::platform::gtk
