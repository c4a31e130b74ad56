/*
 * Words the notices for full screen and decides when the leave bar shows. Only the page notice
 * depends on earlier calls, through a flag kept in the object; the window notice and the bar are
 * worked out from their arguments alone.
 */
#include "policy/full_screen.h"

#include "policy/texts.h"

namespace kavetta::policy {

std::optional<platform::PassingNotice> FullScreenNotices::on_enter(const Sites& sites, const ShownPage& page,
                                                                   std::string_view product_name)
{
    // Pages of other origins skip this block, so they neither read nor set the flag.
    if (is_site_or_local(sites, page)) {
        if (m_own_told)
            return std::nullopt;
        m_own_told = true;
    }
    std::string message;
    // The host comes first; the translated product name stands in only for a site or local page
    // that yields none.
    if (auto host = shown_host(page))
        message = fill_in(program_texts.shown_full_screen, *host);
    else if (is_site_or_local(sites, page))
        message = fill_in(program_texts.shown_full_screen,
                          g_dgettext(GETTEXT_PACKAGE, std::string(product_name).c_str()));
    else
        message = program_texts.page_shown_full_screen;
    return platform::PassingNotice { .message = std::move(message), .shown_for = full_screen_notice_time };
}

platform::PassingNotice window_full_screen_notice()
{
    return { .message = program_texts.window_full_screen, .shown_for = full_screen_notice_time };
}

bool shows_leave_bar(double pointer_y, bool bar_shown, double bar_height)
{
    // With a bar 40 high, a pointer at 20 keeps a shown bar but does not bring up a hidden one; at
    // 40 it goes.
    return pointer_y <= leave_bar_edge || (bar_shown && pointer_y < bar_height);
}

} // namespace kavetta::policy
