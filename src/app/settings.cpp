#include "app/settings.h"

#include "base/translation.h"
#include "kavetta/build_settings.h"
#include "kavetta/window_icon.h"

#include <string_view>

namespace kavetta::app {

static_assert(sizeof(window_icon_32_rgba) == 32 * 32 * 4);
static_assert(std::string_view(KAVETTA_TEXT_DOMAIN) == GETTEXT_PACKAGE);

const char* const translations_from_program = KAVETTA_LOCALE_FROM_PROGRAM;

const platform::AppSettings app_settings {
    .product_name = KAVETTA_PRODUCT_NAME,
    .executable_name = KAVETTA_EXECUTABLE_NAME,
    .version = { KAVETTA_VERSION_MAJOR, KAVETTA_VERSION_MINOR, KAVETTA_VERSION_PATCH, {}, {} },
    .app_id = KAVETTA_APP_ID,
    .package_description = KAVETTA_PACKAGE_DESCRIPTION,
    .primary_site = KAVETTA_PRIMARY_SITE,
    .alternate_site = KAVETTA_ALTERNATE_SITE,
    .local_content_policy = "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:",
    .merge_script_hashes = true,
    .merge_style_hashes = true,
    .window_icon_size = 32,
    .window_icon_rgba = window_icon_32_rgba,
};

} // namespace kavetta::app
