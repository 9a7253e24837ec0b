#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a test program as the user nobody when started as root, and as it is
# otherwise: rows about files their owner may not read or write pass for
# root whatever the program does, and CI runs as root.
set -eu
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
fi
exec "$@"
