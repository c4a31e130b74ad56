/*
 * Turns mouse buttons 8 and 9, and the wheel with Control held, into menu commands. Two handlers
 * on the view share one heap copy of the bindings. Each stops the event by returning TRUE only
 * when a binding matches it; otherwise the event goes on to the view.
 */
#include "platform/gtk/pointer_bindings.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace kavetta::platform::gtk {

void connect_pointer_bindings(const platform::Menu& menu, GtkWidget* view,
                              std::function<void(std::string_view id)> on_command)
{
    struct Bindings {
        std::vector<platform::PointerBinding> rows;
        std::function<void(std::string_view id)> on_command;

        // Raises every row bound to the input, in the menu's order, so an input bound twice runs
        // two commands.
        void raise(platform::PointerInput input) const
        {
            for (const auto& row : rows) {
                if (row.input == input)
                    on_command(platform::command_id(row.command));
            }
        }
        bool has(platform::PointerInput input) const
        {
            return std::any_of(rows.begin(), rows.end(), [input](const auto& row) { return row.input == input; });
        }
    };
    // Owned by the button handler's connection, whose closure notify deletes it; the scroll
    // handler only borrows it, so the two connections have to end together.
    auto* bindings = new Bindings { menu.pointer, std::move(on_command) };
    auto release = [](gpointer data, GClosure*) { delete static_cast<Bindings*>(data); };
    // The view takes every button and wheel event itself, so the bindings are looked at before it.
    g_signal_connect_data(view, "button-press-event",
                          G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, Bindings* bindings) -> gboolean {
                              // GDK reports a double click as an extra GDK_2BUTTON_PRESS event,
                              // which leaves this empty, so two quick clicks raise the command
                              // twice and not three times.
                              std::optional<platform::PointerInput> input;
                              if (event->type == GDK_BUTTON_PRESS && event->button == 8)
                                  input = platform::PointerInput::BackButton;
                              else if (event->type == GDK_BUTTON_PRESS && event->button == 9)
                                  input = platform::PointerInput::ForwardButton;
                              if (!input || !bindings->has(*input))
                                  return FALSE;
                              bindings->raise(*input);
                              return TRUE;
                          }),
                          bindings, release, GConnectFlags {});
    g_signal_connect(view, "scroll-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, Bindings* bindings) -> gboolean {
                         if (!(event->state & GDK_CONTROL_MASK))
                             return FALSE;
                         // A touchpad scrolls smoothly, in small deltas of either sign.
                         double dx = 0;
                         // Stays zero unless the event carries deltas. The first condition below
                         // fills it even when it fails, and the second then reads it: -0.5 is up,
                         // 0.5 is down, and a purely sideways move matches neither and goes to the
                         // page. The size of the delta does not count: one event raises the
                         // command once.
                         double dy = 0;
                         std::optional<platform::PointerInput> input;
                         if (event->direction == GDK_SCROLL_UP
                             || (gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy) && dy < 0))
                             input = platform::PointerInput::ControlScrollUp;
                         else if (event->direction == GDK_SCROLL_DOWN || dy > 0)
                             input = platform::PointerInput::ControlScrollDown;
                         if (!input || !bindings->has(*input))
                             return FALSE;
                         bindings->raise(*input);
                         return TRUE;
                     }),
                     bindings);
}

} // namespace kavetta::platform::gtk
