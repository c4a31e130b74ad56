#include "menu/find_status.h"

#include "base/translation.h"

#include <string>

namespace kavetta::menu {

platform::FindStatus find_status(platform::FindStep step, unsigned current, std::optional<unsigned> count)
{
    if (!count)
        return { 0, {} };
    if (*count == 0)
        /* Translators: the find bar's status when the page does not contain the text searched for. */
        return { 0, _("No matches") };
    unsigned shown = 1;
    // The web view's search wraps around at either end, and so does the count. A current match past the
    // count (the page lost some meanwhile) starts again from the first.
    switch (step) {
    case platform::FindStep::Start: shown = 1; break;
    case platform::FindStep::Next: shown = current >= *count ? 1 : current + 1; break;
    case platform::FindStep::Previous: shown = current <= 1 || current > *count ? *count : current - 1; break;
    }
    return { shown,
             /* Translators: the find bar's status: the match shown, counted from 1, of the matches found in
                the page; the form follows the number of matches. */
             base::format_text(g_dngettext(GETTEXT_PACKAGE, "%u of %u", "%u of %u", *count), shown, *count) };
}

} // namespace kavetta::menu
