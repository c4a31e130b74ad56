#pragma once

#include "platform/downloads.h"

#include <functional>
#include <webkit2/webkit2.h>

namespace kavetta::platform::gtk {

class WebWindow;

// The download area below a window's page, made when first needed: a bar with the button that clears
// the ended rows, over a scroller that shows as many rows as the logic says and scrolls to the others,
// so the page keeps its room and the window its size. One row for each download the window shows.
class DownloadRows {
public:
    // The area goes at the bottom of `box` of `window`; `area` is the logic's layout of the rows.
    DownloadRows(WebWindow& window, GtkWidget* box,
                 std::function<DownloadArea(std::size_t rows, std::size_t ended)> area);
    ~DownloadRows();
    DownloadRows(const DownloadRows&) = delete;
    DownloadRows& operator=(const DownloadRows&) = delete;

    // A row for one download; the window holds it until it is destroyed.
    GtkWidget* add_row();
    // The area, and the list of its rows; none before the first row.
    GtkWidget* widget() const { return m_area; }
    GtkWidget* list() const { return m_list; }
    // What a row does when one of its download's offers is chosen.
    using OfferChosen = std::function<void(DownloadIndication::Offer::Kind offer)>;
    // Shows the download's indication in its row; the row's button, which carries out the row's action;
    // that action; the window whose area holds the row.
    static void set_row(GtkWidget* row, const DownloadIndication& indication, OfferChosen on_offer);
    static GtkWidget* row_button(GtkWidget* row);
    static DownloadIndication::Action row_action(GtkWidget* row);
    static WebWindow* row_window(GtkWidget* row);
    // Sizes the area to the rows the logic shows at once, and offers Clear as it says; after a row has
    // come, changed or gone.
    void lay_out();

private:
    void build();

    WebWindow& m_window;
    GtkWidget* m_box;
    std::function<DownloadArea(std::size_t rows, std::size_t ended)> m_layout;
    GtkWidget* m_area = nullptr;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_clear = nullptr;
    GtkWidget* m_scroller = nullptr;
    GtkWidget* m_list = nullptr;
};

} // namespace kavetta::platform::gtk
