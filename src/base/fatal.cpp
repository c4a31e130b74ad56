/*
 * Prints the message by explicit length, since a view need not end in NUL.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace kavetta::base {

void fail_fatally(std::string_view message)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace kavetta::base
