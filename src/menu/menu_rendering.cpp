#include "platform/menu.h"

#include "policy/zoom.h"

// The menu model's own functions, declared with it in platform/menu.h: the interfaces have no sources
// of their own, and the logic that defines them is linked into the program, which hands them to the backend.
namespace kavetta::platform {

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

bool can_act(Command command, const WindowCommandState& state)
{
    switch (command) {
    case Command::Back: return state.can_go_back;
    case Command::Forward: return state.can_go_forward;
    case Command::ZoomIn: return policy::can_step_zoom(state.zoom, policy::ZoomDirection::In);
    case Command::ZoomOut: return policy::can_step_zoom(state.zoom, policy::ZoomDirection::Out);
    case Command::ZoomReset: return !policy::is_actual_size(state.zoom);
    case Command::Print:
    case Command::Reload:
    case Command::ReloadBypassingCache:
    case Command::Find:
    case Command::FindNext:
    case Command::FindPrevious:
    case Command::CopyPageAddress:
    case Command::KeyboardShortcuts:
    case Command::ForgetPasswords: return true;
    }
    return true;
}

} // namespace kavetta::platform
