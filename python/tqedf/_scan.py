"""Checking files, one or an archive of them, on this machine or on a dask cluster."""

from __future__ import annotations

import concurrent.futures
import multiprocessing
import os
from typing import TYPE_CHECKING, Any, Dict, Iterable, List, NamedTuple, Optional, Union

from ._errors import RefusedFile
from ._recording import Recording
from ._repair import repair_advice

if TYPE_CHECKING:  # pragma: no cover
    import distributed
    import pandas


class Check(NamedTuple):
    """Whether a file opens, and when it does not, why (as ``edftool check`` says it)."""

    path: str
    opens: bool
    reason: str  # "" when it opens
    code: int  # 0, or the engine's result code of the refusal
    repair: str = ""  # a refused file: how tqedf.repair can mend it, or why it cannot ("" when it says nothing)


def check(path: Union[str, os.PathLike]) -> Check:
    """Whether the reader takes the file.

    Parameters
    ----------
    path : str or os.PathLike

    Returns
    -------
    Check
        ``opens`` True, or False with ``reason`` in the words of
        ``edftool check``, the engine's result ``code`` and, in ``repair``,
        what :func:`tqedf.repair` can do about it (the words ``edftool
        check`` adds to the reason).
    """
    path = os.fspath(path)
    try:
        Recording(path).close()
    except RefusedFile as e:
        return Check(path, False, e.reason, e.code, "" if e.unreadable else repair_advice(path).how)
    return Check(path, True, "", 0)


COLUMNS = ["path", "opens", "reason", "type", "start", "duration", "signals", "rates", "annotations", "size"]


def scan_file(path: str) -> Dict[str, Any]:
    """One row of :func:`scan`."""
    try:
        size: Optional[int] = os.stat(path).st_size
    except OSError:
        size = None
    try:
        rec = Recording(path)
    except RefusedFile as e:
        return dict(path=path, opens=False, reason=e.reason, type=None, start=None, duration=None,
                    signals=None, rates=None, annotations=None, size=size)
    with rec:
        return dict(path=path, opens=True, reason="", type=rec.type, start=rec.start, duration=rec.duration,
                    signals=len(rec.signals), rates=tuple(s.rate for s in rec.signals),
                    annotations=rec._annotation_count, size=size)


def scan_files(paths: List[str]) -> List[Dict[str, Any]]:
    """The rows of a batch of files, for one worker."""
    return [scan_file(p) for p in paths]


def _batches(paths: List[str], count: int) -> List[List[str]]:
    """At most ``count`` runs of consecutive paths, in order, none empty, their sizes within one."""
    count = max(1, min(count, len(paths)))
    whole, extra = divmod(len(paths), count)
    edges = [k * whole + min(k, extra) for k in range(count + 1)]
    return [paths[edges[k]:edges[k + 1]] for k in range(count) if edges[k] < edges[k + 1]]


# Batches per worker thread (or process): a task per file would cost more in round trips than
# the file; two each leave room to even out files of unequal cost.
BATCHES_PER_WORKER = 2


def scan(
    paths: Iterable[Union[str, os.PathLike]],
    client: Optional["distributed.Client"] = None,
    workers: Optional[int] = None,
) -> "pandas.DataFrame":
    """One row per file: whether it opens (or why not) and what it holds.

    The files are checked in parallel, in processes of this machine, or on the
    dask.distributed cluster of ``client``: the same call runs on a laptop and
    on a cluster. On a cluster every worker must see the files under the same
    paths and have tqedf installed.

    Parameters
    ----------
    paths : iterable of str or os.PathLike
    client : distributed.Client, optional
        Spread the files over this cluster's workers.
    workers : int, optional
        Processes on this machine (default: its processors); 1 scans in this
        process.

    Returns
    -------
    pandas.DataFrame
        In the order of ``paths``, the columns ``path``, ``opens``, ``reason``
        ("" when it opens), ``type``, ``start``, ``duration`` (s), ``signals``,
        ``rates`` (a tuple, Hz), ``annotations`` (count), ``size`` (bytes).
    """
    import pandas

    names = [os.fspath(p) for p in paths]
    if client is not None:
        threads = sum(client.nthreads().values())
        futures = client.map(scan_files, _batches(names, BATCHES_PER_WORKER * max(1, threads)), pure=False)
        rows = [row for batch in client.gather(futures) for row in batch]
    else:
        processes = min(workers or os.cpu_count() or 1, max(1, len(names)))
        if processes == 1 or len(names) < 2:
            rows = scan_files(names)
        else:
            # A fresh process each: a fork of a process with threads may inherit a held lock.
            context = multiprocessing.get_context("forkserver")
            with concurrent.futures.ProcessPoolExecutor(processes, mp_context=context) as pool:
                rows = [row for batch in pool.map(scan_files, _batches(names, BATCHES_PER_WORKER * processes)) for row in batch]
    return pandas.DataFrame(rows, columns=COLUMNS)
