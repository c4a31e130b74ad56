#include "persistence/window_state.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <set>
#include <vector>

namespace kavetta::persistence {

using base::Monitor;
using base::PhysicalPosition;
using base::PhysicalSize;
using platform::Window;

namespace {

// The members of a record in the order in which they are written, and in which the array form lists them.
constexpr std::array<const char*, 10> record_members = { "width",  "height",    "x",       "y",         "prev_x",
                                                         "prev_y", "maximized", "visible", "decorated", "fullscreen" };

std::optional<std::uint32_t> unsigned_32(const nlohmann::json& value)
{
    // A fraction such as 1280.0 or an exponent form is a float to the parser and is refused here.
    if (!value.is_number_integer())
        return std::nullopt;
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::uint32_t>(number);
    }
    auto number = value.get<std::int64_t>();
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<std::int32_t> signed_32(const nlohmann::json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return std::nullopt;
        return static_cast<std::int32_t>(number);
    }
    auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

std::optional<bool> flag(const nlohmann::json& value)
{
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

// The ten values of a record in member order, from either the object or the array form.
std::optional<std::array<const nlohmann::json*, 10>> record_values(const nlohmann::json& value)
{
    std::array<const nlohmann::json*, 10> values {};
    if (value.is_array()) {
        if (value.size() != values.size())
            return std::nullopt;
        for (std::size_t index = 0; index < values.size(); ++index)
            values[index] = &value[index];
        return values;
    }
    if (!value.is_object())
        return std::nullopt;
    for (std::size_t index = 0; index < values.size(); ++index) {
        auto member = value.find(record_members[index]);
        if (member == value.end())
            return std::nullopt;
        values[index] = &*member;
    }
    return values;
}

std::optional<SavedWindowRecord> parse_record(const nlohmann::json& value)
{
    auto values = record_values(value);
    if (!values)
        return std::nullopt;
    auto& v = *values;
    auto width = unsigned_32(*v[0]);
    auto height = unsigned_32(*v[1]);
    auto x = signed_32(*v[2]);
    auto y = signed_32(*v[3]);
    auto prev_x = signed_32(*v[4]);
    auto prev_y = signed_32(*v[5]);
    auto maximized = flag(*v[6]);
    auto visible = flag(*v[7]);
    auto decorated = flag(*v[8]);
    auto fullscreen = flag(*v[9]);
    if (!width || !height || !x || !y || !prev_x || !prev_y || !maximized || !visible || !decorated || !fullscreen)
        return std::nullopt;
    return SavedWindowRecord {
        *width, *height, *x, *y, *prev_x, *prev_y, *maximized, *visible, *decorated, *fullscreen
    };
}

// Adds b to a as a 32-bit two's-complement machine would, wrapping on overflow. The unsigned addition is
// defined to wrap, and since C++20 the conversion back to a signed type is defined to wrap as well.
std::int32_t wrapping_add(std::int32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

bool lies_on(const Monitor& monitor, std::int32_t x, std::int32_t y)
{
    return monitor.position.x <= x && x < wrapping_add(monitor.position.x, monitor.size.width)
        && monitor.position.y <= y && y < wrapping_add(monitor.position.y, monitor.size.height);
}

// Whether any corner of the rectangle at `corner` with the given size lies on one of the monitors. The
// corners are computed in 32-bit arithmetic, so a size that reaches past the largest coordinate wraps
// around, as the stored record's own types do.
bool any_corner_on_a_monitor(const std::vector<Monitor>& monitors, PhysicalPosition corner, PhysicalSize size)
{
    const std::int32_t right = wrapping_add(corner.x, size.width);
    const std::int32_t bottom = wrapping_add(corner.y, size.height);
    const std::array<PhysicalPosition, 4> corners = { PhysicalPosition { corner.x, corner.y },
                                                      PhysicalPosition { right, corner.y },
                                                      PhysicalPosition { corner.x, bottom },
                                                      PhysicalPosition { right, bottom } };
    for (const Monitor& monitor : monitors) {
        for (const PhysicalPosition& point : corners) {
            if (lies_on(monitor, point.x, point.y))
                return true;
        }
    }
    return false;
}

// The content area's size in physical pixels. The toolkit reports it directly; subtracting only the
// title bar from the frame's size would keep the frame's side and bottom borders in the width and
// height, and the window would grow by them at every start.
base::Result<PhysicalSize> measure_content_size(const Window& window)
{
    return window.inner_size();
}

// Where the window system keeps a window's place to itself, a first start records the content area
// centred on the first monitor: a later start on a session that does apply positions (X11) then opens the
// window in the middle of the primary screen, where a window manager would put a new window, rather than
// in its top-left corner. Without a monitor list the default record's (0, 0) stays.
PhysicalPosition first_position_for_unobserved(const base::Result<std::vector<Monitor>>& monitors, PhysicalSize size)
{
    if (!monitors || monitors->empty())
        return {};
    const Monitor& first = monitors->front();
    auto centred = [](std::int32_t origin, std::uint32_t extent, std::uint32_t length) {
        return wrapping_add(origin, extent > length ? (extent - length) / 2 : 0);
    };
    return { centred(first.position.x, first.size.width, size.width),
             centred(first.position.y, first.size.height, size.height) };
}

} // namespace

std::optional<WindowStateMap> parse_window_states(std::string_view text)
{
    // The parser keeps the last of two equal member names without a word; the callback sees every
    // member name with the object it belongs to, so a name given twice is caught here.
    std::vector<std::set<std::string>> open_objects;
    bool duplicate_member = false;
    auto watch_members = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            open_objects.emplace_back();
        } else if (event == Event::object_end) {
            if (!open_objects.empty())
                open_objects.pop_back();
        } else if (event == Event::key && !open_objects.empty()) {
            if (!open_objects.back().insert(parsed.get<std::string>()).second)
                duplicate_member = true;
        }
        return true;
    };

