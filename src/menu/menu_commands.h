#pragma once

#include "platform/window.h"
#include "policy/zoom.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kavetta::menu {

// What a menu command asks of the window it acts on.
namespace window_action {
// One step through the view's own history.
struct GoBack {
    bool operator==(const GoBack&) const = default;
};
struct GoForward {
    bool operator==(const GoForward&) const = default;
};
struct Load {
    std::string address;
    bool operator==(const Load&) const = default;
};
struct Reload {
    bool operator==(const Reload&) const = default;
};
struct ReloadBypassingCache {
    bool operator==(const ReloadBypassingCache&) const = default;
};
struct Print {
    bool operator==(const Print&) const = default;
};
struct Find {
    platform::FindStep step;
    bool operator==(const Find&) const = default;
};
// To the next level in the direction from the window's own, which only the window can tell.
struct StepZoom {
    policy::ZoomDirection direction;
    bool operator==(const StepZoom&) const = default;
};
struct SetZoom {
    double level;
    bool operator==(const SetZoom&) const = default;
};
struct CopyToClipboard {
    std::string text;
    bool operator==(const CopyToClipboard&) const = default;
};
struct ShowKeyboardShortcuts {
    bool operator==(const ShowKeyboardShortcuts&) const = default;
};
} // namespace window_action

using WindowAction = std::variant<window_action::GoBack, window_action::GoForward, window_action::Load,
                                  window_action::Reload, window_action::ReloadBypassingCache, window_action::Print,
                                  window_action::Find, window_action::StepZoom, window_action::SetZoom,
                                  window_action::CopyToClipboard, window_action::ShowKeyboardShortcuts>;

// What the menu's command with this identifier asks of a window showing the address: "print", "reload",
// "back", "forward", and the reload past the cache, find, zoom, copy and keyboard shortcuts commands. Nothing for any
// other identifier. Reload on the loader's retry block is an attempt at the site.
std::optional<WindowAction> window_action_for(std::string_view id, std::string_view shown_address);

} // namespace kavetta::menu
