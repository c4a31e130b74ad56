/*
 * Finds the running executable through the /proc/self/exe link and resolves the given path against
 * its folder, not the working directory.
 */
#include "base/program_folder.h"

#include <glib.h>

namespace kavetta::base {

std::string beside_program(const char* relative_path)
{
    g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
    g_autofree char* directory = g_path_get_dirname(program ? program : ".");
    g_autofree char* path = g_canonicalize_filename(relative_path, directory);
    return path;
}

} // namespace kavetta::base
