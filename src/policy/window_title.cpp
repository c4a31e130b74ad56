#include "policy/window_title.h"

namespace kavetta::policy {

std::optional<std::string> window_title(const platform::PageTitle& page, std::string_view untitled)
{
    using Moment = platform::PageTitle::Moment;
    // A load's end changes the title only for a page that never told one: any other was shown as it came.
    const bool keep = page.moment == Moment::Changed ? page.title.empty() && page.page_pending
                                                     : page.page_pending || !page.title.empty();
    if (keep)
        return std::nullopt;
    return page.title.empty() ? std::string(untitled) : page.title;
}

} // namespace kavetta::policy
