#include "policy/web_process_recovery.h"

namespace kavetta {

Recovery WebProcessEnds::record(WindowKind window, Clock::time_point now)
{
    // Only the ends of the last minute count; the one at `now` is among them.
    while (!m_ends.empty() && now - m_ends.front() >= span)
        m_ends.pop_front();
    m_ends.push_back(now);
    if (m_ends.size() < limit)
        return Recovery::Reload;
    return window == WindowKind::Main ? Recovery::ShowLoaderWithRetry : Recovery::GiveUp;
}

namespace {

bool shows_page_of_another_origin_in_pop_up(const Sites& sites, WindowKind window, std::string_view shown_address)
{
    if (window == WindowKind::Main)
        return false;
    return !shows_site_or_local_page(sites, shown_address);
}

} // namespace

Recovery recovery_after_crash(const Sites& sites, WindowKind window, std::string_view shown_address,
                              WebProcessEnds& ends, WebProcessEnds::Clock::time_point now)
{
    if (shows_page_of_another_origin_in_pop_up(sites, window, shown_address))
        return Recovery::GiveUp;
    return ends.record(window, now);
}

bool ends_unresponsive_web_process(const Sites& sites, WindowKind window, std::string_view shown_address)
{
    return shows_page_of_another_origin_in_pop_up(sites, window, shown_address);
}

Recovery recovery_after_ending(const Sites& sites, WindowKind window, std::string_view shown_address)
{
    return ends_unresponsive_web_process(sites, window, shown_address) ? Recovery::GiveUp : Recovery::Reload;
}

std::string loader_page_with_retry(std::string_view loader_page)
{
    return std::string(loader_page) + "#retry";
}

std::optional<std::string> reload_instead(std::string_view shown_address, std::string_view loader_page)
{
    // Every address of the program's own that names none of its files is served the loader page (the
    // folder's own among them), and the loader reads the fragment alone, whatever the query.
    auto shown = Url::parse(shown_address);
    if (!shown || !is_local_page(*shown) || shown->fragment() != "retry")
        return std::nullopt;
    return std::string(loader_page);
}

} // namespace kavetta
