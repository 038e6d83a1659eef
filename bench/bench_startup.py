#!/usr/bin/python3
"""Start-up time, memory and idle CPU of the program beside a bare Qt WebEngine view, and beside Debian's
Chromium in app mode (what a user would run instead) when it is installed.

Start-up is measured from process start until the home page (the demo help-desk) is loaded and has
connected its event stream to the demo server. Memory is the sum of PSS over the process and its
helper processes after 10 s idle. CPU is the share of one core used by the whole tree over 30 s idle
with the page loaded and no pop-up. Busy CPU is the CPU time of the whole tree over 20 s while the
home page is one that makes 25 small requests a second, as help-desk pages poll. Needs a desktop
(bench/run starts one). Prints figures only.

BENCH_COMPARE=/path/to/another/velmora-alarm runs that build too, as "other", in the same rounds (e.g. the
program before a change), so that both are measured under the same load of the machine.
"""
import http.server, json, os, shutil, signal, statistics, subprocess, sys, tempfile, threading, time, urllib.request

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


def chromium_command(url, profile):
    """Debian's Chromium in app mode on a fresh profile; None when it is not installed."""
    binary = shutil.which("chromium")
    if not binary:
        return None
    cmd = [binary, "--app=" + url, "--user-data-dir=" + profile, "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"]
    if os.geteuid() == 0:
        cmd.append("--no-sandbox")  # Chromium refuses to start as root with its sandbox
    return cmd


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


POLL_PAGE = b"""<!doctype html><title>poll</title><body>
<script>setInterval(() => fetch('/tick?' + Date.now()).then(r => r.text()), 40);</script>"""


class PollServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    ticks = 0

    def handle_error(self, request, client_address):
        pass  # a page that goes away mid-request is no error here


class PollHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path.startswith("/tick"):
            self.server.ticks += 1
            body, kind = b'{"ok":true,"n":%d}' % self.server.ticks, "application/json"
        else:
            body, kind = POLL_PAGE, "text/html"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def polling_run(cmd, cwd, env, poll, settle):
    """Starts cmd on the polling page; once it has polled 25 times and then settled for settle seconds: the CPU
    seconds of its process tree over 20 s, the page's requests a second meanwhile, the tree's PSS and its number
    of processes."""
    poll.ticks = 0
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        t0 = time.monotonic()
        while poll.ticks < 25:
            if time.monotonic() - t0 > 60:
                raise RuntimeError("page never polled")
            time.sleep(0.05)
        time.sleep(settle)
        pids = tree(proc.pid)
        hz = os.sysconf("SC_CLK_TCK")
        c0, n0 = cpu_ticks(pids), poll.ticks
        time.sleep(20)
        cpu = (cpu_ticks(pids) - c0) / hz
        rate = (poll.ticks - n0) / 20
        return cpu, rate, pss_mib(proc.pid), len(tree(proc.pid))
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def busy_cpu(cmd, cwd, poll):
    """CPU seconds of the tree over 20 s while the page polls, and the page's requests a second."""
    env = dict(os.environ)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    cpu, rate, _, _ = polling_run(cmd, cwd, env, poll, settle=3)
    return cpu, rate


def busy(work):
    poll = PollServer(("127.0.0.1", 0), PollHandler)
    threading.Thread(target=poll.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{poll.server_address[1]}/"
    settings = os.path.join(work, "settings.dat")
    with open(settings, "rb") as f:
        saved = f.read()
    try:
        with open(settings, "wb") as f:
            f.write(b"\xef\xbb\xbfPROGRAM_ANASAYFA=" + url.encode() + b"\r\n")
        results = {}
        commands = [("bare", [os.path.join(BIN, "bench_bare_view"), url]),
                    ("program", [os.path.join(work, "velmora-alarm")])]
        if os.path.exists(os.path.join(work, "velmora-alarm-other")):
            commands.append(("other", [os.path.join(work, "velmora-alarm-other")]))
        for name, cmd in commands:
            results[name] = [busy_cpu(cmd, work, poll) for _ in range(max(1, RUNS // 2))]
        for name, runs in results.items():
            secs = [r[0] for r in runs]
            print(f"{name:8} busy page ({statistics.median(r[1] for r in runs):.0f} requests/s): CPU of the tree over 20 s"
                  f" median {statistics.median(secs):.2f} s (min {min(secs):.2f}, max {max(secs):.2f})  (n={len(runs)})")
        for name in results:
            if name != "bare":
                print(f"ratio {name}/bare: busy CPU {statistics.median(r[0] for r in results[name]) / statistics.median(r[0] for r in results['bare']):.2f}")
    finally:
        with open(settings, "wb") as f:
            f.write(saved)
        poll.shutdown()


def main():
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "demo", "server.py")],
                              stdout=subprocess.PIPE, text=True)
    base = server.stdout.readline().strip()
    work = tempfile.mkdtemp(prefix="velmora-bench-")
    try:
        shutil.copy(os.path.join(BIN, "velmora-alarm"), work)
        other = os.environ.get("BENCH_COMPARE")
        if other:
            # Beside the program, so that it finds the same settings, sound and dictionaries.
            shutil.copy(other, os.path.join(work, "velmora-alarm-other"))
        shutil.copy(os.path.join(BIN, "notify.wav"), work)
        os.symlink(os.path.join(BIN, "qtwebengine_dictionaries"), os.path.join(work, "qtwebengine_dictionaries"))
        with open(os.path.join(work, "settings.dat"), "wb") as f:
            f.write(b"\xef\xbb\xbfPROGRAM_ANASAYFA=" + base.encode() + b"\r\n")
        if os.environ.get("BENCH_PART") == "busy":
            busy(work)
            return 0
        startup_only = os.environ.get("BENCH_PART") == "startup"
        results = {"bare": [], "program": []}
        if other:
            results["other"] = []
        if chromium_command(base, work):
            results["chromium"] = []
        cpu = {}
        for i in range(RUNS):
            last = i == RUNS - 1
            results["bare"].append(run_once([os.path.join(BIN, "bench_bare_view"), base], work, base, last))
            results["program"].append(run_once([os.path.join(work, "velmora-alarm")], work, base, last))
            if other:
                results["other"].append(run_once([os.path.join(work, "velmora-alarm-other")], work, base, last))
            if "chromium" in results:
                profile = tempfile.mkdtemp(prefix="chromium-", dir=work)
                results["chromium"].append(run_once(chromium_command(base, profile), work, base, last))
        for name in results:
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
        print(f"ratio program/bare: start-up {sp / sb:.2f}, PSS {mp / mb:.2f} ({mp - mb:+.1f} MiB)")
        if other:
            so = statistics.median(r[0] for r in results["other"])
            mo = statistics.median(r[1] for r in results["other"])
            print(f"ratio other/bare: start-up {so / sb:.2f}, PSS {mo / mb:.2f} ({mo - mb:+.1f} MiB)")
        if "chromium" in results:
            sc = statistics.median(r[0] for r in results["chromium"])
            mc = statistics.median(r[1] for r in results["chromium"])
            print(f"ratio chromium/bare: start-up {sc / sb:.2f}, PSS {mc / mb:.2f} ({mc - mb:+.1f} MiB)")
        if not startup_only:
            busy(work)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
