#!/usr/bin/env python3
"""Tests of submissions/apply-fault, which makes the faulty solutions and the hostile
submissions from app/main.cpp: every fault still applies, and makes the same source, after an
edit elsewhere in main.cpp; a fault whose function or line is gone stops with its own name and
the function's. What the faulty solutions do when graded: KitTest.cpp and ClassTest.cpp."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
MAIN = HERE.parent.parent / "app" / "main.cpp"
APPLY = HERE / "submissions" / "apply-fault"

# Every fault, with the form of main.cpp it is made against: the faulty starters
# (submissions/starter-*) and the class's hostile submissions (class/) change the starter.
FAULTS = [(path, path.parent.name == "class" or path.name.startswith("starter-"))
          for path in sorted(HERE.glob("submissions/*.fault")) + sorted(HERE.glob("class/*.fault"))]

# An edit elsewhere: a comment block and a helper function, put after every function of
# main.cpp. The helper holds lines that faults name inside their own functions, and its
# comment is a banner as the sections of main.cpp have.
EDIT = """
// ---------------------------------------------------------------------------
// An edit elsewhere: a helper of its own, which no fault is about.
// ---------------------------------------------------------------------------
void helperOfTheEdit(int x, int y) {
    mv = viewRotation * Translate(-eye);
    glutSwapBuffers();
    glutPostRedisplay();
    yStart = y;
}""".splitlines()


def edited_elsewhere(text):
    """text with EDIT after each line that closes a function."""
    lines = []
    for line in text.splitlines():
        lines.append(line)
        if line == "}":
            lines += EDIT
    return "\n".join(lines) + "\n"


def without_edit(text):
    """text with every copy of EDIT taken out again."""
    lines = text.splitlines()
    out = []
    i = 0
    while i < len(lines):
        if lines[i:i + len(EDIT)] == EDIT:
            i += len(EDIT)
        else:
            out.append(lines[i])
            i += 1
    return "\n".join(out) + "\n"


class Faults(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.dir = Path(self.work.name)

    def tearDown(self):
        self.work.cleanup()

    def apply(self, fault, main, starter):
        """apply-fault's exit status, its error output and what it wrote."""
        out = self.dir / "out.cpp"
        out.unlink(missing_ok=True)
        run = subprocess.run([str(APPLY)] + (["--starter"] if starter else []) +
                             [str(fault), str(main), str(out)], capture_output=True, text=True)
        return run.returncode, run.stderr, out.read_text() if out.exists() else None

    def test_every_fault_survives_an_edit_elsewhere(self):
        self.assertGreater(len(FAULTS), 30)
        edited = self.dir / "edited.cpp"
        edited.write_text(edited_elsewhere(MAIN.read_text()))
        for fault, starter in FAULTS:
            with self.subTest(fault=fault.name):
                status, why, plain = self.apply(fault, MAIN, starter)
                self.assertEqual((status, why), (0, ""))
                status, why, made = self.apply(fault, edited, starter)
                self.assertEqual((status, why), (0, ""))
                self.assertNotEqual(made, plain)  # the edit is there
                self.assertEqual(without_edit(made), plain)

    def test_a_fault_that_no_longer_applies_names_itself_and_the_function(self):
        main = MAIN.read_text()
        v_line = "    vec4 v = vec4(cross(n, u), 0.0);  // already unit length: n and u are\n"
        dolly = "            // Exercise: move eye along the camera's line of sight.\n"
        cases = [
            # fault, main.cpp changed so: (old, new), the words of the failure
            ("tumble-crash", ("void tumble(mat4 rx, mat4 ry, vec4 tumblePoint) {",
                              "void turnView(mat4 rx, mat4 ry, vec4 tumblePoint) {"),
             "it defines no function tumble"),
            ("display-wrong-order", ("    mv = viewRotation * Translate(-eye);\n",
                                     "    mv = viewRotation * Translate(-1.0 * eye);\n"),
             "    mv = viewRotation * Translate(-eye);\nare not in the function display"),
            ("calcUVN-mirrored", (v_line, v_line * 2),
             "are in the function calcUVN more than once"),
            ("starter-motion-exits", (dolly, dolly.replace("along", "on")),
             dolly.strip() + "\nare not in the function motion"),
            ("starter-tumble-hangs", ("#include <iostream>\n", ""),
             "    #include <iostream>\nare not in the includes"),
        ]
        for name, (old, new), words in cases:
            with self.subTest(fault=name):
                fault = next(f for f in FAULTS if f[0].stem == name)
                self.assertIn(old, main)
                broken = self.dir / "main.cpp"
                broken.write_text(main.replace(old, new))
                status, why, made = self.apply(fault[0], broken, fault[1])
                self.assertEqual(status, 1)
                self.assertIsNone(made)
                self.assertIn(f"apply-fault: the fault {name} no longer applies", why)
                self.assertIn(words, why)
                self.assertIn(str(fault[0]), why)

    def test_a_fault_that_cannot_be_read_names_its_line(self):
        cases = [
            ("at the start of display insert:\n|     x();\n", ":3: no edit reads"),
            ("in display, after:\n|     glutSwapBuffers();\n",
             ':3: "in display, after:" wants "insert:"'),
            ("in display, before:\ninsert:\n|     x();\n",
             ':3: "in display, before:" names no line'),
            ("|     x();\n", ":3: text before any edit"),
        ]
        for body, words in cases:
            with self.subTest(body=body):
                fault = self.dir / "unread.fault"
                fault.write_text("unread: a fault written wrongly.\n\n" + body)
                status, why, made = self.apply(fault, MAIN, False)
                self.assertEqual(status, 1)
                self.assertIsNone(made)
                self.assertIn(str(fault) + words, why)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    os.environ.setdefault("PYTHONDONTWRITEBYTECODE", "1")
    unittest.main()
