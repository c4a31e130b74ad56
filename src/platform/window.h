#pragma once

#include "base/geometry.h"
#include "base/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace kavetta::platform {

struct WindowMoved {
    PhysicalPosition position;
};
struct WindowResized {
    PhysicalSize size;
};
struct WindowCloseRequested { };
using WindowEvent = std::variant<WindowMoved, WindowResized, WindowCloseRequested>;

// A step of the window's search of its page: a new search text (or the find bar opened), or a move to the
// next or previous match.
enum class FindStep { Start, Next, Previous };

// What the find bar shows: the match shown, counted from 1 (0 for none), and its text ("2 of 5").
struct FindStatus {
    unsigned current = 0;
    std::string text;
};

// A native window holding one web view. Owned by the shell; found by label. Every call happens on the
// main thread.
class Window {
public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    // Window requests.
    virtual Result<void> show() = 0;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> focus() = 0;
    virtual Result<void> set_title(std::string_view title) = 0;
    virtual Result<void> set_outer_position(PhysicalPosition position) = 0;
    virtual Result<void> set_content_size(PhysicalSize size) = 0;
    virtual Result<void> maximize() = 0;

    // Window queries.
    virtual Result<bool> is_focused() const = 0;
    virtual Result<bool> is_maximized() const = 0;
    virtual Result<bool> is_minimized() const = 0;
    // Whether the window fills the screen, the page's request or the user's (F11).
    virtual Result<bool> is_full_screen() const = 0;
    virtual Result<bool> is_decorated() const = 0;
    virtual Result<bool> is_resizable() const = 0;
    virtual Result<PhysicalPosition> outer_position() const = 0;
    // The content area's size, where the toolkit reports it directly.
    virtual Result<PhysicalSize> inner_size() const = 0;
    // Whether the window system tells a client where its window is. A Wayland compositor does not: there
    // the outer position reads as (0, 0) whatever the window's place, and moves are never reported.
    virtual bool reports_position() const = 0;

    // Move, resize and close-request events; one subscriber per window is enough for this program.
    virtual void subscribe(std::function<void(const WindowEvent&)> handler) = 0;

    // The window's web view. The address of the page it shows, empty before it shows any.
    virtual std::string address() const = 0;
    virtual Result<void> evaluate_script(std::string_view script) = 0;
    virtual Result<void> reload() = 0;
    // Loads the current page again without using what is cached of it.
    virtual Result<void> reload_bypassing_cache() = 0;
    virtual Result<void> load(std::string_view url) = 0;
    // One step back or forward through the web view's own history, the entries its pages pushed
    // included; nothing when there is no such entry.
    virtual Result<void> go_back() = 0;
    virtual Result<void> go_forward() = 0;
    virtual Result<void> print() = 0;
    virtual Result<void> set_zoom(double factor) = 0;
    // The page's zoom factor now, 1 for its actual size.
    virtual Result<double> zoom() const = 0;
    // Opens the window's find bar for the search text (Start), or moves to the next or previous match,
    // opening the bar first when it is closed.
    virtual Result<void> find(FindStep step) = 0;
    // Puts the text on the desktop's clipboard, where a paste in any program finds it.
    virtual Result<void> copy_to_clipboard(std::string_view text) = 0;
    // Opens the list of the menu's keyboard shortcuts over the window.
    virtual Result<void> show_keyboard_shortcuts() = 0;
};

} // namespace kavetta::platform
