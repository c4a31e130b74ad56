#!/usr/bin/env bash
# Builds the Debian package, shows its control data, checks its dependencies and the metadata it
# installs, extracts it into a clean root for the end-to-end smoke test, and runs lintian over it
# (reported, not enforced: what lintian still says is explained in the README).
# Usage: check-package.sh BUILD_DIR ROOT_DIR
set -euo pipefail
build=$1
root=$2

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kavetta-desktop_*_amd64.deb)
[ "$(basename "$deb")" = kavetta-desktop_1.1.0_amd64.deb ] || { echo "unexpected package name $deb"; exit 1; }

dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libwebkit2gtk-4.1-0 libgtk-3-0 libglib2.0-0 libbrotli1 libglib2.0-bin bubblewrap xdg-dbus-proxy; do
    grep -q "\b$needed\b" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done

rm -rf "$root"
dpkg -x "$deb" "$root"
test -x "$root/usr/bin/Kavetta"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for size in 32x32 128x128 256x256; do
    ls "$root"/usr/share/icons/hicolor/$size/apps/*.png >/dev/null
done

if command -v lintian >/dev/null; then
    echo "lintian:"
    lintian --tag-display-limit 0 "$deb" || true
fi
