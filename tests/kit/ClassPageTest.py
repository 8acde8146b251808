#!/usr/bin/env python3
"""Tests of kit/classpage.py, what kit/grade writes for a whole class: the kinds of fault
the page groups failing cases by, grades.csv as a gradebook reads it, and index.html's
escaping of every text a student controls. The page in a browser: tests/web/classpage.mjs."""

import csv
import html.parser
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "kit"))
import classpage  # noqa: E402


def case(function, seen, result="fail", case_id="c"):
    return {"function": function, "id": case_id, "name": "a case", "result": result,
            "expected": "what was expected", "seen": seen, "seconds": 0.1}


def result(name, cases, points=None):
    functions = [{"name": f, "status": "done" if p == m else "wrong", "points": p, "max_points": m}
                 for f, p, m in (points or [("calcUVN", 0, 6), ("keySpecial", 0, 11)])]
    return {"program": name, "kit_version": "1", "seed": 5, "built": True, "functions": functions,
            "cases": cases,
            "totals": {"points": sum(f["points"] for f in functions),
                       "max_points": sum(f["max_points"] for f in functions),
                       "cases_passed": sum(c["result"] == "pass" for c in cases),
                       "cases": len(cases)}, "seconds": 3.0}


WORLD_X = ("a turn of {} about the world's x axis (the world turning clockwise seen from +x)"
           " and the eye did not move")


class KindsOfFault(unittest.TestCase):
    def test_words_of_one_kind(self):
        # Each pair differs in what a case happened to draw or do, not in the fault.
        pairs = [
            ("after the Up key, " + WORLD_X.format("3 degrees"),
             "after 4 presses of the Up key (step 1 of 3), " + WORLD_X.format("5 degrees")),
            (WORLD_X.format("1 degree"), WORLD_X.format("2.5 degrees")),
            ("after the left drag by (23, 0) pixels, no turn and the eye did not move",
             "at the first frame, no turn and the eye did not move"),
            ("rows u = (0.97, 0, 0.243, 0), v = (0.143, 0.809, -0.571, 0), n = (-0.196, 0.588,"
             " 0.784, 0), row 3 = (0, 0, 0, 1)",
             "rows u = (1, 0, 0, 0), v = (0, 1, 0, 0), n = (0, 0, 1, 0), row 3 = (0, 0, 0, 1)"),
            ("the marker's own matrix [1 0 0 0; 0 1 0 0; 0 0 1 -30; 0 0 0 1] again",
             "the marker's own matrix [0.839 0.244 0.487 -19.486; -0.095 0.946 -0.31 -9.615;"
             " -0.536 0.214 0.816 -28.773; 0 0 0 1] again"),
            ("the eye holding NaN: (nan, 20, 30)", "the eye holding NaN: (1, -inf, 30)"),
            ("not run to its end: the check's time (12 s) ran out",
             "not run to its end: the check's time (3 s) ran out"),
        ]
        for a, b in pairs:
            with self.subTest(a=a):
                self.assertEqual(classpage.fault_kind(a), classpage.fault_kind(b))

    def test_words_of_different_kinds(self):
        pairs = [
            (WORLD_X.format("3 degrees"), WORLD_X.format("3 degrees").replace("x axis", "y axis")),
            (WORLD_X.format("3 degrees"), WORLD_X.format("3 degrees").replace("clockwise",
                                                                              "counter-clockwise")),
            ("a turn of 3 degrees about the camera's own x axis (turning up)",
             "a turn of 3 degrees about the world's x axis (turning up)"),
            ("the eye moved 1 unit along -n", "the eye moved 1 unit along +n"),
            ("row 3 = (0, 0, 0, 1)", "row 3 = (0, 0, 1, 1) and row 2"),
        ]
        for a, b in pairs:
            with self.subTest(a=a):
                self.assertNotEqual(classpage.fault_kind(a), classpage.fault_kind(b))

    def test_numbers_and_brackets_are_replaced(self):
        self.assertEqual(classpage.fault_kind("after the Right key, " + WORLD_X.format("1 degree")),
                         WORLD_X.format("N degrees"))
        self.assertEqual(classpage.fault_kind("a view matrix [1 0; 0 1] with u = (1, 0, 0, 0), row 3"),
                         "a view matrix [...] with u = (...), row 3")
        # Words in parentheses stay.
        self.assertEqual(classpage.fault_kind("the program held the X server (XGrabServer)"),
                         "the program held the X server (XGrabServer)")

    def test_groups_across_students_commonest_first(self):
        names = ["ada", "bo", "cy"]
        results = {
            "ada": result("ada", [case("keySpecial", "after the Up key, " + WORLD_X.format("1 degree")),
                                  case("keySpecial", "after 3 presses of the Up key, " +
                                       WORLD_X.format("3 degrees")),
                                  case("calcUVN", "no turn and the eye did not move"),
                                  case("calcUVN", "all well", result="pass")]),
            "bo": result("bo", [case("keySpecial", "after the Up key, " + WORLD_X.format("2 degrees"))]),
            # The same words in another function's case are another group.
            "cy": result("cy", [case("keySpecial", "no turn and the eye did not move")]),
        }
        groups = classpage.fault_groups(names, results)
        self.assertEqual([(g["function"], g["count"], g["students"]) for g in groups],
                         [("keySpecial", 3, ["ada", "bo"]), ("calcUVN", 1, ["ada"]),
                          ("keySpecial", 1, ["cy"])])
        self.assertEqual(groups[0]["words"], WORLD_X.format("N degrees"))
        # A student with no result has no cases.
        self.assertEqual(classpage.fault_groups(["gone"], {"gone": None}), [])


