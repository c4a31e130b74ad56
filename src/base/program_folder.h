#pragma once

#include <string>

namespace kavetta::base {

// A path relative to the folder that holds the running program, made absolute and canonical. What the
// program loads (its backend, the web-process extension) lies at the same place relative to it in the
// build tree and in an installation.
std::string beside_program(const char* relative_path);

} // namespace kavetta::base
