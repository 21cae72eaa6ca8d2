#!/usr/bin/env python3
"""krvstat -H and -J: the page is well-formed, self-contained XHTML and both hold exactly the
figures of the text reports GRAPH1 to GRAPH8; the page's charts are captioned, the day charts run
on a calendar and the system and area charts show the largest twenty and the rest summed."""
import datetime
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

KRVSTAT = sys.argv[1]
NS = {"h": "http://www.w3.org/1999/xhtml", "s": "http://www.w3.org/2000/svg"}

# Markup characters, a CP437 letter and a control code in names; a line before the first
# header; a two-name "b" line; a system with only zero counters.
STA = (b"u 1 2 3 4 0 0 0 0 early \r\n"
       b"Statistics report of toss on Mon 02 Jan 2023 10:00:00\r\n"
       b"u 2048 1024 0 0 0 0 0 7 uplink via modem\r\n"
       b"v 10 20 0 0 0 0 1 1 up<&>\"link \r\n"
       b"a 5000 FIDO.\x01AREA\xe1\r\n"
       b"b 3 700 FIDO.ONE\r\n"
       b"Statistics report of toss on Tue 03 Jan 2023 11:00:00\r\n"
       b"b 2 300 FIDO.TWO fido.two\r\n"
       b"u 5000 9000 0 0 0 0 0 0 uplink \r\n"
       b"u 0 0 0 0 0 0 0 0 quiet \r\n"
       b"a 123456 BIG.AREA\r\n")

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def graph(n):
    with open(f"GRAPH{n}.TXT", "rb") as f:
        return f.read().decode("cp437").replace("\x01", "\u263a").split("\r\n")


def system_rows(n):
    lines = graph(n)
    rule = [i for i, l in enumerate(lines) if l == "-" * 77]
    return [(l[:14].strip(), l[14:28].strip(), l[28:]) for l in lines[rule[0] + 1:rule[1]]]


def area_rows(n):
    width = 10 if n == 4 else 7
    lines = graph(n)[2:]
    rows = []
    for l in lines[:lines.index("")]:
        rows.append((l[:width].strip(), l[width:width + 9].strip(), l[width + 9:]))
    return rows, lines[lines.index("") + 1]


def tables(page):
    out = []
    for t in page.iter("{%s}table" % NS["h"]):
        rows = [tuple(td.text or "" for td in tr.findall("h:td", NS)) for tr in t.findall("h:tr", NS)]
        out.append([r for r in rows if r])
    return out


def charts(page):
    """Caption and bar groups of every chart; a group is (what, values) as its tooltip says."""
    out = []
    for figure in page.iter("{%s}figure" % NS["h"]):
        groups = []
        for g in figure.iter("{%s}g" % NS["s"]):
            if g.find("s:title", NS) is None:
                continue
            what, values = g.find("s:title", NS).text.rsplit(": ", 1)
            groups.append((what, [int(v.split()[0].rstrip("k")) for v in values.split(", ")]))
        legend = [t.text for t in figure.findall("s:svg/s:g[@class='legend']/s:text", NS)]
        out.append((figure.findtext("h:figcaption", "", NS), groups, legend, figure))
    return out


