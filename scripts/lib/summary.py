#!/usr/bin/env python3
"""The summary of one build's test run, from CTest's JUnit report (ctest --output-junit).

    summary.py REPORT TITLE SECONDS

Prints "TITLE: N passed, N failed, N skipped, in TIME", then one line per reason for a skip
(GoogleTest's GTEST_SKIP message: the lines between "...: Skipped" and "[  SKIPPED ]"):
the skipped test's name, or how many tests gave that reason and their suites, and each
failed test with the end of its output. Exits with 1 when a test failed.
"""
import sys
import xml.etree.ElementTree as ElementTree

SHOWN_LINES = 12  # of a failed test's output


def duration(seconds):
    return f"{seconds} s" if seconds < 60 else f"{seconds // 60} min {seconds % 60:02d} s"


def skip_reason(output):
    reason, inside = [], False
    for line in output.splitlines():
        if line.startswith("[  SKIPPED ]"):
            break
        if inside and line:
            reason.append(line)
        inside = inside or line.endswith(": Skipped")
    return " ".join(reason) or "(no reason given)"


def skipped_tests(names):
    """One test by its name; several by their number and their suites ("13 tests of Sandbox
    and Grading"), the suite being the name up to its first dot."""
    if len(names) == 1:
        return names[0]
    suites = list(dict.fromkeys(name.split(".")[0] for name in names))
    listed = suites[0] if len(suites) == 1 else ", ".join(suites[:-1]) + " and " + suites[-1]
    return f"{len(names)} tests of {listed}"


def output_end(output):
    # Without GoogleTest's own bracketed progress lines, which say nothing of the failure.
    lines = [line for line in output.splitlines()
             if line and not line.startswith("[")
             and not line.startswith(("Running main() from", "Note: Google Test filter"))]
    return lines[-SHOWN_LINES:]


def main():
    if sys.argv[1:] == ["--help"]:
        print(__doc__.strip())
        return 0
    if len(sys.argv) != 4 or sys.argv[1].startswith("-"):
        print("usage: summary.py REPORT TITLE SECONDS", file=sys.stderr)
        return 2
    report, title, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    passed, failed, notes = 0, 0, []
    skipped = {}  # reason: the names of the tests skipped for it, in the order of the report
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        name = case.get("name", "").split("  # GetParam() = ")[0]
        output = case.findtext("system-out") or ""
        if case.find("skipped") is not None or case.get("status") == "disabled":
            skipped.setdefault(skip_reason(output), []).append(name)
        elif case.get("status") == "run":
            passed += 1
        else:
            failed += 1
            failure = case.find("failure")
            message = failure.get("message", "") if failure is not None else ""
            notes.append(f"    FAILED {name}" + (f" ({message})" if message else ""))
            notes.extend(f"      | {line}" for line in output_end(output))
    count = sum(len(names) for names in skipped.values())
    print(f"{title}: {passed} passed, {failed} failed, {count} skipped, in {duration(seconds)}")
    for reason, names in skipped.items():
        print(f"    skipped {skipped_tests(names)}: {reason}")
    for note in notes:
        print(note)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
