#!/usr/bin/env python3
"""Helpers of scripts/ardour-check.sh (standard library only).

  wavtool.py material OUT.wav [SECONDS]          music-like stereo test material, 48 kHz float
  wavtool.py inject SESSION.ardour WAV           put WAV on the track "music" of a fresh session
  wavtool.py pad IN OUT SECONDS                  IN after SECONDS of silence (32-bit float)
  wavtool.py trim IN OUT SECONDS                 IN without its first SECONDS (32-bit float)
  wavtool.py analyse EXPORT.wav [REFERENCE.wav LATENCY]
                                                  one line: frames, peak, silent or not, the
                                                  leading and longest runs of zero frames, and the
                                                  difference from REFERENCE at the best alignment
"""

import array
import hashlib
import math
import random
import struct
import sys
import xml.etree.ElementTree as ET

RATE = 48000
SUPERCLOCK_PER_SECOND = 282240000  # Ardour 7's time unit in session files


def write_wav_float(path, left, right, rate=RATE):
    frames = len(left)
    data = array.array("f", [0.0]) * (2 * frames)
    data[0::2] = array.array("f", left)
    data[1::2] = array.array("f", right)
    if sys.byteorder != "little":
        data.byteswap()
    payload = data.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(payload)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32))
        f.write(b"data" + struct.pack("<I", len(payload)) + payload)


