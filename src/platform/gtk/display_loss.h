#pragma once

namespace kavetta::platform::gtk {

// Watches for the display going away (the session ended, the X server or the compositor stopped):
// `tell_exit` is called then, and the process ends, since neither Xlib nor the toolkit can go on.
// Without a handler of the program's own, losing the display ends the process inside the toolkit, and
// nothing of the session's window state is kept.
void watch_display_loss(void (*tell_exit)());

} // namespace kavetta::platform::gtk
