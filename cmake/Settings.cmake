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

set(KAVETTA_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${KAVETTA_GENERATED_DIR}/kavetta/build_settings.h @ONLY)
