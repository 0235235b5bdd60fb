#!/usr/bin/env python3
# Looks at the runner's pictures as a reader and as a browser does.
#   picture_look.py xml FILE.svg...
#       each is well-formed XML with only the picture's own elements and attributes, and
#       nothing in it loads from outside or runs
#   picture_look.py browser CHROMIUM WORK FILE.svg TIMELINE [--difference]
#       headless Chromium shows it with no script and no error; its screenshot is not blank,
#       the reach line, the shaded frames within reach and (--difference) the first
#       difference's line stand where the ride's timeline puts them; a save's hover text holds
#       what was saved
# Copyright (c) OffHandHolster contributors. MIT licence.
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
ELEMENTS = {"svg", "title", "desc", "defs", "pattern", "rect", "line", "circle", "path",
            "text", "g"}
ATTRIBUTES = {
    "width", "height", "viewBox", "role", "aria-labelledby", "font-family", "font-size",
    "font-weight", "id", "patternUnits", "patternTransform", "fill", "stroke", "stroke-width",
    "stroke-dasharray", "stroke-linejoin", "x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r",
    "d", "class", "text-anchor", "transform"}

failures = []


def fail(message):
    failures.append(message)
    print("picture_look: " + message, file=sys.stderr)


def check_xml(path):
    raw = open(path, "rb").read()
    try:
        raw.decode("ascii")
    except UnicodeDecodeError as error:
        fail("%s: a byte that is not ASCII: %s" % (path, error))
    # No document type, entity, CDATA section, comment or processing instruction of its own.
    if raw.count(b"<!") or raw.count(b"<?") != 1:
        fail("%s: a declaration or instruction besides the XML declaration" % path)
    try:
        root = ElementTree.fromstring(raw)
    except ElementTree.ParseError as error:
        fail("%s: not well-formed: %s" % (path, error))
        return
    if root.tag != SVG + "svg":
        fail("%s: the root is %s" % (path, root.tag))
    for element in root.iter():
        name = element.tag.replace(SVG, "")
        if name not in ELEMENTS:
            fail("%s: an element of its own: %s" % (path, element.tag))
        for attribute, value in element.attrib.items():
            if attribute not in ATTRIBUTES:
                fail("%s: an attribute of its own: %s on %s" % (path, attribute, name))
            if "url(" in value and not re.fullmatch(r"url\(#[A-Za-z]+\)", value):
                fail("%s: %s=%r loads from outside" % (path, attribute, value))
            if ":" in value:
                fail("%s: %s=%r names a scheme" % (path, attribute, value))


