// The entry point of the GTK backend module, which the program loads once it knows it is the running copy.

#include "platform/gtk/gtk_shell.h"

extern "C" __attribute__((visibility("default"))) kavetta::platform::ApplicationShell*
kavetta_create_application_shell(const kavetta::platform::AppSettings* settings,
                                 const kavetta::platform::UserDirs* dirs,
                                 const kavetta::platform::BackendServices* services, std::string* error)
{
    auto shell = kavetta::platform::gtk::Shell::create(*settings, *dirs, *services);
    if (!shell) {
        *error = shell.error().description;
        return nullptr;
    }
    return std::move(shell).value().release();
}

// The declaration the loader uses must agree with this definition.
static_assert(std::is_same_v<kavetta::platform::CreateApplicationShell, decltype(&kavetta_create_application_shell)>);
