#pragma once

#include "base/url.h"

namespace kavetta {

// The two site addresses of the build, parsed once by the assembly and handed to the logic.
struct Sites {
    Url primary;
    Url alternate;
};

} // namespace kavetta
