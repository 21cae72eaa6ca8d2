#!/usr/bin/env python3
"""krvstat -H and -J: the page is well-formed, self-contained XHTML and both hold exactly the
figures of the text reports GRAPH1 to GRAPH8."""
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
        check(len(page.findall(".//s:svg", NS)) == 8, f"{args}: eight charts")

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
        for line in graph(1):
            if line.startswith(("First sample: ", "Last sample : ")):
                check(line in text, f"{args}: the page lacks '{line}'")
        os.chdir("/")


for case in ([], ["-A"], ["-N"], ["-A", "-N"]):
    run_case(case)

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
