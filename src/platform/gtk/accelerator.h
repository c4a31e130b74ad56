#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavetta::platform::gtk {

// Turns a shortcut in the shell's accelerator syntax ("CmdOrCtrl+P", "CmdOrCtrl+Shift+Z", "F11") into
// the form gtk_accelerator_parse reads ("<Control>p", "<Shift><Control>z", "F11"). "CmdOrCtrl" is the
// Control key here; "numadd", "numsub" and "num0" to "num9" are the keypad's keys. Modifier names are matched without
// regard to case. An empty text, an unknown modifier or key, a missing key or stray "+" signs give no accelerator: the
// item is then shown without a shortcut.
std::optional<std::string> to_gtk_accelerator(std::string_view accelerator);

} // namespace kavetta::platform::gtk
