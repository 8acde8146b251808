"""A class at a glance: OUT/index.html and OUT/grades.csv, written by kit/grade from the
students' JSON results (OUT/students/NAME.json), the very numbers summary.txt shows.

index.html is one page that opens from disk: its style, its chart (SVG) and its few lines
of script are inside it, and it loads nothing but the students' pictures beside it. Every
text a student controls (the name, the words a check says of the program) is escaped.

grades.csv is what a gradebook imports: RFC 4180 (every field quoted where it must be, CRLF
line ends), UTF-8, one row per student.
"""

import base64
import csv
import hashlib
import html
import io
import os
import re
import urllib.parse

# ---- Kinds of fault

# A number as the checker writes one ("-0.447", "12", "nan", "inf"), not inside a word.
NUMBER = r"-?(?:\d+(?:\.\d+)?(?:e[-+]?\d+)?|nan|inf)"
# A vector "(0.97, 0, 0.243, 0)" and a matrix "[1 0 0 0; 0 0.894 -0.447 -2.236; ...]".
VECTOR = re.compile(r"\(\s*" + NUMBER + r"(?:\s*,\s*" + NUMBER + r")+\s*\)")
MATRIX = re.compile(r"\[\s*" + NUMBER + r"(?:[\s;]+" + NUMBER + r")*\s*\]")
# ("row 3" is the name of viewRotation's last row, not a number seen.)
LONE_NUMBER = re.compile(r"(?<![\w.])(?<!row )" + NUMBER + r"(?![\w.])")
# "1 degree", "1 unit", "1 press": once the number is gone, one kind with "3 degrees".
SINGULAR = re.compile(r"\bN (degree|unit|press|case|point)\b")
# When in the case it was seen: "at the first frame, ", "after the Right key, ", "after 4
# presses of the Down key (step 1 of 3), ". The step is the case's, the fault is what follows.
WHEN = re.compile(r"^(?:at the first frame|after [^,]*), ")


def fault_kind(words):
    """The kind of fault a failing case's words describe: the words with their numbers,
    vectors and matrices replaced (N, (...), [...]) and without the step they were seen at,
    so that "a turn of 3 degrees about the world's x axis" and "a turn of 1 degree about the
    world's x axis" are one kind."""
    text = MATRIX.sub("[...]", words)
    text = VECTOR.sub("(...)", text)
    text = LONE_NUMBER.sub("N", text)
    text = SINGULAR.sub(lambda m: "N " + (m.group(1) + "es" if m.group(1) == "press"
                                          else m.group(1) + "s"), text)
    return WHEN.sub("", text)


def failing(result):
    """The cases of a result that did not pass."""
    return [c for c in (result or {}).get("cases", []) if c.get("result") != "pass"]


def fault_groups(names, results):
    """The failing cases of the whole class grouped by function and kind of fault, commonest
    first: [{"function", "words", "example", "count", "students"}]; `count` counts cases,
    `students` names each student once, in the class's order."""
    groups = {}
    for name in names:
        for case in failing(results.get(name)):
            key = (case.get("function", ""), fault_kind(case.get("seen", "")))
            group = groups.setdefault(key, {"function": key[0], "words": key[1],
                                            "example": case.get("seen", ""), "count": 0,
                                            "students": []})
            group["count"] += 1
            if name not in group["students"]:
                group["students"].append(name)
    return sorted(groups.values(), key=lambda g: (-g["count"], g["function"], g["words"]))


# ---- What the class's results say

def printable(text):
    """A name or words as text that can be written: a file name's undecodable bytes as the
    replacement character."""
    return str(text).encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def functions_of(names, results):
    """The camera functions as the checker's results list them, with their maximum points."""
    for name in names:
        result = results.get(name)
        if result and result.get("functions"):
            return [(f["name"], f.get("max_points", 0)) for f in result["functions"]]
    return []


def points_of(result):
    """{function: points} of a result, {} when there is none."""
    return {f["name"]: f.get("points", 0) for f in (result or {}).get("functions", [])}


def note_of(result):
    if not result or not result.get("functions"):
        return "not checked"
    if result.get("stopped"):
        return "stopped the checker"
    if not result.get("built", True):
        return "does not build"
    return ""


# ---- grades.csv

# A field a spreadsheet would take for a formula: shown as text, with a leading quote.
FORMULA_START = ("=", "+", "-", "@", "\t", "\r")


def csv_field(text):
    text = printable(text)
    return "'" + text if text.startswith(FORMULA_START) else text


def grades_csv(names, results):
    """One row per student: name, points per function, total, maximum. A student without a
    result has empty points (no grade), not 0."""
    functions = functions_of(names, results)
    maximum = sum(m for _, m in functions)
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(["student"] + [f for f, _ in functions] + ["total", "maximum"])
    for name in names:
        result = results.get(name)
        if not result or not result.get("functions"):
            writer.writerow([csv_field(name)] + [""] * (len(functions) + 1) + [maximum])
            continue
        points = points_of(result)
        totals = result.get("totals", {})
        writer.writerow([csv_field(name)] + [points.get(f, 0) for f, _ in functions] +
                        [totals.get("points", 0), totals.get("max_points", maximum)])
    return out.getvalue()


