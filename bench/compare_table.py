#!/usr/bin/python3
"""Turns the results of bench/compare into a Markdown table (medians, ratios to scrot), prints it
and, with --doc, puts it into that file between the markers of the side-by-side section."""
import argparse
import datetime
import json
import os
import platform
import statistics
import sys

BEGIN = "<!-- compare:begin -->"
END = "<!-- compare:end -->"
MB = 1024.0


def med(xs):
    return statistics.median(xs) if xs else None


def fmt_ms(v, scrot):
    if v is None:
        return "–"
    text = f"{v:.0f} ms" if v >= 10 else f"{v:.1f} ms"
    if scrot:
        text += f" ({v / scrot:.2f}×)"
    return text


def load_inproc(path):
    """Median real time and CPU time per benchmark name, from Google Benchmark's JSON."""
    out = {}
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return out
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") == "median":
            name = b["run_name"].replace("/process_time", "").replace("/real_time", "")
            out[name] = (b["real_time"], b["cpu_time"])
    return out


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()
    return (f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}; load average during the run "
            f"{load[0]:.1f} / {load[1]:.1f} / {load[2]:.1f} (1 / 5 / 15 min)")


def table(results, inproc):
    sizes = [f"{r['width']} × {r['height']}" for r in results]
    scrot = []
    for r in results:
        p = r.get("peers", {}).get("scrot -q 100", {})
        scrot.append(med(p.get("wall_ms", [])))
    rows = []

    def time_row(label, key, target):
        rows.append([label] + [fmt_ms(med(r.get(key, [])), s) for r, s in zip(results, scrot)] + [target])

    def cpu_row(label, key):
        cells = []
        for r in results:
            v = r.get(key)
            cells.append(f"{statistics.mean(v):.0f} ms" if v else "–")
        rows.append([label] + cells + ["–"])

    time_row("Hot key → overlay mapped", "hotkey_to_overlay_ms", "< 35 ms")
    cpu_row("… its CPU time, mean (whole process, until 100 ms after the map)", "hotkey_cpu_ms")
    time_row("Second press → main window mapped with the full-screen picture", "second_press_to_window_ms",
             "≤ 0.6 × scrot")
    cpu_row("… its CPU time, mean (whole process, until 100 ms after the map)", "second_press_cpu_ms")
    time_row("Region click (800 × 600) → main window mapped", "region_click_to_window_ms", "< 50 ms")
    time_row("\"Send Image\" of a full-screen picture → window in the tray (upload done)",
             "upload_click_to_tray_ms", "< 100 ms")
    time_row("Process start → main window mapped", "start_to_window_ms", "< 150 ms")

    def mem_row(label, fn, target):
        rows.append([label] + [fn(r) for r in results] + [target])

    mem_row("Resident memory, idle in the tray after start",
            lambda r: f"{med(r['idle_rss_kb']) / MB:.1f} MB" if r.get("idle_rss_kb") else "–", "< 40 MB")

    def after(r):
        if "rss_after_11_captures_kb" not in r:
            return "–"
        raw = r["width"] * r["height"] * 4 / (MB * MB)
        idle = r.get("idle_rss_before_captures_kb", 0) / MB
        got = r["rss_after_11_captures_kb"] / MB
        return f"{got:.1f} MB (idle + {(got - idle) / raw:.2f} × raw picture)"

    mem_row("Resident memory in the tray after eleven full-screen captures with strokes", after,
            "< idle + 2.5 × raw")

    def inproc_row(label, names, target):
        cells = []
        for r in results:
            key = names.format(w=r["width"], h=r["height"])
            v = inproc.get(key)
            cells.append(f"{v[0]:.1f} ms (CPU {v[1]:.1f} ms)" if v else "–")
        rows.append([label] + cells + [target])

    inproc_row("Hand-off in-process (JPEG, two files, picture shown; fake display)", "BM_HandOff/{w}/{h}", "–")
    inproc_row("\"Save Image\" in-process (BMP round trip, JPEG 100, file; dialog answered at once)",
               "BM_SaveImage/{w}/{h}", "–")

    peer_names = []
    for r in results:
        for n in r.get("peers", {}):
            if n not in peer_names:
                peer_names.append(n)
    for n in peer_names:
        cells = []
        for r, s in zip(results, scrot):
            p = r.get("peers", {}).get(n)
            if not p:
                cells.append("–")
            elif p.get("error"):
                cells.append("cannot run here: " + p["error"].replace("|", "/").replace("\n", " "))
            else:
                cells.append(fmt_ms(med(p["wall_ms"]), s) + f", CPU {med(p['cpu_ms']):.0f} ms")
        rows.append([f"`{n}` (whole process, screen to file)"] + cells + ["–"])

    errors = [f"- {s}: {r['error']}" for s, r in zip(sizes, results) if r.get("error")]
    head = ["Figure (median of at least seven)"] + sizes + ["Target at 1920 × 1080"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    if errors:
        lines += ["", "Runs that stopped early:"] + errors
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--doc", default="")
    ap.add_argument("--inproc", action="append", default=[], help="Google Benchmark JSON output")
    ap.add_argument("results", nargs="+")
    args = ap.parse_args()
    results = []
    for path in args.results:
        with open(path) as f:
            results.append(json.load(f))
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    reps = min(r.get("reps", 0) for r in results)
    text = "\n".join([
        BEGIN,
        f"Measured {now} by `bench/compare` ({reps} repetitions, medians; ratios in brackets are to "
        "`scrot -q 100` at the same size).",
        f"Machine: {machine()}.",
        "",
        table(results, {k: v for path in args.inproc for k, v in load_inproc(path).items()}),
        END,
    ])
    print(text)
    if args.doc:
        try:
            with open(args.doc) as f:
                doc = f.read()
        except OSError:
            doc = ""
        if BEGIN in doc and END in doc:
            doc = doc[:doc.index(BEGIN)] + text + doc[doc.index(END) + len(END):]
        else:
            doc = doc.rstrip("\n") + ("\n\n" if doc else "") + text + "\n"
        with open(args.doc, "w") as f:
            f.write(doc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
