#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavetta::policy {

// Every window is known by its label: the one main window by "main", each pop-up page window by "page-"
// followed by the number it was given. Permissions, window-state tracking and the second launch's
// hand-over all find windows by these labels.
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view page_window_label_prefix = "page-";

// The label of the pop-up page window with the given number.
inline std::string page_window_label(std::uint64_t number)
{
    return std::string(page_window_label_prefix) + std::to_string(number);
}

// Whether a label is the main window's, compared byte for byte.
constexpr bool is_main_window_label(std::string_view label)
{
    return label == main_window_label;
}

} // namespace kavetta::policy
