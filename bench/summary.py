#!/usr/bin/python3
"""Reads what bench/run's benchmarks printed (on stdin) and prints the headline figures in one table,
each beside its floor (a bare Qt WebEngine view measured in the same run), Debian's Chromium in app mode
where it was measured, and its target."""
import re, sys

text = sys.stdin.read()


def grab(pattern, group=1):
    m = re.search(pattern, text, re.M)
    return float(m.group(group)) if m else None


def fmt(v, unit, digits=1):
    return "—" if v is None else f"{v:.{digits}f} {unit}"


lat_floor = grab(r"^bare view: console message\s+median\s+([\d.]+)")
lat_med = grab(r"^program: pop-up exposed on X\s+median\s+([\d.]+)")
lat_p99 = grab(r"^program: pop-up exposed on X.*p99\s+([\d.]+)")
tick_med = grab(r"^tick with 42 pop-ups growing\s+median\s+([\d.]+)")
tick_p99 = grab(r"^tick with 42 pop-ups growing.*p99\s+([\d.]+)")
step_med = grab(r"^events after a growing tick.*median\s+([\d.]+)")
step_p99 = grab(r"^events after a growing tick.*p99\s+([\d.]+)")
start = {n: grab(rf"^{n}\s+start-up median\s+([\d.]+)") for n in ("bare", "program", "chromium")}
pss = {n: grab(rf"^{n}\s+start-up.*PSS after 10 s median\s+([\d.]+)") for n in ("bare", "program", "chromium")}
idle = {n: grab(rf"^{n}\s+start-up.*idle CPU over 30 s ([\d.]+)") for n in ("bare", "program")}
busy = {n: grab(rf"^{n}\s+busy page.*median ([\d.]+) s") for n in ("bare", "program")}
tools_cpu = {n: grab(rf"^{n}\s+polling page.*over 20 s median ([\d.]+) s") for n in ("bare", "tools-off", "tools-on")}
tools_pss = {n: grab(rf"^{n}\s+polling page.*PSS median ([\d.]+) MiB") for n in ("bare", "tools-off", "tools-on")}


def ratio(a, b):
    return f" ({a / b:.2f}×)" if a is not None and b else ""


def over(n):
    return f" ({pss[n] - pss['bare']:+.1f} MiB)" if pss[n] is not None and pss["bare"] is not None else ""


rows = [
    ("page console.log -> pop-up exposed on X", f"{fmt(lat_floor, 'ms', 2)} median (console hop only)",
     f"{fmt(lat_med, 'ms', 2)} median"
     + (f" ({lat_med - lat_floor:+.2f} ms over the floor)" if lat_med is not None and lat_floor is not None else "")
     + f", {fmt(lat_p99, 'ms', 2)} p99", "—", "<= 2 ms median, <= 5 ms p99"),
    ("one animation tick, 42 pop-ups growing", "—", f"{fmt(tick_med, 'us')} median, {fmt(tick_p99, 'us')} p99",
     "—", "<= 300 us median, <= 2 ms p99"),
    ("events after one step, 42 pop-ups growing", "—",
     f"{fmt(None if step_med is None else step_med / 1000, 'ms')} median, "
     f"{fmt(None if step_p99 is None else step_p99 / 1000, 'ms')} p99", "—", "<= 5 ms median, <= 10 ms p99"),
    ("start-up to the home page loaded", fmt(start["bare"], "ms", 0),
     fmt(start["program"], "ms", 0) + ratio(start["program"], start["bare"]),
     fmt(start["chromium"], "ms", 0) + ratio(start["chromium"], start["bare"]), "<= Chromium's, <= 0.9x the floor"),
    ("PSS of the process tree 10 s after load", fmt(pss["bare"], "MiB"), fmt(pss["program"], "MiB") + over("program"),
     fmt(pss["chromium"], "MiB") + over("chromium"), "<= floor + 10 MiB"),
    ("idle CPU over 30 s", fmt(idle["bare"], "%", 2), fmt(idle["program"], "%", 2), "—", "<= the floor's"),
    ("CPU of the tree over 20 s, page polling 25/s", fmt(busy["bare"], "s", 2),
     fmt(busy["program"], "s", 2) + ratio(busy["program"], busy["bare"]), "—", "<= 1.15x the floor's"),
]
for name in ("tools-off", "tools-on"):
    more = (f" ({tools_pss[name] - tools_pss['bare']:+.1f} MiB)"
            if tools_pss[name] is not None and tools_pss["bare"] is not None else "")
    rows.append((f"polling page with the developer tools {name[6:]}: CPU over 20 s, PSS",
                 f"{fmt(tools_cpu['bare'], 's', 2)}, {fmt(tools_pss['bare'], 'MiB')} (drawn as the program)",
                 fmt(tools_cpu[name], "s", 2) + ratio(tools_cpu[name], tools_cpu["bare"]) + ", "
                 + fmt(tools_pss[name], "MiB") + more, "—",
                 "<= 1.05x, <= floor + 10 MiB" if name == "tools-off" else "(the tools' cost)"))
header = ("figure", "bare Qt WebEngine view (floor)", "program", "Chromium app mode", "target")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(5)]
line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
print()
print(line(header))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(line(r))
