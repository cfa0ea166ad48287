#!/usr/bin/env python3
"""Prints the include graph of the source folders and fails when two folders include each other.

Every #include "a/b/c.h" of a file under src/ is an edge from the file's folder to the
folder of the header (both relative to src/). A folder may include itself; any circle of two
or more folders is reported with the #include lines that make it, and the exit code is 1.

  tools/include_cycles.py [SRC_DIR] [--only PREFIX] [--allow FILE]... [--quiet]

--only PREFIX  checks only the circles among folders whose path starts with PREFIX.
--allow FILE   leaves the includes of FILE (relative to SRC_DIR) out of the check, for a file
               known to be on its way out of a circle. An allowance that no longer hides a
               circle is an error too, so the list can only shrink.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def read_edges(src, skip=()):
    """{(from_folder, to_folder): [ "file:line: #include ..." ]} for every quoted include."""
    edges = {}
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(root, name)
            if os.path.relpath(path, src) in skip:
                continue
            folder = os.path.relpath(root, src)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    # Only headers of this tree count; a header beside the file is its own folder.
                    if not os.path.exists(os.path.join(src, target)):
                        continue
                    to = os.path.dirname(target) or "."
                    where = f"{os.path.relpath(path, src)}:{number}: {line.strip()}"
                    edges.setdefault((folder, to), []).append(where)
    return edges


def strongly_connected(nodes, succ):
    """Tarjan's algorithm, iterative; returns the components of more than one node."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(succ.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(succ.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))
    return result


def folder_graph(edges, only):
    succ, nodes = {}, set()
    for (a, b) in edges:
        if not (a.startswith(only) and b.startswith(only)):
            continue
        nodes.update((a, b))
        if a != b:
            succ.setdefault(a, set()).add(b)
    return nodes, succ


def main(argv):
    quiet, only, allowed, args = False, "", [], []
    it = iter(argv)
    for a in it:
        if a == "--quiet":
            quiet = True
        elif a == "--only":
            only = next(it, "")
        elif a == "--allow":
            allowed.append(os.path.normpath(next(it, "")))
        else:
            args.append(a)
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    edges = read_edges(src, set(allowed))
    nodes, succ = folder_graph(edges, only)

    if not quiet:
        for a in sorted(nodes):
            targets = sorted(succ.get(a, ()))
            print(f"{a} -> {', '.join(targets) if targets else '(nothing)'}")

    failed = False
    for component in strongly_connected(nodes, succ):
        failed = True
        members = set(component)
        print(f"circle of folders: {' <-> '.join(component)}", file=sys.stderr)
        for (a, b), wheres in sorted(edges.items()):
            if a != b and a in members and b in members:
                for where in wheres:
                    print(f"  {a} -> {b}  {where}", file=sys.stderr)
    for name in allowed:
        others = set(allowed) - {name}
        with_it = folder_graph(read_edges(src, others), only)
        if not os.path.exists(os.path.join(src, name)) or not strongly_connected(*with_it):
            failed = True
            print(f"allowance no longer needed: --allow {name}", file=sys.stderr)
    if not failed and not quiet:
        print("no folder includes a folder that includes it back")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
