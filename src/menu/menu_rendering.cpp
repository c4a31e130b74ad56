#include "platform/menu.h"

namespace kavetta::menu {

std::vector<MenuEntry> shown_entries(const std::vector<MenuEntry>& entries,
                                     const std::function<bool(StandardRole)>& is_available)
{
    std::vector<MenuEntry> shown;
    bool separator_pending = false;
    for (const MenuEntry& entry : entries) {
        if (std::holds_alternative<Separator>(entry)) {
            // Kept back until an item follows it, so that it never leads, trails or doubles.
            separator_pending = !shown.empty();
            continue;
        }
        if (const auto* standard = std::get_if<StandardItem>(&entry); standard && !is_available(standard->role))
            continue;
        if (separator_pending)
            shown.emplace_back(Separator {});
        separator_pending = false;
        shown.push_back(entry);
    }
    return shown;
}

} // namespace kavetta::menu
