#!/usr/bin/env python3
"""What a ctest run's JUnit file (ctest --output-junit) holds beside ctest's own report: the
reason each skipped GoogleTest case gave, the end of each failed test's output, and the files
of a failed test's assertions.

    ctest_results.py skipped JUNIT                   NAME<TAB>REASON, a line per skipped test
    ctest_results.py failed JUNIT                    the end of each failed test's output
    ctest_results.py failed-where JUNIT SOURCE_DIR   NAME<TAB>FILE<TAB>FILE..., a line per failed
                                                     test: its failed assertions' files, relative
                                                     to SOURCE_DIR (none for a test of another kind)
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

FAILURE_LINES = 40
# GoogleTest's line before a failed assertion's message; the path may hold spaces.
FAILURE = re.compile(r"^(.+):\d+: Failure$", re.MULTILINE)


def skip_reason(output: str) -> str:
    """The message a GoogleTest case gave to GTEST_SKIP (the line after "...: Skipped")."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped") and i + 1 < len(lines):
            return lines[i + 1].strip() or "no reason given"
    return "no reason given"


def read_cases(path: str):
    """(name, status, output) of each test; status is passed, failed or skipped."""
    cases = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name", "").split("  # ")[0]
        output = case.findtext("system-out") or ""
        if case.find("failure") is not None or case.get("status") == "fail":
            status = "failed"
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            status = "skipped"
        else:
            status = "passed"
        cases.append((name, status, output))
    return cases


def skipped(cases):
    return [f"{name}\t{skip_reason(output)}" for name, status, output in cases if status == "skipped"]


def failed(cases):
    lines = []
    for name, status, output in cases:
        if status == "failed":
            output_lines = output.rstrip().splitlines()
            shown = output_lines[-FAILURE_LINES:]
            lines.append(f"---- {name} failed:")
            if len(shown) < len(output_lines):
                lines.append(f"  ... {len(output_lines) - len(shown)} lines before these")
            lines.extend(shown)
    return lines


def failed_where(cases, source_dir: str):
    prefix = source_dir.rstrip("/") + "/"
    return ["\t".join([name, *sorted({m.group(1).removeprefix(prefix)
                                      for m in FAILURE.finditer(output)})])
            for name, status, output in cases if status == "failed"]


def main(argv) -> int:
    commands = {"skipped": 1, "failed": 1, "failed-where": 2}
    if len(argv) < 2 or commands.get(argv[0]) != len(argv) - 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        cases = read_cases(argv[1])
    except (OSError, ElementTree.ParseError) as e:
        print(f"ctest_results: {e}", file=sys.stderr)
        return 1
    if not cases:
        print(f"ctest_results: {argv[1]} lists no test", file=sys.stderr)
        return 1
    if argv[0] == "skipped":
        lines = skipped(cases)
    elif argv[0] == "failed":
        lines = failed(cases)
    else:
        lines = failed_where(cases, argv[2])
    print("\n".join(lines), end="\n" if lines else "")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
