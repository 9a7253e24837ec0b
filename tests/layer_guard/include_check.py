#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every #include of src/ against the layers: a file of a library may include
# its own headers and those of the libraries it links, spelled
# "<library>/<file>.h". The compiler already refuses a higher layer's header
# spelled that way (its include root is not on the path), but not a relative
# path, which it resolves from the including file's folder; so this check
# refuses every include that reaches a library not linked, every "../", and
# every project header spelled other than "<library>/<file>.h".
#
#     include_check.py SRC_DIR runtime= linklist=runtime check=linklist,http,runtime ...
#
# CMake passes the libraries and what each links, read off the targets.

import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def main():
    src = os.path.abspath(sys.argv[1])
    links = {}
    for arg in sys.argv[2:]:
        lib, _, linked = arg.partition("=")
        links[lib] = {lib} | {l for l in linked.split(",") if l}
    if not links:
        sys.exit("include_check: no libraries given")

    def library_of(path):
        rel = os.path.relpath(path, src).split(os.sep)
        return rel[0] if rel[0] in links else None

    faults = []
    checked = 0
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith((".h", ".cpp", ".h.in")):
                continue
            path = os.path.join(dirpath, name)
            own = library_of(path)
            if own is None:
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    checked += 1
                    quote, inc = m.groups()
                    where = f"{os.path.relpath(path, os.path.dirname(src))}:{number}: {inc}"
                    parts = inc.split("/")
                    if ".." in parts:
                        target = os.path.normpath(os.path.join(dirpath, inc))
                        reached = library_of(target) if target.startswith(src + os.sep) else None
                        faults.append(f"{where}: relative path"
                                      + (f" into {reached}" if reached else "")
                                      + "; write <library>/<file>.h")
                        continue
                    if len(parts) > 1 and parts[0] in links:
                        if parts[0] not in links[own]:
                            faults.append(f"{where}: {own} does not link {parts[0]}")
                        continue
                    # A quoted name the compiler finds beside the including
                    # file is a project header spelled without its library.
                    if quote == '"' and os.path.isfile(os.path.join(dirpath, inc)):
                        faults.append(f"{where}: found beside the file; write "
                                      f"{library_of(os.path.join(dirpath, inc))}/{parts[-1]}")
    for fault in faults:
        print(fault)
    print(f"include_check: {checked} includes of {len(links)} libraries, {len(faults)} refused")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
