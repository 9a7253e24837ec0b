# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by scripts/run and scripts/test: installs the Debian packages that
# are missing, then configures and builds.
# Sourced, not run; expects ROOT to be the project's root.

# What building and running the program needs: OpenSSL for the automatic
# run's HTTPS, the trusted roots its certificates are checked against,
# libxml2's HTML parser, which reads the search service's answer pages, and
# Qt's own Russian translations for the dialogs and buttons Qt draws.
PELMIK_RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-webengine-dev libgl-dev libssl-dev libxml2-dev ca-certificates
    qt6-translations-l10n
    xvfb xauth fonts-dejavu-core fonts-liberation
)

# What only the tests need on top: driving and looking at the window (one
# test speaks X directly) under a real window manager, a real proxy, a second
# HTTP client, the desktop's validators for what installing puts in place,
# the Debian package tools, a session bus with the accessibility bus and its
# Python reader, which read the window as a screen reader does, dbus-launch,
# which would start a bus for a program on a display without one, clang
# with its fuzzer and sanitizer runtimes and clang-format for the checks the
# test run makes, and reuse, which checks that every file says its licence.
PELMIK_TEST_PACKAGES=(
    libxcb1-dev xdotool imagemagick tinyproxy curl openbox libnss3-tools
    desktop-file-utils appstream
    clang libclang-rt-14-dev clang-format
    dpkg-dev lintian
    dbus dbus-x11 at-spi2-core python3-pyatspi
    reuse
)

pelmik_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$pkg"
        fi
    done
}

# Installing packages takes root. A Debian set up with a root password has
# no sudo, so su asks for that password instead when someone is there to
# type it.
pelmik_sudo() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    elif [ -t 0 ]; then
        echo "Installing packages needs root: su asks for the root password."
        su root -c "$(printf '%q ' "$@")"
    else
        echo "error: need root, sudo or a terminal for su to run: $*" >&2
        return 1
    fi
}

pelmik_install_packages() {
    local missing
    mapfile -t missing < <(pelmik_missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing packages: ${missing[*]}"
    pelmik_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    pelmik_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

    # Debian's tinyproxy package starts a system proxy service on a desktop
    # with systemd; the tests start their own instance, so none is left
    # running for the user.
    if [[ " ${missing[*]} " == *" tinyproxy "* ]] && [ -d /run/systemd/system ]; then
        pelmik_sudo systemctl disable --now tinyproxy.service || true
    fi
}

# pelmik_build DIR [TARGET...] [-- CMAKE_ARGS...]: configures DIR and builds
# the targets named, or everything when none is.
pelmik_build() {
    local build_dir="$1"
    shift
    local targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        targets+=(--target "$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    cmake -S "$ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$build_dir" "${targets[@]}"
}
