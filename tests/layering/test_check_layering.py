"""The include checker on small trees: what it lets through and what it refuses."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layering",
                       "check_layering.py")

RULES = """# Notes
<!-- include-rules:begin -->
| Folder | May include |
| --- | --- |
| `platform/core` | nothing |
| `platform/ui` | `platform/core` |
| `state` | `platform/*` |
| `level` | `state`, `platform/*` |
| `world` | `level/level.h`, `state`, `platform/*` |
<!-- include-rules:end -->
"""


def run(files, rules=RULES):
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "src")
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        os.makedirs(root, exist_ok=True)
        rules_path = os.path.join(tmp, "architecture.md")
        with open(rules_path, "w", encoding="utf-8") as f:
            f.write(rules)
        done = subprocess.run([sys.executable, CHECKER, "--root", root, "--rules", rules_path],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class IncludeRules(unittest.TestCase):
    def test_downward_includes_pass(self):
        code, out = run({
            "platform/core/engine.h": "#pragma once\n#include <vector>\n",
            "platform/ui/text.h": '#include "platform/core/engine.h"\n#include "platform/ui/canvas.h"\n',
            "state/coins.cpp": '#include "platform/ui/text.h"\n',
            "world/clock.cpp": '#include "level/level.h"\n#include "state/coins.h"\n',
        })
        self.assertEqual((code, out), (0, ""))

    def test_each_broken_rule_names_the_file_the_line_and_the_rule(self):
        cases = [
            ("an upward include from the platform",
             {"platform/core/engine.cpp": '#include <string>\n\n#include "state/saved_keys.h"\n'},
             'platform/core/engine.cpp:3: includes "state/saved_keys.h"; platform/core may include only itself'),
            ("a level header other than its face",
             {"world/clock.cpp": '#include "level/game_manager.h"\n'},
             'world/clock.cpp:1: includes "level/game_manager.h"; world may include only itself, level/level.h, '
             'state, platform/*'),
            ("the level reaching back into the world",
             {"level/end.cpp": '  #  include "world/clock.h"\n'},
             'level/end.cpp:1: includes "world/clock.h"; level may include only itself, state, platform/*'),
            ("a folder with no row",
             {"tools/gen.cpp": '#include "state/coins.h"\n'},
             "tools/gen.cpp: its folder has no row in the include rules"),
            ("an include without its folder",
             {"state/coins.cpp": '#include "coins.h"\n'},
             'state/coins.cpp:1: includes "coins.h" without its folder'),
            ("an include of a folder no row names",
             {"state/coins.cpp": '#include "third/x.h"\n'},
             'state/coins.cpp:1: includes "third/x.h", in no folder of the include rules'),
        ]
        for name, files, message in cases:
            with self.subTest(name):
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_a_table_that_points_both_ways_is_refused(self):
        rules = RULES.replace("| `level` | `state`, `platform/*` |", "| `level` | `world`, `state`, `platform/*` |")
        code, out = run({"state/coins.cpp": "\n"}, rules)
        self.assertEqual(code, 1, out)
        self.assertIn("rules: level and world may include each other", out)

    def test_a_file_without_the_table_cannot_be_checked(self):
        code, out = run({"state/coins.cpp": "\n"}, "# no table here\n")
        self.assertEqual(code, 2, out)
        self.assertIn("no include rules between", out)


if __name__ == "__main__":
    unittest.main()
