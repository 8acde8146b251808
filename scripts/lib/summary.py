#!/usr/bin/env python3
"""The summary of one build's test run, from CTest's JUnit report (ctest --output-junit).

    summary.py REPORT TITLE SECONDS

Prints "TITLE: N passed, N failed, N skipped, in TIME", then each skipped test with the
reason it gave (GoogleTest's GTEST_SKIP message: the lines between "...: Skipped" and
"[  SKIPPED ]") and each failed test with the end of its output. Exits with 1 when a test
failed.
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
    skipped = 0
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        name = case.get("name", "").split("  # GetParam() = ")[0]
        output = case.findtext("system-out") or ""
        if case.find("skipped") is not None or case.get("status") == "disabled":
            skipped += 1
            notes.append(f"    skipped {name}: {skip_reason(output)}")
        elif case.get("status") == "run":
            passed += 1
        else:
            failed += 1
            failure = case.find("failure")
            message = failure.get("message", "") if failure is not None else ""
            notes.append(f"    FAILED {name}" + (f" ({message})" if message else ""))
            notes.extend(f"      | {line}" for line in output_end(output))
    print(f"{title}: {passed} passed, {failed} failed, {skipped} skipped, in {duration(seconds)}")
    for note in notes:
        print(note)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