    // The parser skips a leading byte-order mark and stops quietly at a zero byte; neither belongs in
    // JSON text (a zero byte is not white space, and inside a string it would have to be escaped).
    if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto document = nlohmann::json::parse(text.begin(), text.end(), watch_members, /*allow_exceptions=*/false);
    if (document.is_discarded() || duplicate_member || !document.is_object())
        return std::nullopt;

    WindowStateMap states;
    for (const auto& [label, value] : document.items()) {
        auto record = parse_record(value);
        if (!record)
            return std::nullopt;
        states.emplace(label, *record);
    }
    return states;
}

std::string serialize_window_states(const WindowStateMap& states)
{
    auto document = nlohmann::ordered_json::object();
    for (const auto& [label, record] : states) {
        nlohmann::ordered_json& member = document[label];
        member["width"] = record.width;
        member["height"] = record.height;
        member["x"] = record.x;
        member["y"] = record.y;
        member["prev_x"] = record.prev_x;
        member["prev_y"] = record.prev_y;
        member["maximized"] = record.maximized;
        member["visible"] = record.visible;
        member["decorated"] = record.decorated;
        member["fullscreen"] = record.fullscreen;
    }
    // Labels normally come from the file or from window labels and are valid UTF-8; should one not be,
    // its bad bytes are replaced rather than the whole save failing.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

base::Result<void> refresh_window_state(const Window& window, SavedWindowRecord& record)
{
    auto maximized = window.is_maximized();
    if (!maximized)
        return maximized.error();
    auto minimized = window.is_minimized();
    if (!minimized)
        return minimized.error();
    auto full_screen = window.is_full_screen();
    if (!full_screen)
        return full_screen.error();
    // A full-screen window's size and place are the screen's, not the user's; as for a maximised window,
    // those from before are kept. The window system may also keep to itself that the window was
    // maximised before it went full screen: it is then maximised as the record last saw it.
    record.maximized = *maximized || (*full_screen && record.maximized);
    if (*maximized || *minimized || *full_screen)
        return {};

    auto size = measure_content_size(window);
    if (!size)
        return size.error();
    if (size->width > 0 && size->height > 0) {
        record.width = size->width;
        record.height = size->height;
    }
    // A position the window system does not report is not known; the one on record stays.
    if (!window.reports_position())
        return {};
    auto position = window.outer_position();
    if (!position)
        return position.error();
    record.x = position->x;
    record.y = position->y;
    return {};
}

base::Result<SavedWindowRecord> record_from_window(const Window& window,
                                                   const base::Result<std::vector<Monitor>>& monitors)
{
    auto size = measure_content_size(window);
    if (!size)
        return size.error();
    PhysicalPosition position;
    if (window.reports_position()) {
        auto observed = window.outer_position();
        if (!observed)
            return observed.error();
        position = *observed;
    } else {
        position = first_position_for_unobserved(monitors, *size);
    }
    auto maximized = window.is_maximized();
    if (!maximized)
        return maximized.error();
    SavedWindowRecord record;
    record.width = size->width;
    record.height = size->height;
    record.x = position.x;
    record.y = position.y;
    if (!window.reports_position()) {
        // A window saved maximised comes back at the previous position: it is the same chosen place.
        record.prev_x = position.x;
        record.prev_y = position.y;
    }
    record.maximized = *maximized;
    return record;
}

bool RestoreRequest::explains(PhysicalPosition moved_to, bool now_maximized) const
{
    return (maximized && now_maximized) || (position && *position == moved_to);
}

RestorePlan restore_plan(const SavedWindowRecord& record, const std::vector<Monitor>& monitors)
{
    // A maximised window is placed where it stood before it was maximised, so that leaving the
    // maximised state later puts it back there.
    const PhysicalPosition candidate = record.maximized ? PhysicalPosition { record.prev_x, record.prev_y }
                                                        : PhysicalPosition { record.x, record.y };
    const PhysicalSize size { record.width, record.height };
    RestorePlan plan { .position = std::nullopt, .size = size, .maximize = record.maximized };
    // A position on a screen that is no longer there is left to the system; the size still applies.
    if (any_corner_on_a_monitor(monitors, candidate, size))
        plan.position = candidate;
    return plan;
}

} // namespace kavetta::persistence
