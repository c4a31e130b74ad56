#include "platform/application_shell.h"

#include "base/program_folder.h"

#include <dlfcn.h>
#include <glib.h>

// Declared with the application shell's interface in platform/application_shell.h, which has no sources
// of its own.
namespace kavetta::platform {

base::Result<std::unique_ptr<ApplicationShell>>
load_application_shell(const AppSettings& settings, const UserDirs& dirs, const BackendServices& services)
{
    std::string backend = base::beside_program(KAVETTA_BACKEND_FROM_PROGRAM);
    // Never unloaded: the backend serves the process to its end.
    void* module = dlopen(backend.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return base::Error { std::string("cannot load the desktop backend: ") + dlerror() };
    auto create = reinterpret_cast<CreateApplicationShell>(dlsym(module, "kavetta_create_application_shell"));
    if (!create)
        return base::Error { std::string("the desktop backend ") + backend + " has no entry point" };
    std::string error;
    std::unique_ptr<ApplicationShell> shell(create(&settings, &dirs, &services, &error));
    if (!shell)
        return base::Error { error };
    return shell;
}

} // namespace kavetta::platform
