#pragma once

#include "base/url.h"

namespace kavetta {

// The two site addresses of the build, parsed once by the assembly and handed to the logic.
struct Sites {
    Url primary;
    Url alternate;
    // Their origins, which every navigation compares with: taken once here rather than for each
    // comparison, since an origin is built anew from its address each time it is asked for.
    Origin primary_origin = primary.origin();
    Origin alternate_origin = alternate.origin();
};

} // namespace kavetta
