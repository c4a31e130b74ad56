# The settings an organisation changes, fixed when the program is built. Each is checked here so that a
# bad value stops the configure with a clear message rather than producing a program that cannot start.

set(KAVETTA_PRIMARY_SITE "https://staff.kavetta.com/" CACHE STRING "Primary site address (https://HOST/)")
set(KAVETTA_ALTERNATE_SITE "https://staff.kavetta.net/" CACHE STRING "Alternate site address (https://HOST/)")
set(KAVETTA_APP_ID "com.kavetta.desktop" CACHE STRING "Application identifier (reverse-domain, lower case)")

include(${CMAKE_CURRENT_LIST_DIR}/SiteAddress.cmake)
function(kavetta_check_site name value)
  kavetta_site_address_problem("${value}" problem)
  if(problem)
    message(FATAL_ERROR "${name} must be an address of the form https://HOST/, written as the web view "
                        "writes it; got \"${value}\": ${problem}")
  endif()
endfunction()
kavetta_check_site(KAVETTA_PRIMARY_SITE "${KAVETTA_PRIMARY_SITE}")
kavetta_check_site(KAVETTA_ALTERNATE_SITE "${KAVETTA_ALTERNATE_SITE}")

if(NOT KAVETTA_APP_ID MATCHES "^[a-z][a-z0-9-]*(\\.[a-z][a-z0-9-]*)+$")
  message(FATAL_ERROR "KAVETTA_APP_ID must be a reverse-domain identifier of lower-case labels joined by "
                      "dots, such as com.example.staff; got \"${KAVETTA_APP_ID}\"")
endif()

set(KAVETTA_PRODUCT_NAME "Kavetta")
set(KAVETTA_EXECUTABLE_NAME "Kavetta")
set(KAVETTA_PACKAGE_NAME "kavetta-desktop")
# The package description, as the package, the desktop entry, the AppStream metadata and the About dialog
# show it. This is the Linux build: the words "for Windows and Mac" of the other platforms' description
# would be plainly wrong here, so they are left out and the rest is kept as it is.
set(KAVETTA_PACKAGE_DESCRIPTION "Kavetta: the staff website in a window of its own")

# The gettext domain of the program's own words: its catalogues are installed as
# share/locale/<language>/LC_MESSAGES/kavetta-desktop.mo, and the build tree holds them at the same place.
set(KAVETTA_TEXT_DOMAIN "${KAVETTA_PACKAGE_NAME}")

set(KAVETTA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
file(RELATIVE_PATH KAVETTA_LOCALE_FROM_PROGRAM /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LOCALEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${KAVETTA_GENERATED_DIR}/kavetta/build_settings.h @ONLY)
# The text domain alone is seen by every layer, since each translates its own words; the other settings
# are the application's.
set(KAVETTA_TEXT_DOMAIN_DIR "${CMAKE_BINARY_DIR}/generated-text-domain")
configure_file(${CMAKE_CURRENT_LIST_DIR}/text_domain.h.in ${KAVETTA_TEXT_DOMAIN_DIR}/kavetta/text_domain.h @ONLY)
