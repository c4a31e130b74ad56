#include "app/instance.h"

#include "policy/window_labels.h"

namespace kavetta::app {

void bring_main_forward(App& app, const std::vector<std::string>&, const std::string&)
{
    app.shell.run_on_main([&app] {
        platform::Window* main_window = app.shell.find_window(policy::main_window_label);
        if (!main_window)
            return;
        // Each request's failure is ignored and does not stop the next.
        (void)main_window->unminimize();
        (void)main_window->show();
        (void)main_window->focus();
    });
}

} // namespace kavetta::app