def read_wav(path):
    """Returns (rate, channels as lists of floats). PCM 16/24/32 and float 32/64."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[0:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE and len(body) >= 26:  # extensible: the sub-format's first word
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits in (32, 64):
        values = array.array("f" if bits == 32 else "d")
        values.frombytes(data[: len(data) // values.itemsize * values.itemsize])
        if sys.byteorder != "little":
            values.byteswap()
    elif tag == 1 and bits == 16:
        values = array.array("h")
        values.frombytes(data[: len(data) // 2 * 2])
        values = [v / 32768.0 for v in values]
    elif tag == 1 and bits == 24:
        n = len(data) // 3
        values = [int.from_bytes(data[3 * i:3 * i + 3], "little", signed=True) / 8388608.0 for i in range(n)]
    elif tag == 1 and bits == 32:
        values = array.array("i")
        values.frombytes(data[: len(data) // 4 * 4])
        values = [v / 2147483648.0 for v in values]
    else:
        raise ValueError(f"{path}: unsupported WAV format {tag}/{bits}")
    return rate, [list(values[c::channels]) for c in range(channels)]


def material(path, seconds=10.0):
    """A few bars of a band: chords, bass, kick, hats; panned, with dynamics, peaks near -3 dBFS."""
    rng = random.Random(16)
    n = int(seconds * RATE)
    left, right = [0.0] * n, [0.0] * n
    beat = RATE * 60 // 120
    chords = [(220.0, 277.18, 329.63), (196.0, 246.94, 293.66), (174.61, 220.0, 261.63), (196.0, 246.94, 311.13)]
    roots = [55.0, 49.0, 43.65, 49.0]
    two_pi = 2.0 * math.pi

    def add(start, length, gain_l, gain_r, sample):
        for i in range(max(0, start), min(n, start + length)):
            v = sample(i - start)
            left[i] += gain_l * v
            right[i] += gain_r * v

    for b in range(n // beat + 1):
        start = b * beat
        bar = (b // 4) % 4
        accent = 1.0 if b % 4 == 0 else 0.7
        # kick: a falling sine with a fast decay
        add(start, beat // 2, 0.5 * accent, 0.5 * accent,
            lambda t: math.sin(two_pi * (45.0 * t / RATE + 60.0 * (1.0 - math.exp(-t / 900.0)) * 900.0 / RATE))
            * math.exp(-t / 5000.0))
        # bass: a few harmonics of the bar's root, plucked
        f = roots[bar] * (2.0 if b % 2 else 1.0)
        add(start, beat, 0.22, 0.22,
            lambda t, f=f: (math.sin(two_pi * f * t / RATE) + 0.4 * math.sin(two_pi * 2 * f * t / RATE)
                            + 0.2 * math.sin(two_pi * 3 * f * t / RATE)) * math.exp(-t / 9000.0))
        # hats on the off-beat: decaying noise, panned at random
        pan = rng.uniform(0.2, 0.8)
        noise = [rng.uniform(-1.0, 1.0) for _ in range(beat // 4)]
        add(start + beat // 2, beat // 4, 0.12 * (1 - pan), 0.12 * pan,
            lambda t, noise=noise: (noise[t] - 0.7 * noise[t - 1] if t else noise[t]) * math.exp(-t / 700.0))
    # chords: one per bar, slow attack, one voice per side with a little detune
    bar_len = 4 * beat
    for k in range(n // bar_len + 1):
        for j, f in enumerate(chords[k % 4]):
            gl, gr = (0.09, 0.05) if j % 2 else (0.05, 0.09)
            add(k * bar_len, bar_len, gl, gr,
                lambda t, f=f: sum(math.sin(two_pi * f * h * (1.0 + 0.0007 * h) * t / RATE) / h for h in (1, 2, 3, 5))
                * min(1.0, t / 4000.0) * math.exp(-t / 60000.0))
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 10 ** (-3.0 / 20.0) / peak
    write_wav_float(path, [v * scale for v in left], [v * scale for v in right])


def inject(session_path, wav_path):
    """Places the whole stereo file at the session start on the track "music" and makes the
    session range cover it. Ardour's Lua of this version cannot import files, so the session file
    gets what an import would have written: one source per channel, one region."""
    rate, channels = read_wav(wav_path)
    frames = len(channels[0])
    end = f"a{frames * SUPERCLOCK_PER_SECOND // rate}"
    length = f"{end}@a0"  # a duration is written with the position it starts from
    tree = ET.parse(session_path)
    root = tree.getroot()
    next_id = int(root.get("id-counter")) + 10
    left_id, right_id, region_id, location_id = (str(next_id + i) for i in range(4))
    root.set("id-counter", str(next_id + 10))
    root.set("session-range-is-free", "0")
    for option in root.iter("Option"):
        if option.get("name") in ("use-transport-fades", "use-region-fades"):
            option.set("value", "0")

    name = wav_path.rsplit("/", 1)[-1]
    sources = root.find("Sources")
    for channel, sid in enumerate((left_id, right_id)):
        ET.SubElement(sources, "Source", {"name": name, "type": "audio", "flags": "", "id": sid,
                                          "captured-for": "", "channel": str(channel), "origin": "", "gain": "1",
                                          "natural-position": "a0"})
    attributes = {"name": "music", "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0",
                  "automatic": "0", "whole-file": "1", "import": "1", "external": "0", "sync-marked": "0",
                  "left-of-split": "0", "right-of-split": "0", "hidden": "0", "position-locked": "0",
                  "valid-transients": "0", "start": "a0", "length": length, "position": "a0",
                  "sync-position": "a0", "ancestral-start": "a0", "ancestral-length": length,
                  "stretch": "1", "shift": "1", "layering-index": "0", "envelope-active": "0",
                  "default-fade-in": "0", "default-fade-out": "0", "fade-in-active": "0",
                  "fade-out-active": "0", "scale-amplitude": "1", "id": region_id, "type": "audio",
                  "first-edit": "nothing", "source-0": left_id, "source-1": right_id,
                  "master-source-0": left_id, "master-source-1": right_id, "channels": "2"}
    ET.SubElement(root.find("Regions"), "Region", dict(attributes))
    playlist = next(p for p in root.find("Playlists") if p.get("name") == "music")
    attributes["id"] = str(next_id + 5)
    ET.SubElement(playlist, "Region", attributes)
    ET.SubElement(root.find("Locations"), "Location", {
        "id": location_id, "name": "session", "start": "a0", "end": end,
        "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    tree.write(session_path, encoding="UTF-8", xml_declaration=True)


def analyse(export_path, reference_path=None, latency=0):
    rate, out = read_wav(export_path)
    frames = len(out[0])
    peak = max(max(abs(v) for v in ch) for ch in out) if frames else 0.0
    # Stretches of digital silence: music has none, a plug-in that lost audio leaves them.
    lead, run, longest = None, 0, 0
    for k, frame in enumerate(zip(*out)):
        if any(frame):
            if lead is None:
                lead = k
            longest, run = max(longest, run), 0
        else:
            run += 1
    longest = max(longest, run)
    fields = [f"frames={frames}", f"rate={rate}", f"peak_dbfs={20 * math.log10(peak) if peak > 0 else -math.inf:.2f}",
              f"silent={'yes' if peak == 0.0 else 'no'}", f"leading_zeros={frames if lead is None else lead}",
              f"longest_zero_run={longest}", f"audio_md5={audio_hash(out)}"]
    if reference_path and peak > 0.0:
        _, ref = read_wav(reference_path)
        best = None
        # Both sides compensate the latency; if one of them did not, the other alignments show it.
        for offset in sorted({0, latency, -latency}):
            n = min(frames, len(ref[0])) - abs(offset)
            if n <= 0:
                continue
            worst, settled, energy, error = 0.0, 0.0, 0.0, 0.0
            settle = 2 * rate  # the adaptive stages' memory of what the host played before
            for c in range(min(len(out), len(ref))):
                a = out[c][max(0, offset):max(0, offset) + n]
                r = ref[c][max(0, -offset):max(0, -offset) + n]
                for k, (x, y) in enumerate(zip(a, r)):
                    d = abs(x - y)
                    worst = max(worst, d)
                    if k >= settle:
                        settled = max(settled, d)
                    error += d * d
                    energy += y * y
            if best is None or worst < best[1]:
                best = (offset, worst, settled, error, energy)
        if best:
            offset, worst, settled, error, energy = best
            ratio = 10 * math.log10(error / energy) if error > 0 and energy > 0 else -math.inf
            fields += [f"offset={offset}", f"max_diff={worst:.3g}", f"max_diff_after_2s={settled:.3g}",
                       f"diff_to_signal_db={ratio:.1f}", f"lag={best_lag(out[0], ref[0], offset, rate)}"]
    print(" ".join(fields))


def audio_hash(channels):
    """The samples alone: the host writes a fresh date into every file's header."""
    digest = hashlib.md5()
    for c in channels:
        digest.update(array.array("f", c).tobytes())
    return digest.hexdigest()


