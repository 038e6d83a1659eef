#!/usr/bin/env python3
"""Writes notify.wav, the notification sound: a soft rising two-note chime.

python3 assets/make_notify_wav.py [OUTPUT]   (default: notify.wav beside this script)

The output is deterministic, so regenerating it gives the same bytes.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
LENGTH = 0.62  # seconds
PEAK_DBFS = -3.0
ATTACK = 0.006  # long enough to avoid a click, short enough to still sound struck
FADE_OUT = 0.04  # brings the tail to exact silence
# (start in seconds, fundamental in Hz, loudness, decay time constant in seconds)
NOTES = [
    (0.00, 880.00, 0.80, 0.16),  # A5
    (0.13, 1318.51, 1.00, 0.20),  # E6, a fifth above
]
# Bell-like colour: a few quiet partials that die away faster than the fundamental.
PARTIALS = [(1.0, 1.0, 1.0), (2.0, 0.28, 0.55), (3.0, 0.08, 0.35)]  # (ratio, level, decay factor)


def note_sample(t, freq, level, tau):
    if t < 0:
        return 0.0
    envelope = 0.5 - 0.5 * math.cos(math.pi * t / ATTACK) if t < ATTACK else 1.0
    tone = sum(
        amp * math.exp(-t / (tau * decay)) * math.sin(2 * math.pi * freq * ratio * t)
        for ratio, amp, decay in PARTIALS
    )
    return level * envelope * tone


def synthesise():
    count = int(RATE * LENGTH)
    fade_from = count - int(RATE * FADE_OUT)
    samples = []
    for i in range(count):
        t = i / RATE
        value = sum(note_sample(t - start, freq, level, tau) for start, freq, level, tau in NOTES)
        if i >= fade_from:
            value *= 0.5 + 0.5 * math.cos(math.pi * (i - fade_from) / (count - fade_from))
        samples.append(value)
    scale = 10 ** (PEAK_DBFS / 20) * 32767 / max(abs(s) for s in samples)
    return [round(s * scale) for s in samples]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "notify.wav")
    pcm = synthesise()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    peak = max(abs(s) for s in pcm)
    print("%s: %.2f s, peak %.2f dBFS, %d bytes" % (out, len(pcm) / RATE, 20 * math.log10(peak / 32768),
                                                      os.path.getsize(out)))


if __name__ == "__main__":
    main()
