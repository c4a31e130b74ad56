/*
 * Turns the configured site addresses into function-local statics, which C++ initialises once even
 * when several threads make the first call, and hands out references to them.
 */
#include "app/site.h"

#include "app/settings.h"
#include "base/fatal.h"

#include <string>

namespace kavetta::app {

namespace {

base::Url parse_site_address(std::string_view text)
{
    auto url = base::Url::parse(text);
    if (!url)
        base::fail_fatally("the site address is valid: " + url.error().description);
    return std::move(url).value();
}

} // namespace

const base::Url& primary_site()
{
    static const base::Url site = parse_site_address(app_settings.primary_site);
    return site;
}

const base::Url& alternate_site()
{
    static const base::Url site = parse_site_address(app_settings.alternate_site);
    return site;
}

const policy::Sites& site_addresses()
{
    static const policy::Sites sites { primary_site(), alternate_site() };
    return sites;
}

const base::Url& choose_site(const App& app)
{
    // Takes the addresses from the App it is given, not from the statics above, so an App holding
    // other sites chooses between those.
    return choose_site(app, app.sites.primary, app.sites.alternate);
}

} // namespace kavetta::app