# ---- index.html

STYLE = """
body { font: 15px/1.4 sans-serif; margin: 1.5em auto; max-width: 70em; padding: 0 1em; color: #222; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; } h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
#grades th { cursor: pointer; user-select: none; }
#grades th[aria-sort="ascending"]::after { content: " \\25b2"; }
#grades th[aria-sort="descending"]::after { content: " \\25bc"; }
td.number { text-align: right; }
.wrong { color: #a40000; } .done { color: #06600a; }
.words { font-family: monospace; font-size: 0.9em; white-space: pre-wrap; word-break: break-word; }
section.student { border-top: 1px solid #ccc; margin-top: 1em; }
img { max-width: 100%; border: 1px solid #ccc; display: block; margin: 0.3em 0; }
"""

# Sorts the table by the column whose heading is clicked: numbers as numbers (a cell's
# data-sort, an empty one last), the rest as text; a second click reverses.
SCRIPT = """
"use strict";
(function () {
  const table = document.getElementById("grades");
  const headings = Array.from(table.tHead.rows[0].cells);
  headings.forEach(function (heading, column) {
    heading.addEventListener("click", function () {
      const ascending = heading.getAttribute("aria-sort") !== "ascending";
      headings.forEach(function (h) { h.removeAttribute("aria-sort"); });
      heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const body = table.tBodies[0];
      const key = function (row) {
        const cell = row.cells[column];
        return cell.hasAttribute("data-sort") ? cell.getAttribute("data-sort") : cell.textContent;
      };
      const rows = Array.from(body.rows);
      rows.sort(function (a, b) {
        const x = key(a), y = key(b);
        const numbers = x !== "" && y !== "" && !isNaN(x) && !isNaN(y);
        const order = numbers ? Number(x) - Number(y) : x.localeCompare(y);
        return ascending ? order : -order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
})();
"""


def e(text):
    return html.escape(printable(text), quote=True)


def bar_chart(names, results, functions):
    """Per function, the share of students who have it done, as horizontal bars."""
    label_width, bar_width, row = 110, 420, 28
    height = row * len(functions) + 10
    width = label_width + bar_width + 160
    parts = [f'<svg id="pass-rates" xmlns="http://www.w3.org/2000/svg" width="{width}"'
             f' height="{height}" role="img" aria-label="students with each function done">']
    for i, (function, _) in enumerate(functions):
        done = sum(1 for n in names
                   if any(f["name"] == function and f.get("status") == "done"
                          for f in (results.get(n) or {}).get("functions", [])))
        share = done / len(names) if names else 0
        y = 5 + i * row
        parts.append(
            f'<g class="bar" data-function="{e(function)}" data-done="{done}"'
            f' data-students="{len(names)}">'
            f'<text x="0" y="{y + 17}" font-size="14">{e(function)}</text>'
            f'<rect x="{label_width}" y="{y}" width="{bar_width}" height="{row - 6}" fill="#eee"/>'
            f'<rect x="{label_width}" y="{y}" width="{bar_width * share:.1f}" height="{row - 6}"'
            f' fill="#3a7d44"/>'
            f'<text x="{label_width + bar_width + 8}" y="{y + 17}" font-size="14">{done} of'
            f' {len(names)} ({round(100 * share)}%)</text></g>')
    parts.append("</svg>")
    return "".join(parts)


def student_anchor(index):
    return f"student-{index}"


def pictures_link(name, case_id):
    """The relative address of a failing case's picture, students/NAME.pictures/ID.png."""
    return "students/" + link_part(name + ".pictures") + "/" + link_part(case_id + ".png")


def link_part(file_name):
    """A file name as part of a relative address: its bytes percent-encoded where they must be."""
    return urllib.parse.quote(str(file_name).encode("utf-8", "surrogateescape"))


