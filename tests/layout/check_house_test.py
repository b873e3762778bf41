#!/usr/bin/env python3
"""The house checker refuses a tree that breaks its rules and passes one that keeps them."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "check-house")


def function(name, lines):
    """A C++ function of exactly the given number of lines."""
    body = ["    int value = %d;" % i for i in range(lines - 4)]
    return "\n".join(["int %s()" % name, "{"] + body + ["    return 0;", "}"]) + "\n"


def klass(name, methods):
    declared = ["    void Method%d();" % i for i in range(methods)]
    return "\n".join(["class %s", "{", "public:"] + declared + ["};"]) % name + "\n"


class CheckHouse(unittest.TestCase):
    def run_checker(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as out:
                    out.write(text)
            done = subprocess.run([sys.executable, CHECKER, "--root", root],
                                  capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_refuses_each_broken_rule_and_names_its_place(self):
        cases = [
            ({"src/lib/Long.cpp": function("Long", 61)},
             "src/lib/Long.cpp:1: function Long has 61 lines"),
            ({"tools/builder/Long.cpp": function("Long", 61)},
             "tools/builder/Long.cpp:1: function Long has 61 lines"),
            ({"src/lib/Many.h": klass("Many", 26)},
             "src/lib/Many.h:1: class Many has 26 methods"),
            ({"src/lib/Read.cpp": "// fopen() here\nvoid* f = fopen(\"a\", \"r\");\n"},
             "src/lib/Read.cpp:2: calls fopen()"),
            ({"tools/builder/Read.cpp": "#include <fstream>\n"},
             "tools/builder/Read.cpp:1: includes <fstream>"),
            ({"src/engine/Walk.cpp": "namespace fs = std::filesystem;\n"},
             "src/engine/Walk.cpp:1: uses std::filesystem"),
            ({"src/app/Proc.cpp": "const char* kTable = \"/proc/self/mountinfo\";\n"},
             "src/app/Proc.cpp:1: names the path /proc/self/mountinfo"),
            ({"src/window/Draw.cpp": "#include <FL/fl_draw.H>\n"},
             "src/window/Draw.cpp:1: includes the toolkit's <FL/fl_draw.H>"),
            ({"src/widgets/Screen.cpp": "#include <X11/Xlib.h>\n"},
             "src/widgets/Screen.cpp:1: includes the toolkit's <X11/Xlib.h>"),
        ]
        for files, expected in cases:
            with self.subTest(expected=expected):
                status, output = self.run_checker(files)
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_passes_a_tree_within_the_rules(self):
        status, output = self.run_checker({
            "src/lib/Fits.cpp": function("Fits", 60) + "// fopen(\"/proc/x\") in a comment\n"
                                "const char* kText = \"see /proc/self/exe or not\";\n",
            "src/lib/Fits.h": klass("Fits", 25),
            "src/platform/app/Message.h": klass("BMessage", 40),
            "src/platform/kernel/File.cpp": "#include <fstream>\nstd::ifstream in(\"/proc/x\");\n"
                                            "void* f = fopen(\"/proc/locks\", \"r\");\n",
            "src/platform/interface/Window.cpp": "#include <FL/Fl.H>\n#include <X11/Xlib.h>\n",
            "tests/lib/Big.cpp": function("Big", 200) + "#include <fstream>\n",
        })
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
