#!/usr/bin/python3
"""A working day, compressed: the program against the demo help-desk for BENCH_DAY_SECONDS (600), notices
at a steady BENCH_DAY_RATE a second (50), every renderer of the program killed every BENCH_DAY_KILL
seconds (90), and further faults at fixed points of the day: the help-desk server stopped for 20 s in the
middle and started again on its port, a burst of two kills 75 ms apart while the page loads again (at a
quarter of the day), and the page hung in an endless loop (at three quarters). Prints the notices sent,
those that reached the program, those shown as pop-ups, those the program counted as not shown ("N
bildirim gösterilemedi"), those lost (none of these), the time without a delivered notice after each fault
(from the fault; for the server, also from its return), the longest time without a new pop-up of the day's
notices, and the PSS of the program's process tree at the start, its peak and at the end. The operator
counts as present (a mouse move every 30 s), so that no pop-up waits for their return. Needs a desktop
(bench/run starts one). Prints figures only.
"""
import json, os, re, shutil, signal, subprocess, sys, tempfile, threading, time, urllib.error, urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_startup import BIN, ROOT, clients, pss_mib, tree  # noqa: E402

SECONDS = int(os.environ.get("BENCH_DAY_SECONDS", "600"))
RATE = int(os.environ.get("BENCH_DAY_RATE", "50"))
KILL_EVERY = int(os.environ.get("BENCH_DAY_KILL", "90"))
SERVER_DOWN = 20