def best_lag(out, ref, offset, rate, reach=512):
    """Samples by which OUT lags REF beyond OFFSET (0 when aligned), from one window at 3 s:
    an export placed a few samples off shows here rather than as a large difference."""
    start, length = 3 * rate, 8192
    if start + length + reach + abs(offset) > min(len(out), len(ref)):
        return 0
    window = ref[start:start + length:4]

    def mismatch(lag):
        at = start + offset + lag
        return sum(abs(x - y) for x, y in zip(out[at:at + length:4], window))

    return min(range(-reach, reach + 1), key=lambda lag: (mismatch(lag), abs(lag)))


def pad_or_trim(source, target, seconds, pad):
    rate, channels = read_wav(source)
    n = int(round(seconds * rate))
    channels = [[0.0] * n + c if pad else c[n:] for c in channels]
    write_wav_float(target, channels[0], channels[-1], rate)


def main(argv):
    if len(argv) >= 2 and argv[0] == "material":
        material(argv[1], float(argv[2]) if len(argv) > 2 else 10.0)
    elif len(argv) == 3 and argv[0] == "inject":
        inject(argv[1], argv[2])
    elif len(argv) == 4 and argv[0] in ("pad", "trim"):
        pad_or_trim(argv[1], argv[2], float(argv[3]), argv[0] == "pad")
    elif len(argv) in (2, 4) and argv[0] == "analyse":
        analyse(argv[1], *(argv[2:3] + [int(argv[3])] if len(argv) == 4 else []))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
