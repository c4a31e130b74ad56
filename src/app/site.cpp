#include "app/site.h"

#include "app/settings.h"
#include "base/fatal.h"

#include <string>

namespace kavetta {

namespace {

Url parse_site_address(std::string_view text)
{
    auto url = Url::parse(text);
    if (!url)
        fail_fatally("the site address is valid: " + url.error().description);
    return std::move(url).value();
}

} // namespace

const Url& primary_site()
{
    static const Url site = parse_site_address(app_settings.primary_site);
    return site;
}

const Url& alternate_site()
{
    static const Url site = parse_site_address(app_settings.alternate_site);
    return site;
}

const Sites& site_addresses()
{
    static const Sites sites { primary_site(), alternate_site() };
    return sites;
}

const Url& choose_site(const App& app)
{
    return choose_site(app, app.sites.primary, app.sites.alternate);
}

} // namespace kavetta
