#include "platform/application_shell.h"

#include <dlfcn.h>
#include <glib.h>

namespace kavetta::platform {

Result<std::unique_ptr<ApplicationShell>> load_application_shell(const AppSettings& settings, const UserDirs& dirs,
                                                                 const BackendServices& services)
{
    // The backend lies at the same place relative to the program in the build tree and in an installation.
    g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
    g_autofree char* directory = g_path_get_dirname(program ? program : ".");
    g_autofree char* backend = g_canonicalize_filename(KAVETTA_BACKEND_FROM_PROGRAM, directory);
    // Never unloaded: the backend serves the process to its end.
    void* module = dlopen(backend, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return Error { std::string("cannot load the desktop backend: ") + dlerror() };
    auto create = reinterpret_cast<CreateApplicationShell>(dlsym(module, "kavetta_create_application_shell"));
    if (!create)
        return Error { std::string("the desktop backend ") + backend + " has no entry point" };
    std::string error;
    std::unique_ptr<ApplicationShell> shell(create(&settings, &dirs, &services, &error));
    if (!shell)
        return Error { error };
    return shell;
}

} // namespace kavetta::platform
