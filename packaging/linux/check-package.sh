#!/usr/bin/env bash
# Builds the Debian package, shows its control data, checks its dependencies, the metadata it installs,
# its icons and the hardening of its three ELF files, extracts it into a clean root for the end-to-end
# smoke test, and runs lintian over it: any tag, down to the informational ones, fails the check.
# Usage: check-package.sh BUILD_DIR ROOT_DIR
set -euo pipefail
build=$1
root=$2

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kavetta-desktop_*_amd64.deb)
[ "$(basename "$deb")" = kavetta-desktop_1.1.0_amd64.deb ] || { echo "unexpected package name $deb"; exit 1; }

dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libwebkit2gtk-4.1-0 libgtk-3-0 libglib2.0-0 libbrotli1 libsecret-1-0 libglib2.0-bin bubblewrap \
    xdg-dbus-proxy; do
    grep -q "\b$needed\b" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q '\blibproxy1-plugin-webkit\b' <<<"$recommends" || { echo "Recommends lacks the PAC runner: $recommends"; exit 1; }

# The Linux package's own description, whose extended lines are plain text, not preformatted ones.
description=$(dpkg-deb -f "$deb" Description)
[ "$(head -n 1 <<<"$description")" = "Kavetta: the staff website in a window of its own" ] \
    || { echo "unexpected synopsis: $description"; exit 1; }
if grep -q '^  ' <<<"$description"; then echo "preformatted lines in the description: $description"; exit 1; fi

rm -rf "$root"
dpkg -x "$deb" "$root"
test -x "$root/usr/bin/Kavetta"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --strict --no-net "$root"/usr/share/metainfo/*.metainfo.xml
# The Arabic catalogue, and the Arabic keys of the desktop entry and the metadata made from it.
arabic=$(msgunfmt "$root"/usr/share/locale/ar/LC_MESSAGES/kavetta-desktop.mo)
grep -q '^msgstr "ملف"$' <<<"$arabic" || { echo "the Arabic catalogue is missing or lacks the menu's words"; exit 1; }
grep -q '^Name\[ar\]=' "$root"/usr/share/applications/*.desktop || { echo "the desktop entry has no Arabic name"; exit 1; }
grep -q '<summary xml:lang="ar">' "$root"/usr/share/metainfo/*.metainfo.xml \
    || { echo "the metadata has no Arabic summary"; exit 1; }
for size in 16 24 32 48 64 128 256; do
    file "$root"/usr/share/icons/hicolor/${size}x$size/apps/*.png | grep -q "PNG image data, $size x $size," \
        || { echo "no ${size}x$size icon"; exit 1; }
done
ls "$root"/usr/share/icons/hicolor/scalable/apps/*.svg >/dev/null

# Debian 12's C library and compiler runtime carry no control-flow protection marks, so no program linked
# against them can have any; the checks that Debian's own packages pass are required.
elf_files=("$root/usr/bin/Kavetta" "$root"/usr/lib/kavetta/backends/*.so "$root"/usr/lib/kavetta/web-extensions/*.so)
[ ${#elf_files[@]} -eq 3 ] || { echo "expected three ELF files: ${elf_files[*]}"; exit 1; }
hardening-check --nocfprotection "$root/usr/bin/Kavetta"
# The two modules call no function whose buffer size the compiler can know, so hardening-check, which
# looks for fortified calls, finds none to report (its documented false alarm); that their code is
# compiled fortified is read from the build's compile commands instead.
hardening-check --nocfprotection --nofortify "$root"/usr/lib/kavetta/backends/*.so "$root"/usr/lib/kavetta/web-extensions/*.so
python3 - "$build/compile_commands.json" <<'PYTHON'
import json, sys
unfortified = [entry["file"] for entry in json.load(open(sys.argv[1]))
               if "/src/" in entry["file"] and "-D_FORTIFY_SOURCE=" not in entry["command"]]
if unfortified:
    sys.exit("compiled without _FORTIFY_SOURCE: " + ", ".join(unfortified))
PYTHON

echo "lintian:"
lintian --fail-on error,warning,info --display-info --tag-display-limit 0 "$deb"
