#!/usr/bin/env python3
"""Fails when a folder (or a floor of the server, APPSERVER_FLOORS) includes one that the rules below
(MAY_INCLUDE) do not let it include, when a file of the server stands on no floor, when a
header kept to its own folders (KEPT_HEADERS) is included elsewhere, and when the include graph of
the sources has a cycle: between folders, or between the units (a .h/.cpp pair; a unit's private
header name_impl.h is of the unit name) of the core or of one floor of the server. Tests
(*/tests/*), the benchmarks and the fixtures only tests link (testing/,
platform/testing/) may include anything and are left out.
Fails as well when a link of ARCHITECTURE.md or a README.md leads nowhere, when the folder map of
ARCHITECTURE.md and the tree disagree (a top-level folder not
in the map, a folder of the map that does not exist), or a top-level folder that holds sources has
no README.md. Before it reads the tree it runs the include checks on planted faults (PLANTED) and
fails when they miss one.
Usage: includecycles.py SOURCE_DIR"""

import os
import re
import sys

# Folders whose units must form no cycle among themselves (the server's floors are added below).
LAYERED = ["core"]

# What each folder of the sources may include besides itself. "platform" stands for every layer of
# the platform but its test support; "*" for anything. A folder that is not listed may include
# nothing outside itself.
PLATFORM = ["platform/data", "platform/text", "platform/win", "platform/office", "platform/devices",
            "platform/remote", "platform/ui", "platform/report", "platform/web"]
MAY_INCLUDE = {
    # The platform, bottom up: each layer the ones below it.
    "platform/data": [],
    "platform/text": ["platform/data"],
    "platform/win": ["platform/text", "platform/data"],
    "platform/office": ["platform/win", "platform/text", "platform/data"],
    "platform/devices": ["platform/win", "platform/text", "platform/data"],
    "platform/remote": ["platform/win", "platform/text", "platform/data"],
    "platform/web": ["platform/win", "platform/text", "platform/data"],
    "platform/ui": ["platform/office", "platform/win", "platform/text", "platform/data"],
    "platform/report": ["platform/ui", "platform/office", "platform/win", "platform/text", "platform/data"],
    # The server reads packets and the wire format, and nothing of the client; its floors
    # (APPSERVER_FLOORS) each include the floors below them.
    # The client's core, and what stands on it alone.
    "core": ["platform"],
    "core/chat": ["core", "platform"],
    "administration": ["core", "platform"],
    "schemaupgrade": ["core", "platform"],
    "layoutdesk": ["core", "platform"],
    "wavechoice": ["platform"],
    # The sanitizers' run-time options of the Sanitize build (cmake/sanitizeroptions.cpp): nothing.
    "cmake": [],
    # The subsystems: the core, the platform, and the subsystems named (never in a cycle).
    "prospects": ["core", "platform"],
    "pricing": ["core", "platform"],
    "contracts": ["core", "platform", "prospects", "pricing"],
    "stock": ["core", "platform", "pricing"],
    "decorations": ["core", "platform", "contracts", "pricing"],
    "orders": ["core", "platform", "prospects", "pricing"],
    "insurance": ["core", "platform", "contracts", "prospects", "pricing"],
    "care": ["core", "platform", "prospects"],
    "usedcars": ["core", "platform", "prospects", "pricing"],
    "reports": ["core", "platform", "contracts", "prospects", "pricing"],
    "programmes": ["core", "platform", "prospects", "pricing"],
    "organisation": ["core", "platform", "prospects", "pricing"],
    "dealerlink": ["core", "platform", "prospects"],
    "devices": ["core", "platform", "prospects"],
    # The client program registers every subsystem.
    "app": ["*"],
}
# The server's floors, bottom up: each may include the floors below it and what SERVER_READS names.
# A file of appserver/ stands on the floor of the first entry that is its path, its unit (the path
# without .h/.cpp) or a folder above it.
SERVER_READS = ["platform/data", "platform/remote", "platform/text"]
APPSERVER_FLOORS = [
    # The server clock and the reading of statement texts, which the backends use.
    ("appserver/base", ["clock", "sqltext", "pgreading"]),
    ("appserver/backend", ["backend/"]),
    # The schema's scripts and steps, and the installer that runs them (which the steps call back).
    ("appserver/schema", ["schema/", "schemainstaller"]),
    # A statement's rows read and sent, a text of statements run; the applies committed.
    ("appserver/statements", ["statementrows", "applyregistry"]),
    # What the declarations permit: the rights of reads and writes, the functions a client may call.
    ("appserver/rights", ["sessionoperator", "readrights", "writerights", "clientfunctions"]),
    # What a session may do, before and after its login.
    ("appserver/rules", ["sessionrules"]),
    # The native procedures: what they see of a session is their ProcedureContext.
    ("appserver/procedures", ["procedures/"]),
    # The server, its objects and methods, the sessions on it and their calls.
    ("appserver/server", ["appserver", "serverobject", "session", "applyupdates", "methods", "aftersales", "hotline",
                          "databasepool", "loginthrottle", "serverlog"]),
    # The TCP server: connections, requests, access keys, TLS.
    ("appserver/requests", ["netserver", "netserveroptions", "netrequest", "keythrottle", "tls"]),
    ("appserver/program", ["main"]),
]
for floor_index, (server_floor_name, _) in enumerate(APPSERVER_FLOORS):
    MAY_INCLUDE[server_floor_name] = [below for below, _ in APPSERVER_FLOORS[:floor_index]] + SERVER_READS
    LAYERED.append(server_floor_name)
