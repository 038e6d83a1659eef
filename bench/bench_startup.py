#!/usr/bin/python3
"""Start-up time, memory and idle CPU of the program beside a bare Qt WebEngine view.

Start-up is measured from process start until the home page (the demo help-desk) is loaded and has
connected its event stream to the demo server. Memory is the sum of PSS over the process and its
helper processes after 10 s idle. CPU is the share of one core used by the whole tree over 30 s idle
with the page loaded and no pop-up. Needs a desktop (bench/run starts one). Prints figures only.
"""
import json, os, shutil, signal, statistics, subprocess, sys, tempfile, time, urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
RUNS = int(os.environ.get("BENCH_RUNS", "5"))


def clients(base):
    with urllib.request.urlopen(base + "api/clients", timeout=5) as r:
        return json.load(r)["clients"]


def tree(pid):
    pids, frontier = {pid}, [pid]
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    while frontier:
        p = frontier.pop()
        for child, parent in parents.items():
            if parent == p and child not in pids:
                pids.add(child)
                frontier.append(child)
    return pids


def pss_mib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def run_once(cmd, cwd, base, measure_cpu=False):
    t0 = time.monotonic()
    env = dict(os.environ)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # as the program does for itself: Chromium needs it for root
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while clients(base) < 1:
            if time.monotonic() - t0 > 60:
                raise RuntimeError("page never loaded")
            time.sleep(0.01)
        started = time.monotonic() - t0
        time.sleep(10)
        pss = pss_mib(proc.pid)
        cpu = None
        if measure_cpu:
            pids = tree(proc.pid)
            hz = os.sysconf("SC_CLK_TCK")
            c0, w0 = cpu_ticks(pids), time.monotonic()
            time.sleep(30)
            cpu = (cpu_ticks(pids) - c0) / hz / (time.monotonic() - w0) * 100
        return started, pss, cpu
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        while clients(base) > 0:
            time.sleep(0.05)


def main():
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "demo", "server.py")],
                              stdout=subprocess.PIPE, text=True)
    base = server.stdout.readline().strip()
    work = tempfile.mkdtemp(prefix="velmora-bench-")
    try:
        shutil.copy(os.path.join(BIN, "velmora-alarm"), work)
        shutil.copy(os.path.join(BIN, "notify.wav"), work)
        os.symlink(os.path.join(BIN, "qtwebengine_dictionaries"), os.path.join(work, "qtwebengine_dictionaries"))
        with open(os.path.join(work, "settings.dat"), "wb") as f:
            f.write(b"\xef\xbb\xbfPROGRAM_ANASAYFA=" + base.encode() + b"\r\n")
        results = {"bare": [], "program": []}
        cpu = {}
        for i in range(RUNS):
            last = i == RUNS - 1
            results["bare"].append(run_once([os.path.join(BIN, "bench_bare_view"), base], work, base, last))
            results["program"].append(run_once([os.path.join(work, "velmora-alarm")], work, base, last))
        for name in ("bare", "program"):
            starts = [r[0] * 1000 for r in results[name]]
            psses = [r[1] for r in results[name]]
            cpu[name] = results[name][-1][2]
            print(f"{name:8} start-up median {statistics.median(starts):7.0f} ms (min {min(starts):.0f}, max {max(starts):.0f});"
                  f" PSS after 10 s median {statistics.median(psses):6.1f} MiB (min {min(psses):.1f}, max {max(psses):.1f});"
                  f" idle CPU over 30 s {cpu[name]:.2f} % of a core  (n={RUNS})")
        sb = statistics.median(r[0] for r in results["bare"])
        sp = statistics.median(r[0] for r in results["program"])
        mb = statistics.median(r[1] for r in results["bare"])
        mp = statistics.median(r[1] for r in results["program"])
        print(f"ratio program/bare: start-up {sp / sb:.2f}, PSS {mp / mb:.2f}")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