def start_server(port):
    server = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "demo", "server.py"), "--port", str(port)],
                              stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def stop(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def renderers(pid):
    """The processes that the engine's zygotes (the program's children) forked: the renderers."""
    zygotes, children = set(), []
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/cmdline", "rb") as f:
                cmd = f.read()
            with open(f"/proc/{p}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        if parent == pid and b"--type=zygote" in cmd:
            zygotes.add(p)
        else:
            children.append((p, parent))
    return [p for p, parent in children if parent in zygotes]


class Deliveries:
    """Reads the program's log: each notice that reached it, with the time it arrived; each of the day's
    notices that became a pop-up, and the counts of the reports of notices not shown."""

    line = re.compile(r"console: .*bildirim (\d+)-(\d+)")
    popup = re.compile(r"pop-up: Gün \| bildirim (\d+)-(\d+)")
    report = re.compile(r"pop-up: .* \| (\d+) bildirim gösterilemedi")

    def __init__(self, stream):
        self.times = []
        self.shown = []  # (time, batch, n)
        self.not_shown = 0
        self.last_report = 0.0
        self.lock = threading.Lock()
        threading.Thread(target=self.read, args=(stream,), daemon=True).start()

    def read(self, stream):
        for raw in stream:
            text = raw.decode("utf-8", "replace")
            m = self.line.search(text)
            if m:
                with self.lock:
                    self.times.append((time.monotonic(), int(m.group(1)), int(m.group(2))))
            m = self.popup.search(text)
            if m:
                with self.lock:
                    self.shown.append((time.monotonic(), int(m.group(1)), int(m.group(2))))
            m = self.report.search(text)
            if m:
                with self.lock:
                    self.not_shown += int(m.group(1))
                    self.last_report = time.monotonic()

    def last_popup(self):
        with self.lock:
            return max([t for t, _, _ in self.shown] + [self.last_report])

    def popups(self):
        with self.lock:
            return len({(b, n) for _, b, n in self.shown}), self.not_shown

    def longest_without_popup(self, start, end):
        with self.lock:
            times = [start] + sorted(t for t, _, _ in self.shown if start <= t <= end) + [end]
        return max(b - a for a, b in zip(times, times[1:]))

    def count(self):
        with self.lock:
            return len({(b, n) for _, b, n in self.times})

    def first_after(self, t, batch):
        """The first notice of a batch sent after the fault that arrived after t."""
        with self.lock:
            return next((x for x, b, _ in self.times if x > t and b > batch), None)


def main():
    server, base = start_server(0)
    port = int(base.rsplit(":", 1)[1].strip("/"))
    work = tempfile.mkdtemp(prefix="velmora-day-")
    proc = None
    try:
        shutil.copy(os.path.join(BIN, "velmora-alarm"), work)
        os.symlink(os.path.join(BIN, "qtwebengine_dictionaries"), os.path.join(work, "qtwebengine_dictionaries"))
        with open(os.path.join(work, "settings.dat"), "wb") as f:
            f.write(b"\xef\xbb\xbfPROGRAM_ANASAYFA=" + base.encode() + b"\r\n")
        env = dict(os.environ, QT_LOGGING_RULES="velmora.console.debug=true;velmora.popups.debug=true")
        proc = subprocess.Popen([os.path.join(work, "velmora-alarm")], cwd=work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deliveries = Deliveries(proc.stderr)
        t0 = time.monotonic()
        while clients(base) < 1:
            if time.monotonic() - t0 > 60:
                raise RuntimeError("page never loaded")
            time.sleep(0.05)
        time.sleep(5)
        pss_start = pss_peak = pss_mib(proc.pid)

        sent, batch = 0, 0
        faults = []  # (kind, when, back, batch): back is when the server was up again; batch the last one sent
        start = time.monotonic()
        next_kill = start + KILL_EVERY
        server_stop_at = start + SECONDS / 2
        burst_at = start + SECONDS / 4
        hang_at = start + SECONDS * 3 / 4
        next_sample = start + 10
        next_presence = start
        while time.monotonic() - start < SECONDS:
            tick = time.monotonic()
            batch += 1
            body = json.dumps({"ntype": 4, "ntitle": "Gün", "nmsg": f"bildirim {batch}-{{n}}"}).encode()
            try:
                req = urllib.request.Request(f"{base}api/flood?count={RATE}&over=1000", data=body, method="POST")
                with urllib.request.urlopen(req, timeout=5) as r:
                    sent += RATE * json.load(r)["delivered"]
            except (urllib.error.URLError, OSError):
                pass  # the server is down: nobody sends anything
            now = time.monotonic()
            if now >= next_kill:
                killed = renderers(proc.pid)
                for p in killed:
                    os.kill(p, signal.SIGKILL)
                faults.append((f"{len(killed)} renderers killed", now, now, batch))
                next_kill = now + KILL_EVERY
            if burst_at and now >= burst_at:
                # The page loads again after the first kill; the second comes while it is loading.
                first = renderers(proc.pid)
                for p in first:
                    os.kill(p, signal.SIGKILL)
                deadline = time.monotonic() + 5
                again = []
                while not again and time.monotonic() < deadline:
                    time.sleep(0.075)
                    again = [p for p in renderers(proc.pid) if p not in first]
                for p in again:
                    os.kill(p, signal.SIGKILL)
                faults.append((f"kills mid-load ({len(first)}+{len(again)})", now, now, batch))
                burst_at = None
            if hang_at and now >= hang_at:
                try:
                    req = urllib.request.Request(f"{base}api/hang", data=b"", method="POST")
                    urllib.request.urlopen(req, timeout=5).close()
                    faults.append(("page hung", now, now, batch))
                except (urllib.error.URLError, OSError):
                    pass
                hang_at = None
            if server_stop_at and now >= server_stop_at:
                stop(server)
                time.sleep(SERVER_DOWN)
                server, _ = start_server(port)
                faults.append(("server down 20 s", now, time.monotonic(), batch))
                server_stop_at = None
            if now >= next_presence:
                # The operator is at the desk: pop-ups that wait while nobody is there would hide the figures.
                subprocess.run(["xdotool", "mousemove_relative", "--", "1", "0"], check=False)
                subprocess.run(["xdotool", "mousemove_relative", "--", "-1", "0"], check=False)
                next_presence = now + 30
            if now >= next_sample:
                pss_peak = max(pss_peak, pss_mib(proc.pid))
                next_sample = now + 10
            time.sleep(max(0.0, 1.0 - (time.monotonic() - tick)))
        end = time.monotonic()
        # What waits drains, and the count of what was not shown is told once the queue is empty: the figures
        # are read once no pop-up has come for 20 s (at most 120 s).
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and time.monotonic() - deliveries.last_popup() < 20:
            time.sleep(0.5)
        pss_end = pss_mib(proc.pid)
        pss_peak = max(pss_peak, pss_end)
        got = deliveries.count()
        print(f"working day: {SECONDS} s, {RATE} notices/s sent while the page listens,"
              f" renderers killed every {KILL_EVERY} s, two kills mid-load once, the page hung once,"
              f" server down {SERVER_DOWN} s once")
        print(f"notices sent {sent}, reached the program {got} ({got / sent * 100 if sent else 0:.1f} %)")
        shown, not_shown = deliveries.popups()
        print(f"shown as pop-ups {shown}, counted as not shown {not_shown}, lost {got - shown - not_shown}"
              f" (reached, neither shown nor counted)")
        print(f"longest time without a new pop-up of the day's notices: "
              f"{deliveries.longest_without_popup(start, end):.1f} s")
        for kind, when, back, at_batch in faults:
            first = deliveries.first_after(back, at_batch)
            gap = f"{first - when:6.1f} s" if first else "   never"
            extra = f" ({first - back:.1f} s after its return)" if first and back != when else ""
            print(f"  at {when - start:6.1f} s {kind:18}: first notice after it {gap}{extra}")
        print(f"PSS of the tree: start {pss_start:.1f} MiB, peak {pss_peak:.1f} MiB, end {pss_end:.1f} MiB")
        print(f"program still running: {'yes' if proc.poll() is None else 'no'} (pid {proc.pid})")
    finally:
        if proc:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        stop(server)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
