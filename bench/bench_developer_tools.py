#!/usr/bin/python3
"""What the developer tools cost: the program with PROGRAM_GELISTIRICI_ARACLARI=0 and =1 beside the bare view
(bench_bare_view, maximised and drawn as the program's window is), in the same rounds, on a page that fetches a small
answer 25 times a second as help-desk pages poll. Per run: the CPU seconds of the whole process tree over 20 s,
then its PSS and its number of processes. Needs a desktop (bench/run starts one). Prints figures only.

Goal with the tools off: CPU at most 1.05 times the bare view's, PSS at most the bare view's + 10 MiB.
"""
import os, shutil, statistics, sys, tempfile, threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_startup import BIN, RUNS, PollHandler, PollServer, polling_run  # noqa: E402


def run(cmd, cwd, env, poll):
    # The program's own work after the first document (its channel, its watchers) is done 5 s after it.
    cpu, rate, pss, processes = polling_run(cmd, cwd, env, poll, settle=5)
    return cpu, pss, processes, rate


def main():
    poll = PollServer(("127.0.0.1", 0), PollHandler)
    threading.Thread(target=poll.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{poll.server_address[1]}/"
    work = tempfile.mkdtemp(prefix="velmora-bench-tools-")
    machine = os.path.join(work, "machine")  # no machine-wide settings files: only the ones written here
    os.mkdir(machine)
    try:
        modes = {}
        for name, on in (("tools-off", "0"), ("tools-on", "1")):
            folder = os.path.join(work, name)
            os.mkdir(folder)
            shutil.copy(os.path.join(BIN, "velmora-alarm"), folder)
            shutil.copy(os.path.join(BIN, "notify.wav"), folder)
            os.symlink(os.path.join(BIN, "qtwebengine_dictionaries"), os.path.join(folder, "qtwebengine_dictionaries"))
            with open(os.path.join(folder, "settings.dat"), "wb") as f:
                f.write(b"\xef\xbb\xbfPROGRAM_ANASAYFA=" + url.encode() + b"\r\nPROGRAM_GELISTIRICI_ARACLARI=" +
                        on.encode() + b"\r\n")
            modes[name] = ([os.path.join(folder, "velmora-alarm")], folder)
        modes["bare"] = ([os.path.join(BIN, "bench_bare_view"), "--drawn-as-program", url], work)
        env = dict(os.environ, XDG_CONFIG_DIRS=machine)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        results = {name: [] for name in ("bare", "tools-off", "tools-on")}
        for _ in range(max(1, RUNS // 2)):
            for name in results:
                cmd, cwd = modes[name]
                results[name].append(run(cmd, cwd, env, poll))
        for name, runs in results.items():
            cpu = [r[0] for r in runs]
            pss = [r[1] for r in runs]
            print(f"{name:9} polling page ({statistics.median(r[3] for r in runs):.0f} requests/s): CPU of the tree over"
                  f" 20 s median {statistics.median(cpu):.2f} s (min {min(cpu):.2f}, max {max(cpu):.2f}); PSS median"
                  f" {statistics.median(pss):.1f} MiB (min {min(pss):.1f}, max {max(pss):.1f}); processes"
                  f" {statistics.median(r[2] for r in runs):.0f}  (n={len(runs)})")
        bare_cpu = statistics.median(r[0] for r in results["bare"])
        bare_pss = statistics.median(r[1] for r in results["bare"])
        for name in ("tools-off", "tools-on"):
            c = statistics.median(r[0] for r in results[name])
            m = statistics.median(r[1] for r in results[name])
            print(f"ratio {name}/bare: polling CPU {c / bare_cpu:.2f}, PSS {m - bare_pss:+.1f} MiB")
    finally:
        poll.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
