"""Mending a file the reader refuses, as ``edftool repair`` does it."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import NamedTuple, Optional, Tuple, Union

from . import _engine
from ._errors import RefusedFile, RepairRefused
from ._recording import Recording

_TICKS_PER_SECOND = 10_000_000


def _words(raw: bytes) -> str:
    return raw.decode("utf-8", "replace")


class RepairChange(NamedTuple):
    """One change a repair makes: where, the text before and after, and why."""

    field: str  # "physical minimum", "number of data records", "annotation signal", ...
    signal: Optional[int]  # the signal's place in the file (0-based, annotation signals counted), or None
    label: Optional[str]  # that signal's label, or None
    record: Optional[int]  # the data record (0-based), or None
    before: str  # as the header has it; bytes outside printable ASCII as \xNN
    after: str
    why: str


class RepairPart(NamedTuple):
    """One file a repair writes: data records ``first_record`` on of the input."""

    path: str
    first_record: int
    records: int
    start_seconds: float  # after the input's start time


@dataclass(frozen=True)
class RepairReport:
    """What :func:`repair` kept, cut, changed and wrote (in a dry run: would).

    Attributes
    ----------
    verdict : str
        "repaired" (in a dry run: repairable) or "opens" (the reader takes the
        file as it is; nothing is written and the rest is empty).
    input : str
    dry_run : bool
    kept_records : int
        The data records kept.
    cut_records : int
        Complete data records after the kept ones, cut.
    cut_bytes : int
        Bytes of an incomplete data record at the end, cut.
    record_duration : float
        Seconds per data record.
    stop_reason : str
        Why the kept records end before the complete ones, or "".
    unfinished : bool
        The header's record count read "-1": the host stopped before closing
        the file, and the annotations it still held are lost.
    changes : tuple of RepairChange
    parts : tuple of RepairPart
        The file written, or one per run of adjacent records when a
        discontinuous file is split (NAME-1.EXT, NAME-2.EXT ... beside it).
    backup : str or None
        Where the original is kept, when repaired in place.
    """

    verdict: str
    input: str
    dry_run: bool
    kept_records: int
    cut_records: int
    cut_bytes: int
    record_duration: float
    stop_reason: str
    unfinished: bool
    changes: Tuple[RepairChange, ...]
    parts: Tuple[RepairPart, ...]
    backup: Optional[str]

    @property
    def kept_seconds(self) -> float:
        """The length of the recording kept, in seconds."""
        return self.kept_records * self.record_duration


def _refusal_code(path: str) -> int:
    """The reader's result code for a file repair refuses (0 should it open meanwhile)."""
    try:
        Recording(path).close()
    except RefusedFile as e:
        return e.code
    return 0


def repair(
    path: Union[str, os.PathLike],
    output: Union[str, os.PathLike, None] = None,
    *,
    force: bool = False,
    dry_run: bool = False,
) -> RepairReport:
    """Mends a file the reader refuses, as ``edftool repair`` does.

    It recovers the complete data records of a recording whose host stopped
    before closing it (record count "-1", a record half written, an
    annotation slot half written), corrects a record count the file's size
    disagrees with, mends a header written slightly off the EDF+ standard, and
    splits a discontinuous EDF+D or BDF+D file (or one whose time stamps leave
    a gap) into one continuous file per run of adjacent records. No stored
    sample is changed. The mended output is checked by the reader before it
    takes its place. The engine works with the GIL released.

    Parameters
    ----------
    path : str or os.PathLike
        The file to repair.
    output : str or os.PathLike, optional
        Where the mended file goes. None: in place, the original first copied
        to PATH.bak (or .bak1, ...). A split puts its parts beside the output,
        or beside the input: night-1.edf, night-2.edf, ...
    force : bool
        An existing regular file named by ``output`` may be replaced.
    dry_run : bool
        Judge the file and make the report; write nothing.

    Returns
    -------
    RepairReport
        Its ``verdict`` is "repaired", or "opens" for a file the reader takes
        as it is, which is left untouched.

    Raises
    ------
    RepairRefused
        A :class:`RefusedFile`, as :func:`tqedf.open` raises for a refused
        file: nothing of it can be kept or a fault has no safe mend. Its
        ``reason`` says why, its ``advice`` what you could decide ("" when
        there is nothing to decide); nothing is written.
    OSError
        Writing failed (the output exists without ``force``, no room, ...),
        with the message ``edftool repair`` gives; the input and the outputs
        are as they were and nothing made by the repair is left behind.

    Examples
    --------
    >>> report = tqedf.repair("crashed.edf", "whole.edf")   # doctest: +SKIP
    >>> report.kept_records, [p.path for p in report.parts]  # doctest: +SKIP
    (3597, ['whole.edf'])
    """
    path = os.fspath(path)
    target = "" if output is None else os.fspath(output)
    r = _engine.repair_file(path, target, force, dry_run)
    if r["verdict"] == "refused":
        reason, advice = _words(r["reason"]), _words(r["advice"])
        raise RepairRefused(path, reason, advice, _refusal_code(path))
    return RepairReport(
        verdict=r["verdict"],
        input=path,
        dry_run=r["dry_run"],
        kept_records=r["kept_records"],
        cut_records=r["cut_records"],
        cut_bytes=r["cut_bytes"],
        record_duration=r["record_duration"] / _TICKS_PER_SECOND,
        stop_reason=_words(r["stop_reason"]),
        unfinished=r["unfinished"],
        changes=tuple(
            RepairChange(_words(field), signal if signal >= 0 else None, _words(label) if signal >= 0 else None,
                         record if record >= 0 else None, _words(before), _words(after), _words(why))
            for field, signal, label, record, before, after, why in r["changes"]
        ),
        parts=tuple(RepairPart(os.fsdecode(p), first, records, start) for p, first, records, start in r["parts"]),
        backup=os.fsdecode(r["backup"]) or None,
    )


class RepairAdvice(NamedTuple):
    """What ``edftool check`` adds to a refusal about repair."""

    can_mend: bool
    how: str  # "'edftool repair night.edf' can ...", or ""


def repair_advice(path: Union[str, os.PathLike]) -> RepairAdvice:
    """Whether :func:`repair` can mend a refused file, in the words ``edftool check`` adds to its reason.

    Parameters
    ----------
    path : str or os.PathLike

    Returns
    -------
    RepairAdvice
        ``can_mend``, and ``how`` it would ("" for a file that opens or
        cannot be read).
    """
    can_mend, words = _engine.repair_advice(os.fspath(path))
    return RepairAdvice(can_mend, _words(words).removeprefix("; "))