def check_day_charts(args, page_charts, days):
    date = lambda text: datetime.datetime.strptime(text, "%d %b %Y").date()
    first, last = date(days[0]["date"]), date(days[-1]["date"])
    calendar = [first + datetime.timedelta(n) for n in range((last - first).days + 1)]
    for (caption, groups, legend, _), unit, fields in (
            (page_charts[0], 1024, ("bytesSent", "bytesReceived")),
            (page_charts[1], 1, ("messagesSent", "messagesReceived"))):
        check(caption.startswith(("Kilobytes", "Messages")) and caption.endswith("per day"), f"{args}: '{caption}'")
        check(legend == ["sent", "received"], f"{args}: day chart legend {legend}")
        check([date(what) for what, _ in groups] == calendar, f"{args}: the day chart skips or repeats days")
        sampled = {d["date"]: [d[f] // unit for f in fields] for d in days}
        check(all(values == sampled.get(what, [0, 0]) for what, values in groups),
              f"{args}: a day chart differs from the days of the JSON")


def run_case(args):
    with tempfile.TemporaryDirectory() as d:
        os.chdir(d)
        with open("KORVANE.STA", "wb") as f:
            f.write(STA)
        r = subprocess.run([KRVSTAT, "KORVANE.STA", *args, "1", "2", "3", "4", "5", "6", "7", "8",
                            "-H", "stats.html", "-Jstats.json"], capture_output=True)
        check(r.returncode == 0, f"{args}: exit code {r.returncode}")
        with open("stats.html", "rb") as f:
            raw = f.read()
        try:
            page = ET.fromstring(raw)
        except ET.ParseError as e:
            failures.append(f"{args}: page not well-formed: {e}")
            return
        with open("stats.json", encoding="utf-8") as f:
            figures = json.load(f)
        text = raw.decode("utf-8")
        check("<script" not in text and "src=" not in text and "href=" not in text and "@import" not in text,
              f"{args}: the page refers to something outside it")
        page_charts = charts(page)
        check(len(page.findall(".//s:svg", NS)) == len(page_charts) == 6, f"{args}: six charts, each in a figure")
        check(all(c[0] for c in page_charts), f"{args}: a chart without a caption")

        kb, messages = system_rows(1), system_rows(5)
        systems = figures["systems"]
        check([(str(s["kilobytesSent"]), str(s["kilobytesReceived"]), s["name"]) for s in systems] == kb,
              f"{args}: JSON kilobytes differ from GRAPH1")
        check([(str(s["messagesSent"]), str(s["messagesReceived"]), s["name"]) for s in systems] == messages,
              f"{args}: JSON messages differ from GRAPH5")
        page_tables = tables(page)
        check(page_tables[1] == [(a, b, c) for a, b, c in kb], f"{args}: page kilobytes differ from GRAPH1")
        check(page_tables[2] == messages, f"{args}: page messages differ from GRAPH5")

        for n, key, table in ((4, "bytes", 3), (8, "messages", 4)):
            rows, total_line = area_rows(n)
            check(page_tables[table] == rows, f"{args}: page areas differ from GRAPH{n}")
            listed = sorted((str(a[key]), f"{a[key + 'Share']:.1f}", a["name"].replace("\x01", "\u263a"))
                            for a in figures["areas"]["list"])
            check(listed == sorted((v, s.rstrip("%"), name) for v, s, name in rows),
                  f"{args}: JSON areas differ from GRAPH{n}")
            total = figures["areas"]["totalBytes" if n == 4 else "totalMessages"]
            check(str(total) in total_line, f"{args}: total {total} not in '{total_line}'")
            check(total_line in text, f"{args}: the page lacks '{total_line}'")

        days = figures["days"]
        for field in ("bytesSent", "bytesReceived", "messagesSent", "messagesReceived"):
            check(sum(d[field] for d in days) == sum(s[field] for s in systems), f"{args}: days do not add up ({field})")
        check([r[0] for r in page_tables[0]] == [d["date"] for d in days], f"{args}: page days differ from JSON")
        check_day_charts(args, page_charts, days)
        for chart, unit, key in ((page_charts[2], "kilobytes", "bytes"), (page_charts[3], "messages", "messages")):
            by_traffic = sorted(systems, key=lambda s: -(s[key + "Sent"] + s[key + "Received"]))
            check(chart[1] == [(s["name"], [s[unit + "Sent"], s[unit + "Received"]]) for s in by_traffic],
                  f"{args}: the system chart of {unit} differs from the JSON or is not sorted")
        for line in graph(1):
            if line.startswith(("First sample: ", "Last sample : ")):
                check(line in text, f"{args}: the page lacks '{line}'")
        os.chdir("/")


for case in ([], ["-A"], ["-N"], ["-A", "-N"]):
    run_case(case)

# Twenty-five systems and areas: the largest twenty, then the rest as one row; a long area name
# is shortened on the chart and whole in its tooltip.
LONG = "COMP.OS.LINUX.DEVELOPMENT.APPLICATIONS.AND.A.VERY.LONG.NAME"
MANY = [b"Statistics report of toss on Mon 02 Jan 2023 10:00:00"]
for n in range(25):
    MANY.append(b"u %d 0 0 0 0 0 0 0 sys%02d " % (((n * 7) % 25 + 1) * 2048, n))
    MANY.append(b"a %d %s" % (((n * 11) % 25 + 1) * 100, LONG.encode() if n == 9 else b"AREA.%02d" % n))
with tempfile.TemporaryDirectory() as d:
    os.chdir(d)
    with open("KORVANE.STA", "wb") as f:
        f.write(b"\r\n".join(MANY) + b"\r\n")
    subprocess.run([KRVSTAT, "KORVANE.STA", "-H", "stats.html"], capture_output=True)
    page_charts = charts(ET.parse("stats.html").getroot())
    caption, groups, _, _ = page_charts[2]
    kilobytes = sorted((((n * 7) % 25 + 1) * 2, f"sys{n:02d}") for n in range(25))[::-1]
    check("20 largest" in caption, f"top twenty: caption '{caption}'")
    check(groups == [(name, [kb, 0]) for kb, name in kilobytes[:20]] + [("5 other systems", [30, 0])],
          f"top twenty: the system chart holds {groups}")
    caption, groups, _, figure = page_charts[4]
    check(len(groups) == 21 and groups[0] == (LONG, [2500]), f"top twenty: the area chart holds {groups}")
    check(figure.find(".//s:g/s:text", NS).text == LONG[:31] + "\u2026", "top twenty: long name not shortened")
    os.chdir("/")

# Samples more than ten years apart (a wrong year in a header) are charted by sample day.
with tempfile.TemporaryDirectory() as d:
    os.chdir(d)
    with open("KORVANE.STA", "wb") as f:
        f.write(b"".join(b"Statistics report of toss on Mon 02 Jan %d 10:00:00\r\nu 1024 0 0 0 0 0 0 0 up \r\n" % year
                         for year in (1991, 2023)))
    subprocess.run([KRVSTAT, "KORVANE.STA", "-H", "stats.html"], capture_output=True)
    caption, groups, _, _ = charts(ET.parse("stats.html").getroot())[0]
    check(caption.endswith("per sample day (the samples span more than ten years)") and
          groups == [("02 Jan 1991", [1, 0]), ("02 Jan 2023", [1, 0])], f"a span of decades: {caption} {groups}")
    os.chdir("/")

# An output that cannot be written is named and fails the run; the reports are still made.
with tempfile.TemporaryDirectory() as d:
    os.chdir(d)
    with open("KORVANE.STA", "wb") as f:
        f.write(STA)
    r = subprocess.run([KRVSTAT, "KORVANE.STA", "1", "-H", "missing/stats.html"], capture_output=True, text=True)
    check(r.returncode == 2, f"unwritable page: exit code {r.returncode}")
    check("Cannot write output file missing/stats.html (error 3)" in r.stdout, f"unwritable page: {r.stdout}")
    check(os.path.exists("GRAPH1.TXT"), "unwritable page: GRAPH1.TXT still made")
    for option in ("-H", "-J"):
        r = subprocess.run([KRVSTAT, "KORVANE.STA", option, "./KORVANE.STA"], capture_output=True, text=True)
        check(r.returncode == 2 and "Will not write ./KORVANE.STA over the .sta file" in r.stdout,
              f"{option} over the statistics file: {r.returncode} {r.stdout}")
    with open("KORVANE.STA", "rb") as f:
        check(f.read() == STA, "the statistics file was overwritten")
    r = subprocess.run([KRVSTAT, "KORVANE.STA", "1", "-J"], capture_output=True, text=True)
    check("J option needs a file name" in r.stdout, f"-J without a file: {r.stdout}")
    os.chdir("/")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
