# Sourced by ./run and ./test: the Debian packages the project needs, and a check that installs the
# missing ones (as root) or prints the exact command to do so (as anyone else).

# gettext extracts and compiles the translations; appstream holds the rules by which its tools read the
# AppStream metadata's texts.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev
                nlohmann-json3-dev gettext appstream libgnutls28-dev libsecret-1-dev)
# What the program needs at run time beyond the libraries it links: GLib's launcher for handing
# addresses to the desktop, and what WebKit's web-process sandbox runs.
RUN_PACKAGES=(libglib2.0-bin bubblewrap xdg-dbus-proxy)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool x11-utils iproute2
               util-linux python3 python3-gi python3-dbus gir1.2-glib-2.0 dbus openssl ca-certificates
               xauth desktop-file-utils appstream lintian devscripts file dpkg-dev fakeroot wmctrl python3-xlib
               imagemagick clang clang-format clang-tidy libclang-rt-14-dev weston xwayland at-spi2-core gir1.2-atspi-2.0
               hunspell-en-us tinyproxy-bin locales softhsm2 gnutls-bin glib-networking-services
               libproxy1-plugin-webkit gnome-keyring libsecret-tools)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are missing. Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null \
        || { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
}
