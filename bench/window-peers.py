#!/usr/bin/env python3
"""Whole-window figures on long lines and huge files, Ostrel beside peer editors, on Xvfb.

Generates the inputs (once, under build/bench-window/):
  oneline.js   one 13.3 MB line of real minified JavaScript (the minified files of the Debian
               packages libjs-jquery and libjs-d3, joined with ';' and repeated)
  log.txt      25 lines of 2 MB (a log whose lines are long runs of fields)
  lines-1M.c   1,000,000 lines of C
  huge.c       about 1,000 MB of C (lines-1M.c repeated)
then, for each round, starts every program on every input in turn (interleaved rounds, fresh
settings in a temporary HOME) and measures:
  window   seconds from launch until a window of the process is visible
  idle     seconds from launch until the process' CPU time stops growing
  C-End    seconds a Ctrl+End takes until the process is idle again
  key      seconds a typed character takes until idle again (median and max over KEYS keys, typed
           at the end of the text and then at its start)
  rss      peak resident memory (MB)
Usage: bench/window-peers.py [--rounds N] [--keys K] [--programs ostrel,geany,featherpad]
                             [--inputs oneline,log,lines1m,huge] [--timeout S]
Prints a Markdown table (ranges over the rounds). It never fails on a slow program: a phase that
does not end within the timeout is reported as "> S".
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "build", "bench-window")
TICK = os.sysconf("SC_CLK_TCK")


def make_inputs(names):
    os.makedirs(OUT, exist_ok=True)
    paths = {}
    if "oneline" in names:
        p = os.path.join(OUT, "oneline.js")
        if not os.path.exists(p):
            parts = []
            for f in ("/usr/share/javascript/jquery/jquery.min.js", "/usr/share/javascript/d3/d3.min.js"):
                with open(f, "rb") as fh:
                    parts.append(fh.read().replace(b"\r", b"").replace(b"\n", b" "))
            unit = b";".join(parts) + b";"
            target = 13_300_000
            data = (unit * (target // len(unit) + 1))[:target]
            with open(p, "wb") as fh:
                fh.write(data + b"\n")
        paths["oneline"] = p
    if "log" in names:
        p = os.path.join(OUT, "log.txt")
        if not os.path.exists(p):
            with open(p, "wb") as fh:
                for i in range(25):
                    line = bytearray()
                    n = 0
                    while len(line) < 2_000_000:
                        line += b"2026-12-18T03:%02d:%02d.%03d INFO worker[%d] request id=%d path=/api/v1/items/%d status=200 " % (
                            n // 3600 % 60, n // 60 % 60, n % 1000, i, n, n * 7)
                        n += 1
                    fh.write(bytes(line[:2_000_000]) + b"\n")
        paths["log"] = p
    if "lines1m" in names or "huge" in names:
        p = os.path.join(OUT, "lines-1M.c")
        if not os.path.exists(p):
            body = []
            i = 0
            while len(body) < 1_000_000:
                body += [
                    "/* item %d: adds up the values of a list */" % i,
                    "static int sum_%d(const int *values, int count) {" % i,
                    "  int total = 0;",
                    "  for (int k = 0; k < count; ++k) {",
                    "    if (values[k] > %d) total += values[k]; // large ones" % (i % 97),
                    "    else total -= 1;",
                    "  }",
                    '  printf("sum %%d\\n", total);',
                    "  return total;",
                    "}",
                ]
                i += 1
            with open(p, "w") as fh:
                fh.write("\n".join(body[:1_000_000]) + "\n")
        paths["lines1m"] = p
    if "huge" in names:
        p = os.path.join(OUT, "huge.c")
        if not os.path.exists(p):
            src = paths["lines1m"]
            size = os.path.getsize(src)
            with open(p, "wb") as out, open(src, "rb") as fh:
                chunk = fh.read()
                written = 0
                while written + size <= 1_000_000_000:
                    out.write(chunk)
                    written += size
        paths["huge"] = p
    return paths


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as fh:
            fields = fh.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except (OSError, IndexError):
        return None


def peak_rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as fh:
            for line in fh:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def window_of(pid, env):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                       capture_output=True, text=True)
    # The main window is the largest visible one.
    best, area = None, -1
    for w in r.stdout.split():
        g = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w], env=env, capture_output=True, text=True)
        kv = dict(l.split("=", 1) for l in g.stdout.split() if "=" in l)
        a = int(kv.get("WIDTH", 0)) * int(kv.get("HEIGHT", 0))
        if a > area:
            best, area = w, a
    return best if area >= 150000 else None  # not a progress box


def wait_idle(pid, start, timeout, quiet=0.4):
    """Seconds from `start` to the last growth of the CPU time, once it held still for `quiet`."""
    last = cpu_seconds(pid)
    last_growth = time.monotonic()
    while True:
        time.sleep(0.01)
        now = time.monotonic()
        c = cpu_seconds(pid)
        if c is None:
            return None
        if c != last:
            last, last_growth = c, now
        elif now - last_growth >= quiet:
            return last_growth - start
        if now - start > timeout:
            return float("inf")


def command(program, path):
    bins = {
        "ostrel": [os.path.join(ROOT, "build", "bin", "ostrel"), path],
        "geany": ["geany", "-i", "-m", "-n", "-p", "-s", path],
        "featherpad": ["featherpad", "--standalone", path],
    }
    return bins[program]


def run_one(program, path, keys, timeout, env):
    home = tempfile.mkdtemp(prefix="ostrel-bench-home-")
    e = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    t0 = time.monotonic()
    proc = subprocess.Popen(command(program, path), env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    res = {}
    try:
        wid = None
        while wid is None and time.monotonic() - t0 < timeout:
            wid = window_of(proc.pid, e)
            if wid is None:
                time.sleep(0.05)
        res["window"] = time.monotonic() - t0 if wid else float("inf")
        if wid is None:
            return res
        res["idle"] = wait_idle(proc.pid, t0, timeout)
        if res["idle"] == float("inf"):
            return res
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=e)
        wait_idle(proc.pid, time.monotonic(), timeout)

        def timed(*args):
            t = time.monotonic()
            subprocess.run(["xdotool", "key", *args], env=e)
            return wait_idle(proc.pid, t, timeout)

        res["ctrl_end"] = timed("ctrl+End")
        costs = []
        for i in range(keys):
            if i == keys // 2:
                timed("ctrl+Home")
            costs.append(timed("x"))
            if costs[-1] == float("inf"):
                break
        res["key_med"] = statistics.median(costs)
        res["key_max"] = max(costs)
    finally:
        res["rss"] = peak_rss_mb(proc.pid)
        proc.send_signal(signal.SIGKILL)
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    return res


def fmt_range(values, timeout, unit=""):
    vals = [v for v in values if v is not None]
    if not vals:
        return "—"
    if any(v == float("inf") for v in vals):
        return "> %g s" % timeout
    lo, hi = min(vals), max(vals)
    f = (lambda v: "%.0f" % v) if unit == "MB" else (lambda v: "%.2f" % v)
    return (f(lo) if f(lo) == f(hi) else "%s–%s" % (f(lo), f(hi))) + (" " + unit if unit else "")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=2)
    ap.add_argument("--keys", type=int, default=20)
    ap.add_argument("--programs", default="ostrel,geany,featherpad")
    ap.add_argument("--inputs", default="oneline,log,lines1m,huge")
    ap.add_argument("--timeout", type=float, default=120)
    a = ap.parse_args()
    inputs = a.inputs.split(",")
    paths = make_inputs(inputs)
    programs = [p for p in a.programs.split(",") if p == "ostrel" or shutil.which(p)]
    env = dict(os.environ)
    xvfb = None
    if "DISPLAY" not in env or os.environ.get("BENCH_OWN_XVFB"):
        # A display of its own, on a number the server picks among the free ones.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        env["DISPLAY"] = ":" + xvfb.stdout.readline().strip()
    results = {}
    try:
        for r in range(a.rounds):
            for name in inputs:
                for program in programs:
                    res = run_one(program, paths[name], a.keys, a.timeout, env)
                    results.setdefault((name, program), []).append(res)
                    print("round %d %s %s %s" % (r + 1, name, program, res), file=sys.stderr, flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
    print("| input | program | window s | idle s | Ctrl+End s | key median s | key max s | peak RSS |")
    print("|---|---|---|---|---|---|---|---|")
    for name in inputs:
        for program in programs:
            rs = results.get((name, program), [])
            col = lambda k, u="": fmt_range([x.get(k) for x in rs], a.timeout, u)
            print("| %s (%.1f MB) | %s | %s | %s | %s | %s | %s | %s |" % (
                name, os.path.getsize(paths[name]) / 1e6, program, col("window"), col("idle"), col("ctrl_end"),
                col("key_med"), col("key_max"), col("rss", "MB")))


if __name__ == "__main__":
    main()
