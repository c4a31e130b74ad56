// A window session's find bar: the match shown and the count of the document searched.

#include "app/window_session.h"

#include "menu/find_status.h"

namespace kavetta::app {

void WindowSession::find_asked(platform::FindStep step, bool bar_was_open, bool text_empty)
{
    m_find_bar_open = true;
    // The bar opens on the text of the last search, selected so that typing replaces it. Opening it
    // searches nothing: the web view would select the match it finds and take the desktop's selection,
    // and the bar's text with it. A step searches, from the start when the bar has just opened.
    if (step != platform::FindStep::Start)
        find_step(bar_was_open ? step : platform::FindStep::Start, text_empty);
}

void WindowSession::find_step(platform::FindStep step, bool text_empty)
{
    if (text_empty) {
        m_window->search_page(platform::PageSearch::End);
        show_find_status(platform::FindStep::Start, std::nullopt);
        return;
    }
    // A step before the count of a new text has come is taken as part of that new search.
    if (step != platform::FindStep::Start && m_find_count) {
        m_window->search_page(step == platform::FindStep::Next ? platform::PageSearch::Next
                                                               : platform::PageSearch::Previous);
        show_find_status(step, m_find_count);
        return;
    }
    // The bar's status follows once the web view has counted the matches.
    m_find_count.reset();
    m_window->search_page(platform::PageSearch::New);
}

void WindowSession::matches_counted(unsigned count)
{
    // A search ended by closing the bar may still report its count.
    if (!m_find_bar_open)
        return;
    m_find_count = count;
    show_find_status(platform::FindStep::Start, count);
}

void WindowSession::find_bar_closed()
{
    m_window->search_page(platform::PageSearch::End);
    m_find_bar_open = false;
    m_find_count.reset();
    m_find_current = 0;
}

void WindowSession::show_find_status(platform::FindStep step, std::optional<unsigned> count)
{
    platform::FindStatus status = menu::find_status(step, m_find_current, count);
    m_find_current = status.current;
    m_window->show_find_status(status.text);
}

} // namespace kavetta::app
