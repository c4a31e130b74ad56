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

std::string loader_page_with_retry(std::string_view loader_page)
{
    return std::string(loader_page) + "#retry";
}

} // namespace kavetta
