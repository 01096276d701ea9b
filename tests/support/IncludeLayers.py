#!/usr/bin/env python3
"""The include graph of src/, read folder by folder: its figures, and a check of the layers.

  IncludeLayers.py [--root SRC] figures   levels, arrows between folders, arrows up, circles
  IncludeLayers.py [--root SRC] check     fails when a file includes a higher layer, a program includes
                                          another program, a folder has no layer, folders form a loop, or
                                          files of one folder form a loop (but the two the window folders
                                          keep, named in KNOWN_FILE_CIRCLES)

Layers, lowest first: platform/, then core/ (directory, settings, reports in that order), then the
programs. Within the main program: controls, pickers, settings pages, report pages, then the frame.
"""
import argparse
import os
import re
import sys

# Rank of a folder (relative to src/); a higher rank may include a lower one, never the other way.
RANKS = [
    ("platform", 0),
    ("core/directory", 10), ("core/settings", 11), ("core/reports", 12),
    ("TorvikQuellbrook/controls", 20), ("TorvikQuellbrook/pickers", 21),
    ("TorvikQuellbrook/settingspages", 22), ("TorvikQuellbrook/reportpages", 23),
    ("TorvikQuellbrook/frame", 24), ("TorvikQuellbrook/res", 24),
    ("TorvikQuellbrookSch", 20), ("TorvikQBKHelper", 20), ("QBK_MailSender", 20),
]
# Folders whose files must include each other one way too (a file and its header count as one).
FILE_ORDERED = ["platform", "core", "TorvikQuellbrookSch", "TorvikQBKHelper", "QBK_MailSender", "TorvikQuellbrook"]
# The circles of files that stand, each exactly as it is: where a sheet and its pages know each
# other, and the application, its frame and the frame's view. Any other circle fails, and so does
# one of these grown by a file.
KNOWN_FILE_CIRCLES = [
    ["TorvikQuellbrook/frame/CMainFrame", "TorvikQuellbrook/frame/CTorvikQuellbrookApp",
     "TorvikQuellbrook/frame/CTorvikQuellbrookView"],
    ["TorvikQuellbrook/settingspages/CScheduleAdd_Modify", "TorvikQuellbrook/settingspages/CSchedule_ReportType",
     "TorvikQuellbrook/settingspages/CScheduledEmailSettings",
     "TorvikQuellbrook/settingspages/CScheduledReportSheet"],
]
PROGRAMS = ["TorvikQuellbrookSch", "TorvikQBKHelper", "QBK_MailSender", "TorvikQuellbrook"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def rank(folder, ranks):
    best = None
    for prefix, value in ranks:
        if folder == prefix or folder.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, value)
    return None if best is None else best[1]


def program(folder):
    for name in PROGRAMS:
        if folder == name or folder.startswith(name + "/"):
            return name
    return None


def read_graph(root):
    """Arrows between folders, each with the first file include that makes it, and arrows between the
    files of one folder (by name without its extension, so that X.h and X.cpp are one)."""
    arrows = {}
    file_arrows = {}
    folders = set()
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            folder = os.path.relpath(dirpath, root).replace(os.sep, "/")
            folders.add(folder)
            with open(path, encoding="utf-8", errors="replace") as text:
                for line in text:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    for base in (dirpath, root):
                        target = os.path.normpath(os.path.join(base, m.group(1)))
                        if os.path.isfile(target):
                            to = os.path.relpath(os.path.dirname(target), root).replace(os.sep, "/")
                            why = "%s includes %s" % (os.path.relpath(path, root), os.path.relpath(target, root))
                            if to != folder:
                                arrows.setdefault((folder, to), why)
                            else:
                                unit = unit_of(os.path.relpath(path, root))
                                target_unit = unit_of(os.path.relpath(target, root))
                                if unit != target_unit:
                                    file_arrows.setdefault((unit, target_unit), why)
                            break
    return folders, arrows, file_arrows


def unit_of(relative):
    return os.path.splitext(relative)[0].replace(os.sep, "/")


def file_circles(file_arrows):
    """Groups of two or more files of one folder that reach each other, but the known ones."""
    ordered = {(a, b): why for (a, b), why in file_arrows.items()
               if any(a == p or a.startswith(p + "/") for p in FILE_ORDERED)}
    units = {u for pair in ordered for u in pair}
    return [g for g in circles(units, ordered) if len(g) > 1 and g not in KNOWN_FILE_CIRCLES], ordered


def circles(folders, arrows):
    """Groups of two or more folders that reach each other (strongly connected components)."""
    succ = {f: [] for f in folders}
    for a, b in arrows:
        succ.setdefault(a, []).append(b)
        succ.setdefault(b, [])
    index, low, stack, on, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in succ[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(succ):
        if v not in index:
            visit(v)
    return groups


def levels(groups, arrows):
    """The longest chain of includes, counted in folders, with each circle as one."""
    of = {f: i for i, g in enumerate(groups) for f in g}
    succ = {i: set() for i in range(len(groups))}
    for a, b in arrows:
        if of[a] != of[b]:
            succ[of[a]].add(of[b])
    depth = {}

    def deep(i):
        if i not in depth:
            depth[i] = 1 + max((deep(j) for j in succ[i]), default=0)
        return depth[i]

    return max((deep(i) for i in succ), default=0)


def faults(folders, arrows, ranks):
    found = []
    for folder in sorted(folders):
        if rank(folder, ranks) is None:
            found.append("src/%s has no layer" % folder)
    for (a, b), why in sorted(arrows.items()):
        ra, rb = rank(a, ranks), rank(b, ranks)
        if ra is not None and rb is not None and rb > ra:
            found.append("up: %s (%s below %s)" % (why, a, b))
        pa, pb = program(a), program(b)
        if pa and pb and pa != pb:
            found.append("across programs: %s" % why)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", "..", "src"))
    parser.add_argument("mode", choices=["figures", "check"])
    args = parser.parse_args()
    folders, arrows, file_arrows = read_graph(args.root)
    groups = circles(folders, arrows)
    loops = [g for g in groups if len(g) > 1]
    file_loops, ordered = file_circles(file_arrows)
    found = faults(folders, arrows, RANKS)
    for g in loops:
        found.append("circle: " + " <-> ".join(g) + " (" + "; ".join(
            why for (a, b), why in sorted(arrows.items()) if a in g and b in g) + ")")
    for g in file_loops:
        found.append("file circle: " + " <-> ".join(g) + " (" + "; ".join(
            why for (a, b), why in sorted(ordered.items()) if a in g and b in g) + ")")
    ups = [f for f in found if f.startswith(("up:", "across programs:"))]
    if args.mode == "figures":
        print("folders %d, levels %d, arrows between folders %d, arrows up %d, circles across folders %d, "
              "file circles %d"
              % (len(folders), levels(groups, arrows), len(arrows), len(ups), len(loops), len(file_loops)))
        for line in found:
            print("  " + line)
        return 0
    for line in found:
        print(line)
    if found:
        return 1
    print("%d folders, %d arrows between them, all downwards, no circle; no circle of files in %s but %d known"
          % (len(folders), len(arrows), ", ".join(p + "/" for p in FILE_ORDERED), len(KNOWN_FILE_CIRCLES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