def chromium(program, work, *arguments):
    # A profile of its own each time, nothing fetched or synced; no sandbox only as root,
    # where Chromium will not start with one.
    profile = os.path.join(work, "chromium-profile-%d" % len(os.listdir(work)))
    command = [program, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--user-data-dir=" + profile, "--hide-scrollbars",
               "--force-device-scale-factor=1", "--enable-logging=stderr", "--v=0"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    # Its temporary folder short: the socket that Chromium makes there takes a path of at most
    # 107 bytes, which a test's deep TMPDIR leaves behind.
    short = tempfile.mkdtemp(prefix="offhand-chromium-", dir="/tmp")
    try:
        done = subprocess.run(command + list(arguments), capture_output=True, timeout=120,
                              env=dict(os.environ, TMPDIR=short))
    finally:
        shutil.rmtree(short, ignore_errors=True)
    if done.returncode != 0:
        fail("chromium exit code %d: %s" % (done.returncode, done.stderr[-2000:]))
    return done


def png_pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG" % path)
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: a PNG kind this reader does not take" % path)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def vermillion(pixel):
    r, g, b = pixel
    return r > 170 and 50 < g < 140 and b < 80


def hatched(pixel):
    r, g, b = pixel
    return b - r >= 30 and b > 200


def spans_in_reach(timeline, total):
    spans, start = [], None
    for line in timeline:
        match = re.match(r"\s*(\d+)\s+\S+\s+(.*)", line)
        if not match:
            continue
        frame, what = int(match.group(1)), match.group(2)
        if "within reach of the horse" in what:
            start = frame
        elif "out of reach" in what and start is not None:
            spans.append((start, frame - 1))
            start = None
    if start is not None:
        spans.append((start, total))
    return spans


def look_in_browser(program, work, path, timeline_path, difference):
    name = os.path.basename(path)
    timeline = open(timeline_path, encoding="ascii", errors="replace").read().splitlines()
    svg = ElementTree.parse(path).getroot()
    width, height = int(float(svg.get("width"))), int(float(svg.get("height")))

    # The laid-out document: Chromium's own, after it parsed and ran what it would.
    done = chromium(program, work, "--dump-dom", "file://" + os.path.abspath(path))
    dom = done.stdout.decode("utf-8", "replace")
    logged = done.stderr.decode("utf-8", "replace")
    if "parsererror" in dom or "<svg" not in dom:
        fail("%s: Chromium did not show it as an SVG: %s" % (name, dom[:300]))
    if re.search(r"<script|\son[a-z]+=", dom):
        fail("%s: a script in the page" % name)
    if re.search(r"CONSOLE|Uncaught|SyntaxError|This page contains the following errors", logged):
        fail("%s: Chromium reported an error: %s" % (name, logged[-1000:]))
    written = [(int(m.group(1)), m.group(2)) for m in
               (re.search(r'^\s*(\d+)\s.*?state file written: ("[^"]*")', line)
                for line in timeline) if m]
    if written:
        frame, content = written[0]
        hover = "<title>frame %d: state file saved: %s</title>" % (frame, content)
        if hover not in dom:
            fail("%s: no hover text %r on the save of frame %d" % (name, hover, frame))

    # What a person sees.
    shot = os.path.join(work, name + ".png")
    chromium(program, work, "--window-size=%d,%d" % (width, height), "--screenshot=" + shot,
             "file://" + os.path.abspath(path))
    if not os.path.isfile(shot):
        fail("%s: Chromium made no screenshot" % name)
        return
    rows = png_pixels(shot)
    if len(rows) < height or len(rows[0]) < width:
        fail("%s: a screenshot of %dx%d, not %dx%d" % (name, len(rows[0]), len(rows), width,
                                                       height))
        return
    pixels = [p for row in rows for p in row]
    inked = sum(1 for p in pixels if p != (255, 255, 255))
    if inked < len(pixels) // 20 or len(set(pixels)) < 8:
        fail("%s: the screenshot is as good as blank (%d inked pixels, %d colours)" %
             (name, inked, len(set(pixels))))

    chart = next(r for r in svg.iter(SVG + "rect") if r.get("stroke") == "#BBBBBB")
    left, top = float(chart.get("x")), float(chart.get("y"))
    plot, chart_height = float(chart.get("width")), float(chart.get("height"))
    end = re.search(r"^End after (\d+) frame", "\n".join(timeline), re.M)
    if not end:
        fail("%s: its timeline %s has no end line" % (name, timeline_path))
        return
    played = int(end.group(1))
    total = played
    heading = re.search(r"^Recording .*?, (\d+) frames?, ", timeline[0])
    if heading:  # a replay's axis runs to the recording's end
        total = max(total, int(heading.group(1)))

    def x_of(frame):
        return left + (frame - 0.5) * plot / total

    # The reach: a dashed line across the chart, between the scale's 1 and 10.
    ticks = {t.text: float(t.get("y")) - 4 for t in svg.iter(SVG + "text") if t.text in ("1", "10")
             and t.get("text-anchor") == "end"}
    reach_rows = [y for y in range(int(top), int(top + chart_height))
                  if sum(1 for x in range(int(left), int(left + plot)) if vermillion(rows[y][x]))
                  > plot * 0.4]
    if not reach_rows:
        fail("%s: no reach line across the chart" % name)
    elif not (ticks.get("10", 0) < reach_rows[0] < ticks.get("1", 0)):
        fail("%s: the reach line at y %d is not between the scale's 10 (%s) and 1 (%s)" %
             (name, reach_rows[0], ticks.get("10"), ticks.get("1")))

    # The frames within reach shaded, the others not.
    spans = spans_in_reach(timeline, played)
    if not spans:
        fail("%s: the timeline has no frames within reach to look for" % name)
    chart_rows = [y for y in range(int(top) + 2, int(top + chart_height) - 2)
                  if y not in reach_rows]
    outside, last = [], 0
    for first, end in spans:
        if first - last > 6:
            outside.append((last + 1 + first - 1) // 2)
        last = end
        middle = (first + end) // 2
        x = int(x_of(middle))
        share = sum(1 for y in chart_rows if hatched(rows[y][x])) / len(chart_rows)
        if share < 0.5:
            fail("%s: frame %d is within reach but its column is %.0f%% shaded" %
                 (name, middle, share * 100))
    if played - last > 6:
        outside.append((last + 1 + played) // 2)
    for middle in outside:
        x = int(x_of(middle))
        share = sum(1 for y in chart_rows if hatched(rows[y][x])) / len(chart_rows)
        if share > 0.1:
            fail("%s: frame %d is out of reach but its column is %.0f%% shaded" %
                 (name, middle, share * 100))

    # The first difference: a line down the whole picture at its frame, and nowhere else.
    lanes = range(int(top + chart_height) + 14, int(top + chart_height) + 120)

    def down(x):
        return sum(1 for y in lanes if vermillion(rows[y][x])) / len(lanes)

    lines = [x for x in range(int(left), int(left + plot)) if down(x) > 0.7]
    said = re.search(r"^Difference in frame (\d+)", "\n".join(timeline), re.M)
    if difference and not said:
        fail("%s: the replay's timeline tells no difference" % name)
    elif said:
        x = x_of(int(said.group(1)))
        if not lines or any(abs(at - x) > 3 for at in lines):
            fail("%s: the difference in frame %s is not drawn at x %.0f alone (lines at %s)" %
                 (name, said.group(1), x, lines))
    elif lines:
        fail("%s: a difference's line at %s, where the replay tells none" % (name, lines))
    print("picture_look: %s: %dx%d, %d inked pixels, reach at y %s, %d spans within reach%s" %
          (name, width, height, inked, reach_rows[:1], len(spans),
           ", the difference in frame " + said.group(1) if said else ""))


def main(arguments):
    if arguments[:1] == ["xml"]:
        for path in arguments[1:]:
            check_xml(path)
    elif arguments[:1] == ["browser"] and len(arguments) in (5, 6):
        look_in_browser(arguments[1], arguments[2], arguments[3], arguments[4],
                        arguments[5:] == ["--difference"])
    else:
        print(__doc__ or "usage: see the head of picture_look.py", file=sys.stderr)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
