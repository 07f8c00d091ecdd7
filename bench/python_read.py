#!/usr/bin/python3
"""Benchmarks of the Python package tqedf (not part of the tests): run by scripts/bench.sh --python.

Reading all signals of a 16-channel recording (24 h at 180 Hz, 0.5 GB as EDF+, by default)
into numpy against the engine's own C++ reading into per-signal arrays and against MNE's
read_raw_edf(preload=True); the peak memory of that read against the arrays' size; a
10-minute window of one signal against the whole read; and scan of 1,000 small files on a
LocalCluster of 4 worker processes against the serial scan, and the same of 1-hour
recordings, whose annotation scan reads every data record. Medians of the repetitions, the
sides taking turns, the files in the page cache (each side runs once before the timing). The
cluster is started, and its workers have imported tqedf, before the timing: its start is not
the scan's cost. --only scan measures the scans alone. Prints a table and writes JSON.
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

import tqedf


def timed(action) -> float:
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def median_pair(a, b, repetitions: int):
    """Medians of a and b run in turn, each warmed once first."""
    a(), b()
    times_a, times_b = [], []
    for _ in range(repetitions):
        times_a.append(a())
        times_b.append(b())
    return statistics.median(times_a), statistics.median(times_b)


def make_recording(edftool: str, path: Path, hours: float, channels: int, rate: int) -> None:
    if not path.exists():
        subprocess.run([edftool, "record", str(path), "--seconds", str(round(hours * 3600)),
                        "--channels", str(channels), "--rate", str(rate)], check=True, stdout=subprocess.DEVNULL)


def engine_read(program: str, path: Path):
    """The C++ side: seconds as the program timed them, and its sum of every value."""
    out = subprocess.run([program, str(path)], check=True, capture_output=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


def python_read(path: Path):
    start = time.perf_counter()
    with tqedf.open(path) as rec:
        arrays = rec.read()
    return time.perf_counter() - start, sum(float(a.sum()) for a in arrays)


def peak_memory(path: Path):
    """Peak resident growth of a fresh interpreter reading every signal, and the arrays' bytes.

    A child inherits its parent's peak (ru_maxrss survives fork and exec), so the child resets
    its own (/proc/self/clear_refs) and reads VmHWM.
    """
    code = (
        "import sys, tqedf\n"
        "def kib(name):\n"
        "    return next(int(l.split()[1]) for l in open('/proc/self/status') if l.startswith(name))\n"
        "open('/proc/self/clear_refs', 'w').write('5')\n"
        "base = kib('VmRSS:')\n"
        "with tqedf.open(sys.argv[1]) as rec:\n"
        "    arrays = rec.read()\n"
        "print((kib('VmHWM:') - base) * 1024, sum(a.nbytes for a in arrays))\n"
    )
    out = subprocess.run([sys.executable, "-c", code, str(path)], check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def long_files(edftool: str, folder: Path, count: int, hours: float):
    """Longer recordings of 8 channels at 256 Hz: copies of one made by edftool record."""
    folder.mkdir(parents=True, exist_ok=True)
    first = folder / f"long-{hours:g}h-0000.edf"
    make_recording(edftool, first, hours, 8, 256)
    paths = [first] + [folder / f"long-{hours:g}h-{k:04}.edf" for k in range(1, count)]
    for p in paths[1:]:
        if not p.exists():
            shutil.copyfile(first, p)
    return [str(p) for p in paths]


def scan_files(folder: Path, count: int):
    """Small recordings as an archive holds them: a minute of 8 channels at 256 Hz, annotated."""
    folder.mkdir(parents=True, exist_ok=True)
    paths = [folder / f"small{k:04}.edf" for k in range(count)]
    data = np.sin(np.arange(60 * 256) / 40.0)
    for k, p in enumerate(paths):
        if not p.exists():
            tqedf.write(p, [tqedf.Channel(f"EEG {c}", data * (c + 1), 256, "uV") for c in range(8)],
                        annotations=[(2.0 * a, None, f"event {k}") for a in range(k % 20)])
    return [str(p) for p in paths]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", type=Path, default=Path("build/bench-data/python"))
    parser.add_argument("--edftool", required=True)
    parser.add_argument("--engine-arrays", required=True, help="bench/engine_arrays.cpp, built")
    parser.add_argument("--hours", type=float, default=24)
    parser.add_argument("--channels", type=int, default=16)
    parser.add_argument("--rate", type=int, default=180)
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--long-files", type=int, default=200, help="1-hour recordings scanned (0: none)")
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--only", choices=["read", "scan"], help="the reads alone, or the scans alone")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--json", type=Path, default=Path("build/bench/python-results.json"))
    args = parser.parse_args()

    args.data.mkdir(parents=True, exist_ok=True)
    path = args.data / f"{args.channels}ch-{args.hours:g}h-{args.rate}Hz.edf"
    rows = []

    def row(measure, library, baseline, target, met):
        rows.append(dict(measure=measure, library=library, baseline=baseline, target=target, met=met))
        ratio = baseline / library if library else float("nan")
        print(f"{measure:<58} {library:9.3f} s {baseline:9.3f} s {ratio:8.2f}x  {target:<18} {met}")

    size = None
    if args.only != "scan":
        make_recording(args.edftool, path, args.hours, args.channels, args.rate)
        size = path.stat().st_size
        print(f"tqedf Python benchmarks on {path.name} ({size / 1e9:.2f} GB), medians of {args.repetitions}")
    else:
        print(f"tqedf Python benchmarks of scan, medians of {args.repetitions}")
    print(f"{'measure':<58} {'library':>11} {'baseline':>11} {'ratio':>9}  {'target':<18} met")
    if args.only != "scan" and read_measures(args, path, row, rows) != 0:
        return 1
    if args.only != "read":
        scan_measures(args, row)

    args.json.parent.mkdir(parents=True, exist_ok=True)
    args.json.write_text(json.dumps(dict(file=str(path), size=size, rows=rows), indent=1))
    return 0


def read_measures(args, path: Path, row, rows) -> int:
    sums = {}

    def ours():
        seconds, sums["python"] = python_read(path)
        return seconds

    def engine():
        seconds, sums["engine"] = engine_read(args.engine_arrays, path)
        return seconds

    py, cpp = median_pair(ours, engine, args.repetitions)
    if not np.isclose(sums["python"], sums["engine"], rtol=1e-9):
        print(f"the two reads differ: {sums}", file=sys.stderr)
        return 1
    row("read all signals into numpy vs the engine's own arrays", py, cpp, ">= 0.90x speed", "yes" if cpp / py >= 0.9 else "NO")

    import mne

    def mne_read():
        return timed(lambda: mne.io.read_raw_edf(path, preload=True, verbose="error"))

    mne_repetitions = max(1, args.repetitions // 2)
    py2, mne_seconds = median_pair(ours, mne_read, mne_repetitions)
    row("read all signals into numpy vs MNE read_raw_edf(preload)", py2, mne_seconds, ">= 20x speed",
        "yes" if mne_seconds / py2 >= 20 else "NO")

    grown, arrays = peak_memory(path)
    print(f"{'peak memory of reading all signals / the arrays':<58} {grown / 2**20:9.1f} MiB {arrays / 2**20:7.1f} MiB "
          f"{grown / arrays:8.2f}x  <= 1.10x          {'yes' if grown <= 1.1 * arrays else 'NO'}")
    rows.append(dict(measure="peak memory", library=grown, baseline=arrays, target="<= 1.10x", met=grown <= 1.1 * arrays))

    with tqedf.open(path) as rec:
        middle = rec.duration / 2
        window = lambda: timed(lambda: rec.read(3, start=middle, stop=min(rec.duration, middle + 600)))
        whole = lambda: timed(lambda: rec.read())
        w, a = median_pair(window, whole, args.repetitions)
    row("a 10-minute window of one signal vs reading all (share)", w, a, "< 1% of it", "yes" if w < 0.01 * a else "NO")
    return 0


def scan_measures(args, row) -> None:
    """The scan on a LocalCluster against the serial scan, the cluster started before the timing.

    dask's nanny starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which also fixes glibc's
    mmap threshold at 128 KiB: each open's 256 KiB window of records is then a fresh mapping,
    faulted in and unmapped again. A second cluster without that variable shows what it costs.
    """
    import dask
    import distributed

    def on_cluster(paths, trimmed=True):
        settings = {}
        if not trimmed:
            # The nanny leaves the variable in this process's environment too, for later workers.
            os.environ.pop("MALLOC_TRIM_THRESHOLD_", None)
            environment = dict(dask.config.get("distributed.nanny.pre-spawn-environ"))
            environment.pop("MALLOC_TRIM_THRESHOLD_", None)
            settings = {"distributed.nanny.pre-spawn-environ": environment}
        with dask.config.set(settings), \
                distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                                         dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            tqedf.scan(paths[: 2 * args.workers], client=client)  # the workers have imported tqedf
            return median_pair(lambda: timed(lambda: tqedf.scan(paths, client=client)),
                               lambda: timed(lambda: tqedf.scan(paths, workers=1)), args.repetitions)

    small = scan_files(args.data / "small", args.files)
    parallel, serial = on_cluster(small)
    row(f"scan of {len(small)} small files, LocalCluster of {args.workers} vs serial", parallel, serial, ">= 3x speed",
        "yes" if serial / parallel >= 3 else "NO")
    if args.long_files > 0:
        long = long_files(args.edftool, args.data / "long", args.long_files, 1)
        parallel, serial = on_cluster(long)
        row(f"scan of {len(long)} 1-hour files, LocalCluster of {args.workers} vs serial", parallel, serial,
            ">= 3x speed", "yes" if serial / parallel >= 3 else "NO")
    # Last: it takes the variable out of this process's environment.
    parallel, serial = on_cluster(small, trimmed=False)
    row(f"scan of {len(small)} small files, without MALLOC_TRIM_THRESHOLD_", parallel, serial,
        "(information)", "")


if __name__ == "__main__":
    sys.exit(main())