def index_html(names, results, seed, folder):
    """The page. `folder` is the results folder, where pictures are looked for."""
    functions = functions_of(names, results)
    groups = fault_groups(names, results)
    # Each failing case names its group: fault-K, K its place in the list.
    group_of = {(g["function"], g["words"]): f"fault-{k}" for k, g in enumerate(groups)}
    anchors = {name: student_anchor(i) for i, name in enumerate(names)}
    out = ['<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n']
    script_hash = base64.b64encode(hashlib.sha256(SCRIPT.encode()).digest()).decode()
    # Nothing but this page's own style and script, and the pictures beside it.
    out.append('<meta http-equiv="Content-Security-Policy" content="default-src \'none\';'
               f' style-src \'unsafe-inline\'; script-src \'sha256-{script_hash}\'; img-src \'self\'">\n')
    out.append(f"<title>Camera exercise: {len(names)} students</title>\n<style>{STYLE}</style>\n"
               "</head>\n<body>\n")
    out.append(f"<h1>Camera exercise: {len(names)} students</h1>\n")
    seed_words = f", seed {e(seed)}" if seed is not None else ""
    out.append(f"<p>Graded with the cases of one run{seed_words}; each student's files are in"
               " students/.</p>\n")

    out.append("<h2>Functions done</h2>\n" + bar_chart(names, results, functions) + "\n")

    out.append('<h2>Faults, commonest first</h2>\n<table id="faults">\n<thead><tr><th>cases</th>'
               "<th>function</th><th>what was seen</th><th>students</th></tr></thead>\n<tbody>\n")
    for group in groups:
        students = ", ".join(f'<a href="#{anchors[n]}">{e(n)}</a>' for n in group["students"])
        fault_id = group_of[(group["function"], group["words"])]
        out.append(f'<tr class="fault" id="{fault_id}" data-count="{group["count"]}">'
                   f'<td class="number">{group["count"]}</td><td>{e(group["function"])}</td>'
                   f'<td><span class="words kind">{e(group["words"])}</span><br><small>for example:'
                   f' <span class="words">{e(group["example"])}</span></small></td>'
                   f'<td data-students="{len(group["students"])}">{students}</td></tr>\n')
    out.append("</tbody>\n</table>\n")

    out.append('<h2>Grades</h2>\n<p>Click a heading to sort by it.</p>\n<table id="grades">\n'
               "<thead><tr><th>student</th>" +
               "".join(f"<th>{e(f)} ({m})</th>" for f, m in functions) +
               "<th>total</th><th>note</th></tr></thead>\n<tbody>\n")
    for name in names:
        result = results.get(name)
        points = points_of(result)
        statuses = {f["name"]: f.get("status", "") for f in (result or {}).get("functions", [])}
        cells = [f'<td data-sort="{e(name)}"><a href="#{anchors[name]}">{e(name)}</a></td>']
        for function, _ in functions:
            if function in points:
                cls = "done" if statuses[function] == "done" else "wrong"
                cells.append(f'<td class="number {cls}" data-sort="{points[function]}">'
                             f"{points[function]}</td>")
            else:
                cells.append('<td class="number" data-sort=""></td>')
        totals = (result or {}).get("totals", {})
        if points:
            cells.append(f'<td class="number total" data-sort="{totals.get("points", 0)}">'
                         f'{totals.get("points", 0)}/{totals.get("max_points", 0)}</td>')
        else:
            cells.append('<td class="number total" data-sort=""></td>')
        cells.append(f"<td>{e(note_of(result))}</td>")
        out.append('<tr class="student-row">' + "".join(cells) + "</tr>\n")
    out.append("</tbody>\n</table>\n")

    out.append("<h2>Each student</h2>\n")
    for name in names:
        result = results.get(name)
        totals = (result or {}).get("totals", {})
        out.append(f'<section class="student" id="{anchors[name]}">\n<h3>{e(name)}</h3>\n')
        note = note_of(result)
        if result and result.get("functions"):
            out.append(f'<p><span class="points">{totals.get("points", 0)}</span> of'
                       f' {totals.get("max_points", 0)} points; {totals.get("cases_passed", 0)} of'
                       f' {totals.get("cases", 0)} cases pass{"; " + e(note) if note else ""}.'
                       f"{' ' + e(result['stopped']) if result.get('stopped') else ''}</p>\n")
        else:
            out.append("<p>Not checked: its check ended before it said anything (see its"
                       " .txt file).</p>\n")
        files = [(ending, "students/" + link_part(name + ending))
                 for ending in (".txt", ".build.log")
                 if os.path.isfile(os.path.join(folder, "students", name + ending))]
        if files:
            out.append("<p>Its files: " + ", ".join(f'<a href="{e(link)}">{e(name + ending)}</a>'
                                                    for ending, link in files) + "</p>\n")
        cases = failing(result)
        if not cases:
            out.append("</section>\n")
            continue
        out.append("<ul>\n")
        pictures = os.path.join(folder, "students", name + ".pictures")
        for case in cases:
            fault_id = group_of[(case.get("function", ""), fault_kind(case.get("seen", "")))]
            out.append(f'<li class="failing-case" data-function="{e(case.get("function", ""))}"'
                       f' data-fault="{fault_id}"><b>{e(case.get("function", ""))}:'
                       f' {e(case.get("name", ""))}</b> ({e(case.get("result", ""))})<br>'
                       f'expected: <span class="words">{e(case.get("expected", ""))}</span><br>'
                       f'seen: <span class="words seen">{e(case.get("seen", ""))}</span>'
                       f' <a href="#{fault_id}">(its kind of fault)</a>')
            if os.path.isfile(os.path.join(pictures, str(case.get("id", "")) + ".png")):
                out.append(f'<img src="{e(pictures_link(name, case["id"]))}"'
                           ' alt="expected and seen, side by side" loading="lazy">')
            out.append("</li>\n")
        out.append("</ul>\n</section>\n")

    out.append(f"<script>{SCRIPT}</script>\n</body>\n</html>\n")
    return "".join(out)


def write(folder, names, results, seed, add):
    """Writes index.html and grades.csv into the results folder `folder`, each listed
    with add(relative) before it is written."""
    for relative, text in (("grades.csv", grades_csv(names, results)),
                           ("index.html", index_html(names, results, seed, folder))):
        add(relative)
        with open(os.path.join(folder, relative), "w", encoding="utf-8", newline="") as f:
            f.write(text)
