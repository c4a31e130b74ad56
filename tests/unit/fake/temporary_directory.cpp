/*
 * Creates a uniquely named directory on construction and deletes it on destruction.
 */
#include "fake/temporary_directory.h"

#include <filesystem>
#include <glib.h>
#include <stdexcept>

namespace kavetta::fake {

TemporaryDirectory::TemporaryDirectory()
{
    g_autoptr(GError) error = nullptr;
    g_autofree char* path = g_dir_make_tmp("kavetta-test-XXXXXX", &error);
    // error is set only on failure.
    if (!path)
        throw std::runtime_error(std::string("cannot make a temporary directory: ") + error->message);
    m_path = path;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace kavetta::fake
