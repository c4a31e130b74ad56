#pragma once

#include "base/geometry.h"
#include "base/result.h"
#include "platform/downloads.h"
#include "platform/window.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavetta::platform {

// The user's presses of a key or a mouse button in the application's windows, numbered from 1 in the
// order they came; 0 for none. What a page does with the user's activation carries the number of the
// press that gave it.
using UserAction = std::uint64_t;

// What the opening web view hands over for the new view (on WebKitGTK, the opener itself, to which the
// new view is related). Opaque to the logic; each backend defines it.
struct WebViewConfiguration;

// What the web view hands over when a page asks for a new window.
struct NewWindowRequest {
    std::string target; // serialized URL; "about:blank" for an empty window
    // The features string of a window.open call that gave one, which alone asks for a geometry; none for
    // a link, a form or a call without features.
    std::optional<std::string> features;
    // None for a window that no page asked for (a link the user opened apart), which loads its target
    // itself.
    std::shared_ptr<WebViewConfiguration> configuration;
    // The press behind the page's request; 0 when it came without the user's activation.
    UserAction user_action = 0;
    // The address of the page that asked, as its view shows it.
    std::string opener_address {};
};

struct NewWindowResponse {
    enum class Kind { Create, Refuse };
    Kind kind = Kind::Refuse;
    Window* window = nullptr; // set for Create
};

// A command a page asks for through its channel.
struct PageCommand {
    std::string name;
    // The command's one number argument; NaN when the page gave none or something else.
    double argument = 0;
    // The address of the page that asked, as the web view has it; empty when it has none.
    std::string page_address;
};

// What the web view does for a page's command, or for a frame's own print.
struct PageCommandAnswer {
    enum class Action { Print, SetZoom, Refuse };
    Action action = Action::Refuse;
    double zoom_factor = 0;   // for SetZoom: finite and positive
    std::string refusal_text; // for Refuse: what the page's call fails with
};

// What a window's context menu offers for a link, besides the web view's own items.
struct LinkMenu {
    // "Open Link in Browser", which hands the address to the desktop.
    bool open_in_browser = false;
    // The web view's own "Open Link in New Window", kept only where a new window would be opened.
    bool open_in_new_window = false;
    // The label of the item that puts the link's address on the clipboard, in place of the web view's.
    std::string copy_address_label;
    // The label of "Open Link in Browser".
    std::string open_in_browser_label;
};

// The parts of a window that F6 moves the keyboard focus between, as GNOME programs move it between panes.
enum class FocusRegion {
    Page,      // the web view
    Notice,    // the word above the page
    FindBar,   // the find bar below it
    Downloads, // the download rows at the bottom
};
enum class FocusDirection { Forward, Backward };

// The bottom corner of the page that the hint naming the link under the pointer stands in: the start of
// the reading direction (the left in English), or the end.
enum class LinkHintSide { Start, End };
// Where that hint stands, and how wide it may be at most: a long address gives up its middle.
struct LinkHintPlace {
    LinkHintSide side = LinkHintSide::Start;
    double width = 0;

    friend bool operator==(const LinkHintPlace&, const LinkHintPlace&) = default;
};

// What the web engine is set up with once, by the first window: the same for every window.
struct EngineSettings {
    // The origins ("https://host") whose pages may show desktop notifications without asking; every
    // other page's request is refused.
    std::vector<std::string> notification_origins;
    // The spelling dictionaries to check text fields with ("en_US", "ar"); those not installed are
    // passed over.
    std::vector<std::string> spelling_languages;
};

// The names of the find bar's buttons, which show only their icons: for their tooltips and for assistive
// technology, which would otherwise read out the icons' names ("Up", "Down").
struct FindBarNames {
    std::string previous_match;
    std::string next_match;
    std::string close;
};

class WindowEvents;

struct WindowOptions {
    std::string label;
    std::string title;
    std::string start_url;
    std::optional<base::LogicalSize> inner_size;
    // For a pop-up: the viewport its page asked for, and its window's size, menu bar included, on a side
    // the page did not ask for.
    base::RequestedSize requested_inner_size;
    base::LogicalSize default_pop_up_size;
    std::optional<base::LogicalSize> min_inner_size;
    std::optional<base::LogicalPosition> position;
    base::Rgba background;
    // Runs at the start of every document of the top-level frame, before the page's own scripts.
    std::string top_frame_script;
    // The top-frame script of the pop-up windows that this window's pages open, which an opener may
    // write a document into before the pop-up's own window exists.
    std::string pop_up_script;
    // The window's session, which the window tells its events and which gives it its commands; the
    // window holds it for its life.
    std::shared_ptr<WindowEvents> events;
    DownloadHandlers downloads;
    // The label of the button that leaves the user's full screen.
    std::string leave_full_screen_label;
    // Whether a page's window.close() closes the window: its own page's, or the page that opened it.
    bool page_may_close = false;
    FindBarNames find_bar_names;
    EngineSettings engine;
    // Set for pop-up windows a page opened: the new web view is created from it, and the opener's view
    // loads it. A window without one loads its start address itself.
    std::shared_ptr<WebViewConfiguration> configuration;
};

// The desktop application shell: windows found by label, monitors, and the main thread.
class Shell {
public:
    virtual ~Shell() = default;

    virtual base::Result<Window*> create_window(WindowOptions options) = 0;
    // The application's windows that hold a web view.
    virtual std::vector<Window*> windows() = 0;
    virtual Window* find_window(std::string_view label) = 0;
    virtual base::Result<std::vector<base::Monitor>> monitors() = 0;
    // Carries a task to the main thread; callable from any thread.
    virtual void run_on_main(std::function<void()> task) = 0;
    // Runs a task on the main thread once the delay has passed; called on the main thread.
    virtual void run_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;

    // Called for every newly created window, before it is shown.
    virtual void on_window_created(std::function<void(Window&)> handler) = 0;
    // The application's last event before the process ends.
    virtual void on_exit(std::function<void()> handler) = 0;
};

} // namespace kavetta::platform
