#include "policy/web_process_recovery.h"

#include "policy/texts.h"

#include <algorithm>

namespace kavetta::policy {

Recovery WebProcessEnds::record(WindowKind window, Clock::time_point now)
{
    // Only the ends of the last minute count; the one at `now` is among them.
    while (!m_ends.empty() && now - m_ends.front() >= span)
        m_ends.pop_front();
    m_ends.push_back(now);
    // Dropping from the front needs the times to come in ascending order. Ends at 0, 20 and 50
    // seconds stop the reloading at the third; with the third at 60, the first has dropped out and
    // the page reloads.
    if (m_ends.size() < limit)
        return Recovery::Reload;
    return window == WindowKind::Main ? Recovery::ShowLoaderWithRetry : Recovery::GiveUp;
}

namespace {

bool shows_page_of_another_origin_in_pop_up(const Sites& sites, WindowKind window, const ShownPage& page)
{
    return window == WindowKind::PopUp && !is_site_or_local(sites, page);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0)
            text.append(index + 1 == names.size() ? program_texts.list_last_separator : program_texts.list_separator);
        text.append(names[index]);
    }
    return text;
}

} // namespace

Recovery recovery_after_crash(const Sites& sites, WindowKind window, const ShownPage& page, WebProcessEnds& ends,
                              WebProcessEnds::Clock::time_point now)
{
    if (shows_page_of_another_origin_in_pop_up(sites, window, page))
        return Recovery::GiveUp;
    return ends.record(window, now);
}

Recovery recovery_after_ending(const Sites& sites, WindowKind window, const ShownPage& page)
{
    return shows_page_of_another_origin_in_pop_up(sites, window, page) ? Recovery::GiveUp : Recovery::Reload;
}

platform::UnresponsiveQuestion unresponsive_question(const std::vector<std::string>& hosts,
                                                     std::string_view product_name)
{
    std::vector<std::string> names;
    for (const auto& host : hosts)
        if (std::ranges::find(names, host) == names.end())
            names.push_back(host);
    if (names.empty())
        names.emplace_back(g_dgettext(GETTEXT_PACKAGE, std::string(product_name).c_str()));
    return { .message = fill_in(names.size() == 1 ? program_texts.is_not_responding : program_texts.are_not_responding,
                                listed(names)),
             .wait_label = std::string(program_texts.wait),
             .end_label = std::string(program_texts.end),
             .ask_again_after = unresponsive_ask_again_after };
}

std::string loader_page_with_retry(std::string_view loader_page)
{
    return std::string(loader_page) + "#retry";
}

std::optional<std::string> reload_instead(std::string_view shown_address, std::string_view loader_page)
{
    // Every address of the program's own that names none of its files is served the loader page (the
    // folder's own among them), and the loader reads the fragment alone, whatever the query.
    auto shown = base::Url::parse(shown_address);
    if (!shown || !is_local_page(*shown) || shown->fragment() != "retry")
        return std::nullopt;
    return std::string(loader_page);
}

} // namespace kavetta::policy