class GradesFile(unittest.TestCase):
    def test_one_row_per_student_as_a_gradebook_reads_it(self):
        names = ["ada", "Zoë \"Z\", Ng", "=HYPERLINK(\"x\")", "gone", "broken"]
        results = {
            "ada": result("ada", [], [("calcUVN", 6, 6), ("keySpecial", 4, 11)]),
            names[1]: result(names[1], [], [("calcUVN", 0, 6), ("keySpecial", 11, 11)]),
            names[2]: result(names[2], [], [("calcUVN", 0, 6), ("keySpecial", 0, 11)]),
            "gone": None,
            "broken": dict(result("broken", [], [("calcUVN", 0, 6), ("keySpecial", 0, 11)]),
                           built=False),
        }
        text = classpage.grades_csv(names, results)
        # RFC 4180: CRLF after every record; fields with a comma or a quote in quotes, the
        # quote doubled.
        self.assertTrue(text.endswith("\r\n"))
        self.assertEqual(text.count("\r\n"), len(names) + 1)
        self.assertIn('"Zoë ""Z"", Ng",0,11,11,17\r\n', text)
        rows = list(csv.reader(io.StringIO(text, newline="")))
        self.assertEqual(rows[0], ["student", "calcUVN", "keySpecial", "total", "maximum"])
        self.assertEqual(rows[1], ["ada", "6", "4", "10", "17"])
        self.assertEqual(rows[2][0], 'Zoë "Z", Ng')
        # A name a spreadsheet would run as a formula is text.
        self.assertEqual(rows[3][0], "'=HYPERLINK(\"x\")")
        # No result: no grade (empty, not 0), the maximum still there.
        self.assertEqual(rows[4], ["gone", "", "", "", "17"])
        self.assertEqual(rows[5], ["broken", "0", "0", "0", "17"])
        # UTF-8 as written to disk.
        with tempfile.TemporaryDirectory() as folder:
            classpage.write(folder, names, results, 5, lambda _: None)
            with open(os.path.join(folder, "grades.csv"), "rb") as f:
                self.assertIn("Zoë".encode("utf-8"), f.read())


class Elements(html.parser.HTMLParser):
    """The elements of a page and the text of its scripts."""

    def __init__(self):
        super().__init__()
        self.tags = []
        self.scripts = 0
        self.handlers = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self.scripts += tag == "script"
        self.handlers += [name for name, _ in attrs if name.startswith("on")]


class Page(unittest.TestCase):
    def test_student_text_is_escaped(self):
        hostile = "<script>alert(1)</script>"
        words = "seen <img src=x onerror=alert(2)> & \"quoted\""
        names = [hostile, "ada"]
        results = {hostile: result(hostile, [case("calcUVN", words, case_id="<b>id")]),
                   "ada": result("ada", [case("keySpecial", words)])}
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "students", hostile + ".pictures"))
            with open(os.path.join(folder, "students", hostile + ".pictures", "<b>id.png"), "wb"):
                pass
            page = classpage.index_html(names, results, 5, folder)
        parsed = Elements()
        parsed.feed(page)
        self.assertEqual(parsed.scripts, 1)           # the page's own, for sorting
        self.assertEqual(parsed.handlers, [])
        self.assertNotIn("<img src=x", page)
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;", page)
        # The picture's link: relative, its name's characters percent-encoded.
        self.assertIn('src="students/%3Cscript%3Ealert%281%29%3C/script%3E.pictures/%3Cb%3Eid.png"',
                      page)
        self.assertNotIn("http:", page.replace('xmlns="http://www.w3.org/2000/svg"', ""))

    def test_a_name_that_is_no_utf8(self):
        # A file name's byte that is no UTF-8 (as os.listdir gives it): shown as the
        # replacement character, linked by its byte.
        name = "b\udcffo"
        results = {name: result(name, [case("calcUVN", "no turn", case_id="calcUVN-reset")])}
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "students", name + ".pictures"))
            open(os.path.join(folder, "students", name + ".pictures", "calcUVN-reset.png"), "w").close()
            classpage.write(folder, [name], results, 5, lambda _: None)
            with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
                page = f.read()
            with open(os.path.join(folder, "grades.csv"), encoding="utf-8", newline="") as f:
                grades = f.read()
        self.assertIn("<h3>b\ufffdo</h3>", page)
        self.assertIn('src="students/b%FFo.pictures/calcUVN-reset.png"', page)
        self.assertIn("b\ufffdo,0,0,0,17\r\n", grades)


if __name__ == "__main__":
    unittest.main()