# Folders left out of the rules: they may include anything.
UNRULED = ["bench", "testing", "platform/testing"]
# Headers that only their own folders, and the files named, may include. The main window's unit:
# the forms it opens reach it through core/mainwindow.h (MainWindowBase); the showroom devices of
# the prospects subsystem are the main window's telephone and counter handling, which it attaches
# to itself (SetDeviceRoutines).
KEPT_HEADERS = {
    "core/mainf.h": {"folders": ["core", "app"],
                     "files": ["prospects/showroomdevices.cpp", "prospects/showroomdevices.h",
                               "prospects/prospectforms.cpp"]},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def server_floor(path):
    """The floor of APPSERVER_FLOORS a file of appserver/ stands on; None for one on no floor."""
    inside = path[len("appserver/"):]
    unit = os.path.splitext(inside)[0]
    for floor, members in APPSERVER_FLOORS:
        for m in members:
            if inside == m or unit == m or (m.endswith("/") and inside.startswith(m)):
                return floor
    return None


def folder_of(path):
    """The folder a file belongs to: platform/<layer>, core, core/chat, a floor of appserver, ..."""
    parts = path.split("/")
    if parts[0] == "appserver":
        return server_floor(path) or "appserver"
    if parts[0] in ("platform", "core") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def unit_of(path):
    """The unit a file belongs to: its path without .h/.cpp, and without the _impl of a private header."""
    unit = os.path.splitext(path)[0]
    return unit[:-len("_impl")] if unit.endswith("_impl") else unit


def roots():
    """The top-level folders the rules speak of."""
    return sorted({name.split("/")[0] for name in list(MAY_INCLUDE) + UNRULED})


def sources(src):
    for root in roots():
        for dirpath, _, filenames in os.walk(os.path.join(src, root)):
            rel = os.path.relpath(dirpath, src).replace(os.sep, "/")
            if "/tests" in "/" + rel or "/fuzz" in rel:
                continue
            for f in filenames:
                if f.endswith((".h", ".cpp")):
                    yield rel + "/" + f


def resolve(src, including, name):
    if os.path.exists(os.path.join(src, name)):
        return name
    local = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    return local if os.path.exists(os.path.join(src, local)) else None


def cycles(graph):
    """The strongly connected components of more than one node (Tarjan), each sorted."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


MAP_ENTRY = re.compile(r"^( *)([A-Za-z0-9_.-]+)/(?:\s|$)")


def folder_map(src):
    """The folders the map of ARCHITECTURE.md names (the first fenced block under "## Folders"):
    "name/" at the start of a line is a top-level folder, indented it is a folder inside the last
    top-level one."""
    path = os.path.join(src, "ARCHITECTURE.md")
    if not os.path.exists(path):
        return None
    lines = open(path, encoding="utf-8").read().splitlines()
    out, top, state = [], None, "before"
    for line in lines:
        if state == "before":
            if line.strip() == "## Folders":
                state = "section"
        elif state == "section":
            if line.startswith("```"):
                state = "block"
            elif line.startswith("## "):
                break
        else:
            if line.startswith("```"):
                break
            m = MAP_ENTRY.match(line)
            if not m:
                continue
            if not m.group(1):
                top = m.group(2)
                out.append(top)
            elif top:
                out.append(top + "/" + m.group(2))
    return out


def top_folders(src):
    """The top-level folders of the source tree: not hidden, no build tree (CMakeCache.txt)."""
    for name in sorted(os.listdir(src)):
        full = os.path.join(src, name)
        if (os.path.isdir(full) and not name.startswith(".") and name != "__pycache__"
                and not os.path.exists(os.path.join(full, "CMakeCache.txt"))):
            yield name


def holds_sources(src, folder):
    for dirpath, _, filenames in os.walk(os.path.join(src, folder)):
        rel = os.path.relpath(dirpath, src).replace(os.sep, "/")
        if "/tests" in "/" + rel:
            continue
        if any(f.endswith((".h", ".cpp")) for f in filenames):
            return True
    return False


def check_folders(src):
    """Messages for every disagreement between the folder map, the tree and the folder indexes."""
    mapped = folder_map(src)
    if mapped is None:
        return ["ARCHITECTURE.md is missing"]
    if not mapped:
        return ["ARCHITECTURE.md has no folder map (a fenced block under \"## Folders\")"]
    problems = []
    for name in top_folders(src):
        if name not in mapped:
            problems.append("%s/ is not in the folder map of ARCHITECTURE.md" % name)
        if holds_sources(src, name) and not os.path.exists(os.path.join(src, name, "README.md")):
            problems.append("%s/ holds sources but has no README.md index" % name)
    for name in mapped:
        if not os.path.isdir(os.path.join(src, name)):
            problems.append("the folder map of ARCHITECTURE.md names %s/, which does not exist" % name)
    return problems


def may_include(a, b):
    allowed = MAY_INCLUDE.get(a, [])
    return "*" in allowed or b in allowed or ("platform" in allowed and b in PLATFORM)


LINK = re.compile(r"\]\((?!https?:|#|mailto:)([^)#\s]+)")


def check_links(src):
    """Messages for every link of ARCHITECTURE.md and the folder indexes to a file that does not exist."""
    pages = [os.path.join(src, "ARCHITECTURE.md"), os.path.join(src, "README.md")]
    for name in top_folders(src):
        for dirpath, _, filenames in os.walk(os.path.join(src, name)):
            if "README.md" in filenames:
                pages.append(os.path.join(dirpath, "README.md"))
    problems = []
    for page in pages:
        if not os.path.exists(page):
            continue
        text = open(page, encoding="utf-8").read()
        for target in LINK.findall(text):
            if not os.path.exists(os.path.join(os.path.dirname(page), target)):
                problems.append("%s links to %s, which does not exist"
                                % (os.path.relpath(page, src), target))
    return problems


ANONYMOUS_NAMESPACE = re.compile(r"^\s*namespace\s*\{", re.M)


def check_headers(src):
    """No header, tests' included, holds an anonymous namespace: every unit that includes it would get
    types of its own, which the batched compiles cannot warn of (-Wsubobject-linkage is off there:
    cmake/TarvikBuild.cmake)."""
    problems = []
    for root in roots():
        for dirpath, _, filenames in os.walk(os.path.join(src, root)):
            for f in sorted(filenames):
                if not f.endswith(".h"):
                    continue
                path = os.path.join(dirpath, f)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    if ANONYMOUS_NAMESPACE.search(fh.read()):
                        problems.append("%s holds an anonymous namespace (a header's names are named)"
                                        % os.path.relpath(path, src))
    return problems


def check_includes(src):
    """Messages for every include the rules forbid and every include cycle between folders or between
    the units of a folder of LAYERED."""
    folders, units = {}, {f: {} for f in LAYERED}
    problems = []
    for path in sources(src):
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for name in INCLUDE.findall(text):
            target = resolve(src, path, name)
            if not target:
                continue
            a, b = folder_of(path), folder_of(target)
            if a in UNRULED:
                continue
            kept = KEPT_HEADERS.get(target)
            if kept and a not in kept["folders"] and path not in kept["files"]:
                problems.append("%s includes %s, which only %s may include"
                                % (path, target, ", ".join(kept["folders"])))
            if a != b:
                if not may_include(a, b):
                    problems.append("%s includes %s: %s may not include %s (MAY_INCLUDE in tools/includecycles.py)"
                                    % (path, target, a, b))
                folders.setdefault(a, set()).add(b)
            elif a in units:
                ua, ub = unit_of(path), unit_of(target)
                if ua != ub:
                    units[a].setdefault(ua, set()).add(ub)
    for comp in cycles(folders):
        problems.append("include cycle between folders: " + ", ".join(comp))
    for folder, graph in units.items():
        for comp in cycles(graph):
            problems.append("include cycle between units of %s: %s" % (folder, ", ".join(comp)))
    return problems


# Planted faults the checks must find, each a tiny tree of files and the start of the message it must
# give (None: a tree the checks must pass), so that a change of this tool that stops finding one fails
# before the real tree is read.
PLANTED = [
    ("a cycle inside a floor of the server",
     {"appserver/clock.cpp": '#include "appserver/sqltext.h"', "appserver/clock.h": "",
      "appserver/sqltext.cpp": '#include "appserver/clock.h"', "appserver/sqltext.h": ""},
     "include cycle between units of appserver/base: appserver/clock, appserver/sqltext"),
    ("a cycle through a header of a floor's folder",
     {"appserver/procedures/registry.cpp": '#include "appserver/procedures/docno.h"',
      "appserver/procedures/registry.h": "",
      "appserver/procedures/docno.cpp": '#include "appserver/procedures/registry.h"',
      "appserver/procedures/docno.h": ""},
     "include cycle between units of appserver/procedures"),
    ("a cycle between units of the core",
     {"core/a.cpp": '#include "core/b.h"', "core/a.h": "", "core/b.cpp": '#include "core/a.h"', "core/b.h": ""},
     "include cycle between units of core: core/a, core/b"),
    ("an include that runs up a floor",
     {"appserver/clock.cpp": '#include "appserver/session.h"', "appserver/session.h": ""},
     "appserver/clock.cpp includes appserver/session.h: appserver/base may not include appserver/server"),
    ("a unit's private header is of the unit",
     {"appserver/backend/pg.cpp": '#include "appserver/backend/pg_impl.h"',
      "appserver/backend/pg_impl.h": '#include "appserver/backend/pg.h"', "appserver/backend/pg.h": ""},
     None),
    ("units of one floor that include down only",
     {"appserver/session.cpp": '#include "appserver/session.h"\n#include "appserver/appserver.h"',
      "appserver/session.h": '#include "appserver/appserver.h"', "appserver/appserver.h": "",
      "appserver/appserver.cpp": '#include "appserver/appserver.h"'},
     None),
]


def check_planted():
    """Messages for every planted fault the include checks miss or mistake."""
    import tempfile
    problems = []
    for what, files, expected in PLANTED:
        with tempfile.TemporaryDirectory() as tree:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
                with open(os.path.join(tree, path), "w", encoding="utf-8") as fh:
                    fh.write(text + "\n")
            found = check_includes(tree)
        if expected is None and found:
            problems.append("the include checks fault %s: %s" % (what, "; ".join(found)))
        elif expected is not None and not any(m.startswith(expected) for m in found):
            problems.append("the include checks miss %s (they say: %s)" % (what, "; ".join(found) or "nothing"))
    return problems


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "."
    failed = False
    for problem in check_planted() + check_includes(src):
        print(problem)
        failed = True
    for name in top_folders(src):
        if holds_sources(src, name) and name not in roots():
            print("%s/ holds sources but MAY_INCLUDE in tools/includecycles.py does not name it" % name)
            failed = True
    for path in sources(src):
        if path.startswith("appserver/") and not server_floor(path):
            print("%s stands on no floor of APPSERVER_FLOORS in tools/includecycles.py" % path)
            failed = True
    for name in MAY_INCLUDE:
        if name not in dict(APPSERVER_FLOORS) and not os.path.isdir(os.path.join(src, name)):
            print("MAY_INCLUDE names %s/, which does not exist" % name)
            failed = True
    for problem in check_folders(src) + check_links(src) + check_headers(src):
        print(problem)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
