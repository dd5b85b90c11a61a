#!/usr/bin/env python3
"""Checks that every quoted #include in the source tree follows the include rules.

The rules are one table in docs/architecture.md, between the lines
`<!-- include-rules:begin -->` and `<!-- include-rules:end -->`:

    | Folder | May include |
    | --- | --- |
    | `platform/core` | nothing |
    | `world` | `level/level.h`, `state`, `platform/*` |

A file belongs to the longest folder of the table that holds it. It may include
files of its own folder and of the folders (or single files) its row lists;
`platform/*` stands for every folder under platform/. A folder listed for a row
may not list that row back, directly or through others: the table itself must
point one way. Includes in angle brackets are the system's and are not checked.

Exit status 0 when every include keeps the rules, 1 with one line per broken rule
(`file:line: ...`), 2 when the table cannot be read.

    check_layering.py [--root DIR] [--rules FILE] [--arrows]

--arrows prints the include arrows between folders found in the tree, with the
number of includes behind each, instead of checking.
"""

import argparse
import os
import re
import sys

BEGIN = "<!-- include-rules:begin -->"
END = "<!-- include-rules:end -->"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


class RulesError(Exception):
    pass


def read_rules(path):
    """Answers {folder: [allowed entries]} in the order of the table."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise RulesError(f"{path}: cannot be read: {e.strerror}")
    if BEGIN not in text or END not in text:
        raise RulesError(f"{path}: no include rules between {BEGIN} and {END}")
    block = text.split(BEGIN, 1)[1].split(END, 1)[0]
    rules = {}
    for number, line in enumerate(block.splitlines(), 1):
        line = line.strip()
        if not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        if len(cells) != 2:
            raise RulesError(f"{path}: include rules row {number} has {len(cells)} cells, not 2: {line}")
        folder_cell, allowed_cell = cells
        if set(folder_cell) <= set("-: ") or folder_cell.lower() == "folder":
            continue  # the header row and its rule
        folder = folder_cell.strip("`")
        if folder in rules:
            raise RulesError(f"{path}: folder {folder} has two rows")
        allowed = [] if allowed_cell.lower() in ("nothing", "-", "—", "") else [
            a.strip().strip("`") for a in allowed_cell.split(",")]
        rules[folder] = [a for a in allowed if a]
    if not rules:
        raise RulesError(f"{path}: the include rules table has no rows")
    return rules


def folder_of(path, folders):
    """The longest folder of the table that holds `path` (relative, / separated)."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def expand(entry, folders):
    """The folders (or the single file) an allowed entry stands for."""
    if entry.endswith("/*"):
        prefix = entry[:-1]
        return [f for f in folders if f.startswith(prefix)]
    return [entry]


def allows(source_folder, target, rules):
    target_folder = folder_of(target, rules)
    if target_folder == source_folder:
        return True
    for entry in rules[source_folder]:
        for e in expand(entry, rules):
            if e == target_folder or e == target:
                return True
    return False


def table_cycles(rules):
    """Pairs of folders the table lets include each other, directly or through others."""
    graph = {}
    for folder, allowed in rules.items():
        targets = set()
        for entry in allowed:
            for e in expand(entry, rules):
                owner = e if e in rules else folder_of(e, rules)
                if owner and owner != folder:
                    targets.add(owner)
        graph[folder] = targets

    def reaches(start, goal):
        seen, todo = set(), [start]
        while todo:
            node = todo.pop()
            if node == goal:
                return True
            if node in seen:
                continue
            seen.add(node)
            todo.extend(graph.get(node, ()))
        return False

    problems = []
    for folder, targets in graph.items():
        for t in sorted(targets):
            if reaches(t, folder):
                problems.append((folder, t))
    return problems


def sources(root):
    for base, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                full = os.path.join(base, name)
                yield os.path.relpath(full, root).replace(os.sep, "/"), full


def includes(full):
    with open(full, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def rule_text(folder, rules):
    allowed = rules[folder]
    return f"{folder} may include only itself" + (", " + ", ".join(allowed) if allowed else "")


def check(root, rules):
    problems = []
    for a, b in table_cycles(rules):
        problems.append(f"rules: {a} and {b} may include each other (the table must point one way)")
    for rel, full in sources(root):
        source_folder = folder_of(rel, rules)
        if source_folder is None:
            problems.append(f"{rel}: its folder has no row in the include rules")
            continue
        for number, target in includes(full):
            if "/" not in target:
                problems.append(f"{rel}:{number}: includes \"{target}\" without its folder "
                                "(write the path from the source root)")
                continue
            if folder_of(target, rules) is None:
                problems.append(f"{rel}:{number}: includes \"{target}\", in no folder of the include rules")
                continue
            if not allows(source_folder, target, rules):
                problems.append(f"{rel}:{number}: includes \"{target}\"; {rule_text(source_folder, rules)}")
    return problems


def arrows(root, rules):
    counts = {}
    for rel, full in sources(root):
        source_folder = folder_of(rel, rules)
        if source_folder is None:
            continue
        for _, target in includes(full):
            target_folder = folder_of(target, rules)
            if target_folder and target_folder != source_folder:
                key = (source_folder, target_folder)
                counts[key] = counts.get(key, 0) + 1
    return counts


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    project = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description="Checks the include rules of the source tree.")
    parser.add_argument("--root", default=os.path.join(project, "src"), help="the source root (default: src)")
    parser.add_argument("--rules", default=os.path.join(project, "docs", "architecture.md"),
                        help="the file holding the include rules table (default: docs/architecture.md)")
    parser.add_argument("--arrows", action="store_true", help="print the include arrows between folders")
    args = parser.parse_args(argv)
    try:
        rules = read_rules(args.rules)
    except RulesError as e:
        print(f"check_layering: {e}", file=sys.stderr)
        return 2
    if not os.path.isdir(args.root):
        print(f"check_layering: {args.root} is not a directory", file=sys.stderr)
        return 2
    if args.arrows:
        order = list(rules)
        for (a, b), n in sorted(arrows(args.root, rules).items(), key=lambda kv: (order.index(kv[0][0]),
                                                                                  order.index(kv[0][1]))):
            print(f"{a} -> {b} ({n})")
        return 0
    problems = check(args.root, rules)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layering: {len(problems)} include(s) break the rules in {args.rules}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
