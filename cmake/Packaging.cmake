# Installation and the Debian package. Included from the top-level CMakeLists.txt after include(CTest), so
# that the packaging checks in packaging/linux/ are registered with the project's tests.

# The day version 1.1.0 was released, for the AppStream release entry; change it together with the version.
set(KAVETTA_RELEASE_DATE "2026-12-18")
set(KAVETTA_PACKAGE_MAINTAINER "Kavetta <packages@kavetta.invalid>" CACHE STRING
    "Maintainer field of the Debian package: a name and an address in angle brackets")

# The desktop entry and the AppStream metadata are named after the application identifier, which is also
# the icon's name and the windows' WM_CLASS, so the desktop can match a running window to its entry. They
# are configured in English first; po/ adds the translated keys to make the files installed.
set(KAVETTA_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/packaging/linux/${KAVETTA_APP_ID}.desktop)
set(KAVETTA_METAINFO ${CMAKE_BINARY_DIR}/packaging/linux/${KAVETTA_APP_ID}.metainfo.xml)
set(KAVETTA_UNTRANSLATED_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/packaging/linux/untranslated/${KAVETTA_APP_ID}.desktop)
set(KAVETTA_UNTRANSLATED_METAINFO ${CMAKE_BINARY_DIR}/packaging/linux/untranslated/${KAVETTA_APP_ID}.metainfo.xml)
# A software centre's screenshot shows the organisation's own site in the window, so only the organisation
# can take it and say where it is served; without one the metadata has none.
set(KAVETTA_SCREENSHOT_URL "" CACHE STRING "Address (https://...) of a screenshot for the AppStream metadata")
set(KAVETTA_METAINFO_SCREENSHOTS "")
if(KAVETTA_SCREENSHOT_URL)
  if(NOT KAVETTA_SCREENSHOT_URL MATCHES "^https://[^/ \t<>\"]+/[^ \t<>\"]*$")
    message(FATAL_ERROR "KAVETTA_SCREENSHOT_URL must be an https:// address of an image, without spaces, "
                        "angle brackets or quotes; got \"${KAVETTA_SCREENSHOT_URL}\"")
  endif()
  string(REPLACE "&" "&amp;" screenshot_url "${KAVETTA_SCREENSHOT_URL}")
  string(CONCAT KAVETTA_METAINFO_SCREENSHOTS
         "  <screenshots>\n"
         "    <screenshot type=\"default\">\n"
         "      <caption>The staff website in its window</caption>\n"
         "      <image>${screenshot_url}</image>\n"
         "    </screenshot>\n"
         "  </screenshots>\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/desktop-entry.desktop.in ${KAVETTA_UNTRANSLATED_DESKTOP_ENTRY} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/metainfo.xml.in ${KAVETTA_UNTRANSLATED_METAINFO} @ONLY)

install(FILES ${KAVETTA_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KAVETTA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icon in the hicolor theme under the application identifier, as the drawing for any size and rendered
# at the sizes that desktops ask for most (menus, panels, launchers, software centres).
install(FILES ${PROJECT_SOURCE_DIR}/icons/mark.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KAVETTA_APP_ID}.svg)
foreach(icon IN ITEMS "16x16.png;16x16" "24x24.png;24x24" "32x32.png;32x32" "48x48.png;48x48" "64x64.png;64x64"
                      "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${KAVETTA_APP_ID}.png)
endforeach()

# What Debian asks of every package: a copyright file, a compressed changelog and a manual page.
set(KAVETTA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${KAVETTA_PACKAGE_NAME})
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${CMAKE_BINARY_DIR}/packaging/linux/changelog @ONLY)
# The single-instance socket's name, and the stem of the user's own folder for it in /tmp, as the
# program makes them from the identifier.
string(REGEX REPLACE "[.-]" "_" KAVETTA_SOCKET_STEM "${KAVETTA_APP_ID}")
set(KAVETTA_SOCKET_NAME "${KAVETTA_SOCKET_STEM}_si.sock")
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/Kavetta.1.in ${CMAKE_BINARY_DIR}/packaging/linux/${KAVETTA_EXECUTABLE_NAME}.1 @ONLY)
foreach(page IN ITEMS changelog ${KAVETTA_EXECUTABLE_NAME}.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/linux/${page}.gz
                     COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/linux/${page}
                     DEPENDS ${CMAKE_BINARY_DIR}/packaging/linux/${page})
  list(APPEND kavetta_compressed_docs ${CMAKE_BINARY_DIR}/packaging/linux/${page}.gz)
endforeach()
add_custom_target(kavetta_package_docs ALL DEPENDS ${kavetta_compressed_docs})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/copyright ${CMAKE_BINARY_DIR}/packaging/linux/changelog.gz
        DESTINATION ${KAVETTA_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/linux/${KAVETTA_EXECUTABLE_NAME}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A stripped installation (the one CPack packages) strips the program and its two modules; Debian's strip
# also takes out the .comment section, the compiler's name and version, which lintian reports as unneeded
# in a package, and so it goes here too. The install steps run in the order they are declared, so the
# three files are in place by now.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(elf_files [[$<TARGET_FILE_NAME:kavetta>;$<TARGET_FILE_NAME:kavetta_gtk_backend>;$<TARGET_FILE_NAME:kavetta_web_extension>]])
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
      get_filename_component(name \${file} NAME)
      list(FIND elf_files \${name} at)
      if(at GREATER -1)
        execute_process(COMMAND [[${CMAKE_OBJCOPY}]] --remove-section=.comment \$ENV{DESTDIR}\${file}
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
")

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/linux ${CMAKE_BINARY_DIR}/packaging/linux)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KAVETTA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${KAVETTA_PRODUCT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${KAVETTA_PACKAGE_DESCRIPTION})
# CPack indents each line of the extended description by the one space of the control file's form; a
# second space would mark the line as preformatted.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kavetta shows the organisation's staff website in a native window, with a
local loader page that retries when the site cannot be reached, links to
other sites handed to the desktop, downloads revealed in the file manager,
a remembered window size and position, and one running copy at a time.")
set(CPACK_PACKAGE_CONTACT ${KAVETTA_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
# Without a Debian revision this names the package kavetta-desktop_1.1.0_amd64.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries come from dpkg-shlibdeps; the rest are programs the application runs rather than links:
# gio (libglib2.0-bin) opens addresses in the system's handlers, and bubblewrap and xdg-dbus-proxy are what
# WebKit's web-process sandbox needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libglib2.0-bin, bubblewrap, xdg-dbus-proxy")
# The network follows the desktop's proxy settings through GLib's libproxy module, which evaluates a
# proxy auto-configuration (PAC) file only with libproxy's JavaScript runner: without it a PAC set-up goes
# direct, and a network that is reachable only through its proxy is never reached.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libproxy1-plugin-webkit")
include(CPack)
