#!/usr/bin/env python3
"""Fails when the include graph of the sources has a cycle: between folders, or between the units
(a .h/.cpp pair) of one folder that is listed as layered. Tests (*/tests/*) may include anything and
are left out. Usage: includecycles.py SOURCE_DIR"""

import os
import re
import sys

ROOTS = ["platform", "appserver", "core", "schemaupgrade", "app", "layoutdesk", "wavechoice", "bench"]
SUBSYSTEMS = ["prospects", "contracts", "stock", "pricing", "orders", "care", "usedcars", "reports",
              "devices", "programmes", "organisation", "dealerlink"]
# Folders whose units must form no cycle among themselves.
LAYERED = ["core"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The folder a file belongs to: platform/<layer>, appserver, core, core/testing, ..."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "/".join(parts[:2])
    if parts[0] in ("core",) and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def sources(src):
    for root in ROOTS + SUBSYSTEMS:
        top = os.path.join(src, root)
        for dirpath, dirnames, filenames in os.walk(top):
            rel = os.path.relpath(dirpath, src).replace(os.sep, "/")
            if "/tests" in "/" + rel or rel.endswith("/tests") or "/fuzz" in rel:
                continue
            for f in filenames:
                if f.endswith((".h", ".cpp")):
                    yield rel + "/" + f


def resolve(src, including, name):
    if os.path.exists(os.path.join(src, name)):
        return name
    local = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if os.path.exists(os.path.join(src, local)):
        return local
    return None


def find_cycle(graph):
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(graph):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "."
    folders, units = {}, {f: {} for f in LAYERED}
    for path in sources(src):
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for name in INCLUDE.findall(text):
            target = resolve(src, path, name)
            if not target:
                continue
            a, b = folder_of(path), folder_of(target)
            if a != b:
                folders.setdefault(a, set()).add(b)
            elif a in units:
                ua, ub = os.path.splitext(os.path.basename(path))[0], os.path.splitext(os.path.basename(target))[0]
                if ua != ub:
                    units[a].setdefault(ua, set()).add(ub)
    failed = False
    cycle = find_cycle(folders)
    if cycle:
        print("include cycle between folders: " + " -> ".join(cycle))
        failed = True
    for folder, graph in units.items():
        cycle = find_cycle(graph)
        if cycle:
            print("include cycle between units of %s: %s" % (folder, " -> ".join(cycle)))
            failed = True
    # The platform never includes what stands above it.
    for a, targets in sorted(folders.items()):
        if a.startswith("platform/"):
            for b in sorted(targets):
                if not b.startswith("platform/"):
                    print("%s includes %s: the platform stands below every subsystem and the server" % (a, b))
                    failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
