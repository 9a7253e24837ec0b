#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build in $1 into a scratch DESTDIR and validates the desktop
# entry and the AppStream metadata that landed there.
set -eu
build=$1
id=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
share="$dest/usr/share"

test -x "$dest/usr/bin/pelmik"
for size in 32 48 64 128 256; do
    test -s "$share/icons/hicolor/${size}x${size}/apps/$id.png"
done
desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
echo "installed and valid: $(cd "$dest" && find . -type f | sort | tr '\n' ' ')"

# The package: what lintian finds wrong with it (errors fail the check), and
# the fonts the window's captions are measured for among its dependencies.
test -s "$share/man/man1/pelmik.1.gz"
test -s "$share/doc/pelmik/copyright"
test -s "$share/doc/pelmik/changelog.gz"
test -s "$share/doc/pelmik/README.md.gz"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pelmik_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | tr ',' '\n' | grep -qx ' *fonts-liberation'
echo "$depends" | tr ',' '\n' | grep -qx ' *qt6-translations-l10n'
# The manual page renders without a complaint from groff.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/pelmik.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
lintian --fail-on error "$deb"
