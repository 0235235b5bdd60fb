#!/usr/bin/env python3
"""The modders' documents hold together: every relative link and anchor in README.md,
CONTRIBUTING.md, CHANGELOG.md and docs/*.md leads to a file or heading that exists, and each
text has one home: README.md shares no run of eight words with the players' read-mes in
packaging/, and no two of the modders' documents share one. README.md's table of what each
script installs holds what scripts/common.sh installs for it.
  check_docs.py [ROOT]"""

import os
import re
import sys

RUN = 8
MODDERS = ["README.md", "CONTRIBUTING.md", "CHANGELOG.md"]
PLAYERS = ["packaging/OffHandHolster-README.txt",
           "packaging/OffHandHolster-recorder-README.txt",
           "packaging/OffHandHolster-Tandrel-README.txt"]

INLINE_LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
REFERENCE_LINK = re.compile(r"^\s*\[[^\]]+\]:\s+(\S+)")
CODE_SPAN = re.compile(r"`[^`]*`")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")


def prose_lines(text):
    """The lines outside fenced code, each with its number."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchors(text):
    """The anchors that a Markdown renderer gives the headings, as GitHub makes them."""
    found = set()
    seen = {}
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        title = CODE_SPAN.sub(lambda span: span.group(0)[1:-1], match.group(2))
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        found.add(slug if count == 0 else "%s-%d" % (slug, count))
    return found


def check_links(root, name, text):
    problems = []
    for number, line in prose_lines(text):
        bare = CODE_SPAN.sub("", line)
        targets = INLINE_LINK.findall(bare)
        reference = REFERENCE_LINK.match(bare)
        if reference:
            targets.append(reference.group(1))
        for target in targets:
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # a web address or mail: not this tree's to check
            path, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(name), path)) if path else name
            full = os.path.join(root, where)
            if not os.path.exists(full):
                problems.append("%s:%d: the link %s leads to %s, which does not exist"
                                % (name, number, target, where))
                continue
            if anchor:
                if not where.endswith(".md") or not os.path.isfile(full):
                    problems.append("%s:%d: the link %s has an anchor into %s, which has no headings"
                                    % (name, number, target, where))
                elif anchor not in anchors(read(root, where)):
                    problems.append("%s:%d: the link %s: %s has no heading \"#%s\""
                                    % (name, number, target, where, anchor))
    return problems


def words(text):
    """The text's words with the line each stands on, in lower case, marks and paths' separators
    dropped, so that Markdown and plain text of the same sentence read alike; links by their
    text."""
    listed = []
    for number, line in enumerate(text.splitlines(), 1):
        line = re.sub(r"\]\([^)]*\)", "]", line)  # a link's target is no text of its own
        for word in re.findall(r"[a-z0-9]+", line.lower()):
            listed.append((word, number))
    return listed


def runs(listed):
    """Every run of RUN words, with the line where it begins."""
    found = {}
    for start in range(len(listed) - RUN + 1):
        run = " ".join(word for word, _ in listed[start:start + RUN])
        found.setdefault(run, listed[start][1])
    return found


def shared_runs(first_name, first, second_name, second):
    """One line per place where FIRST holds a run of RUN words that SECOND holds too."""
    theirs = runs(words(second))
    problems = []
    last_line = 0
    for run, line in sorted(runs(words(first)).items(), key=lambda item: item[1]):
        if run in theirs and line != last_line:
            problems.append("%s:%d: \"%s ...\" stands in %s too (line %d): give it one home"
                            % (first_name, line, run, second_name, theirs[run]))
            last_line = line
    return problems


PACKAGE = re.compile(r"missing\+=\(([^)]*)\)")
INSTALLS_HEADER = re.compile(r"^\|\s*script\s*\|\s*installs\s*\|")


def installed_packages(root):
    """What scripts/common.sh's missing_packages can install, by what ensure_tools is given:
    "" (the build's), "test" and "bench" (each adding to the last)."""
    tiers = {"": [], "test": [], "bench": []}
    inside, tier = False, ""
    for line in read(root, "scripts/common.sh").splitlines():
        if line.startswith("missing_packages()"):
            inside = True
        elif inside and line.startswith("}"):
            break
        elif inside:
            found = PACKAGE.search(line)
            if found:
                tiers["bench" if '!= bench' in line else tier] += found.group(1).split()
            if "return; }" in line:
                tier = "test"
    tiers["test"] = tiers[""] + tiers["test"]
    tiers["bench"] = tiers["test"] + tiers["bench"]
    return {name: set(packages) for name, packages in tiers.items()}


def check_packages(root, readme):
    """README.md's table of what each script installs holds what the scripts install."""
    tiers = installed_packages(root)
    given = {}  # each script that installs, and what it gives ensure_tools
    for name in sorted(os.listdir(os.path.join(root, "scripts"))):
        path = os.path.join(root, "scripts", name)
        if os.path.isfile(path) and name != "common.sh":
            for call in re.findall(r"(?:^|[\s(&;])ensure_tools\b ?(\w*)", read(root, "scripts/" + name),
                                   re.MULTILINE):
                given["scripts/" + name] = call
    rows, table, last = {}, False, set()
    for number, line in prose_lines(readme):
        if INSTALLS_HEADER.match(line):
            table = True
            continue
        if table and not line.startswith("|"):
            break
        if table and not line.startswith("|-"):
            cells = line.strip("|").split("|")
            tokens = CODE_SPAN.findall(cells[1])
            packages = {t[1:-1] for t in tokens if not t.startswith("`scripts/")}
            last = (last if cells[1].strip().startswith("those") else set()) | packages
            for script in CODE_SPAN.findall(cells[0]):
                rows[script[1:-1]] = (number, last)
    if not rows:
        return ["README.md: no table \"| script | installs |\" of the packages each script installs"]
    problems = []
    for script, tier in sorted(given.items()):
        if script not in rows:
            problems.append("README.md: the table of packages has no row for %s, which installs %s"
                            % (script, ", ".join(sorted(tiers[tier]))))
            continue
        number, named = rows[script]
        for what, names in (("installs", tiers[tier] - named), ("does not install", named - tiers[tier])):
            if names:
                problems.append("README.md:%d: %s %s %s (scripts/common.sh, missing_packages)"
                                % (number, script, what, ", ".join(sorted(names))))
    for script in sorted(set(rows) - set(given)):
        problems.append("README.md:%d: %s installs nothing" % (rows[script][0], script))
    return problems


def read(root, name):
    with open(os.path.join(root, name), encoding="utf-8") as handle:
        return handle.read()


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    docs = sorted("docs/" + name for name in os.listdir(os.path.join(root, "docs"))
                  if name.endswith(".md")) if os.path.isdir(os.path.join(root, "docs")) else []
    modders = MODDERS + docs
    texts = {name: read(root, name) for name in modders + PLAYERS}

    problems = []
    for name in modders:
        problems += check_links(root, name, texts[name])
    for players in PLAYERS:
        problems += shared_runs("README.md", texts["README.md"], players, texts[players])
    # The changelog tells what changed, in the words of its day: it may repeat a reference text.
    references = [name for name in modders if name != "CHANGELOG.md"]
    for index, first in enumerate(references):
        for second in references[index + 1:]:
            problems += shared_runs(first, texts[first], second, texts[second])

    problems += check_packages(root, texts["README.md"])

    for problem in problems:
        print("check_docs: " + problem)
    if problems:
        print("check_docs: %d problem(s) in the documents" % len(problems))
        return 1
    print("check_docs: %d documents: every link leads somewhere; README.md shares no %d-word run with the"
          " players' read-mes, nor any two documents one, and names the packages each script"
          " installs" % (len(modders), RUN))
    return 0


if __name__ == "__main__":
    sys.exit(main())
