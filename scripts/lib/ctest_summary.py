#!/usr/bin/env python3
"""One line for a ctest run, read from its JUnit file (ctest --output-junit): the counts, and
each skip with the reason the test gave and the run that covers it; with --failures, the
output of each test that failed instead, once over the builds that run the same tests.

    ctest_summary.py JUNIT_XML [--covered 'TEXT=TEST_SUFFIX=WHAT']...
    ctest_summary.py JUNIT_XML --failures [--build NAME --failed-so-far FILE]
    ctest_summary.py --failed-in FILE
    ctest_summary.py JUNIT_XML --failed-where SOURCE_DIR

A skip whose reason contains TEXT is covered by the tests of the same run whose names end
in TEST_SUFFIX (WHAT says how they run); the line says whether those passed.

With --failed-so-far, a test that failed in an earlier build (a line "NAME<TAB>BUILD" in
FILE) is not shown again, only counted; this build's failures are added to FILE. --failed-in
then lists each failed test once, with every build it failed in.

--failed-where prints each failed test as NAME<TAB>FILES: the files, relative to SOURCE_DIR,
of the assertions that failed, as GoogleTest prints them (none for a test of another kind).
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ElementTree

FAILURE_LINES = 60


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


def covering(reason: str, rules, cases) -> str:
    for text, suffix, what in rules:
        if text in reason:
            runs = [(name, status) for name, status, _ in cases if name.endswith(suffix)]
            if not runs:
                return f"meant for {what}, which did not run"
            verdict = "passed" if all(s == "passed" for _, s in runs) else "NOT passed"
            return f"covered by {', '.join(name for name, _ in runs)} ({what}, {verdict})"
    return "covered nowhere else"


def summary(cases, rules) -> str:
    counts = {s: sum(1 for _, status, _ in cases if status == s)
              for s in ("passed", "failed", "skipped")}
    line = f"{counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped"
    # The skips grouped by the run that covers them, each reason once with its count.
    groups = {}
    for _, status, output in cases:
        if status == "skipped":
            reason = skip_reason(output)
            reasons = groups.setdefault(covering(reason, rules, cases), {})
            reasons[reason] = reasons.get(reason, 0) + 1
    skips = ["; ".join(f'{n} x "{reason}"' for reason, n in reasons.items()) + f": {where}"
             for where, reasons in groups.items()]
    return line + (" (" + " | ".join(skips) + ")" if skips else "")


def detail(name: str, output: str) -> str:
    lines = output.rstrip().splitlines()
    shown = lines[-FAILURE_LINES:]
    cut = [f"  ... {len(lines) - len(shown)} lines before these"] if len(shown) < len(lines) else []
    return "\n".join([f"---- {name} failed:", *cut, *shown])


def read_failed_so_far(path: str):
    """(name, build) of each failure recorded in FILE, in order; none when it does not exist."""
    try:
        with open(path, encoding="utf-8") as file:
            return [tuple(line.rstrip("\n").split("\t", 1)) for line in file if "\t" in line]
    except FileNotFoundError:
        return []


def failures(cases, build=None, failed_so_far=None) -> str:
    """The output of each failed test not shown for an earlier build; records this build's."""
    earlier = {name for name, _ in read_failed_so_far(failed_so_far)} if failed_so_far else set()
    failed = [(name, output) for name, status, output in cases if status == "failed"]
    parts, again = [], []
    for name, output in failed:
        if name in earlier:
            again.append(name)
        else:
            earlier.add(name)
            parts.append(detail(name, output))
    if again:
        parts.append(f"---- also failed, as shown above: {', '.join(dict.fromkeys(again))}")
    if failed_so_far:
        with open(failed_so_far, "a", encoding="utf-8") as file:
            file.writelines(f"{name}\t{build}\n" for name, _ in failed)
    return "\n".join(parts)


def failed_in(failed_so_far: str) -> str:
    """Each failed test once, in the order they first failed, with the builds it failed in."""
    builds = {}
    for name, build in read_failed_so_far(failed_so_far):
        builds.setdefault(name, {})
        builds[name][build] = builds[name].get(build, 0) + 1
    return "\n".join(
        f"{name}: failed in " + ", ".join(b if n == 1 else f"{b} ({n} programs)" for b, n in where.items())
        for name, where in builds.items())


def failed_where(cases, source_dir: str) -> str:
    prefix = source_dir.rstrip("/") + "/"
    lines = []
    for name, status, output in cases:
        if status == "failed":
            files = sorted({m.group(1).removeprefix(prefix)
                            for m in re.finditer(r"^(.+):\d+: Failure$", output, re.MULTILINE)})
            lines.append(f"{name}\t{' '.join(files)}")
    return "\n".join(lines)


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("junit", nargs="?")
    parser.add_argument("--covered", action="append", default=[])
    parser.add_argument("--failures", action="store_true")
    parser.add_argument("--build", default="this build")
    parser.add_argument("--failed-so-far")
    parser.add_argument("--failed-in")
    parser.add_argument("--failed-where")
    args = parser.parse_args()
    if args.failed_in:
        print(failed_in(args.failed_in))
        return 0
    if not args.junit:
        parser.error("a JUnit file, or --failed-in FILE")
    rules = [tuple(rule.split("=", 2)) for rule in args.covered]
    if any(len(rule) != 3 for rule in rules):
        parser.error("--covered takes TEXT=TEST_SUFFIX=WHAT")
    try:
        cases = read_cases(args.junit)
    except (OSError, ElementTree.ParseError) as e:
        print(f"ctest_summary: {e}", file=sys.stderr)
        return 1
    if not cases:
        print(f"ctest_summary: {args.junit} lists no test", file=sys.stderr)
        return 1
    if args.failed_where:
        output = failed_where(cases, args.failed_where)
        print(output, end="\n" if output else "")
    elif args.failures:
        print(failures(cases, args.build, args.failed_so_far))
    else:
        print(summary(cases, rules))
    return 0


if __name__ == "__main__":
    sys.exit(main())
