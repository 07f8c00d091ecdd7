"""Reading a file: its header, its signals, its annotations and its samples."""

from __future__ import annotations

import datetime as _dt
import math
import os
from dataclasses import dataclass
from typing import List, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _engine

_TYPE_NAMES = {0: "EDF", 1: "EDF+", 2: "BDF", 3: "BDF+"}
_TICKS_PER_SECOND = 10_000_000

SignalKey = Union[int, str]


def _text(raw: bytes) -> str:
    """A header field: printable ASCII by the standard, any other byte kept as Latin-1."""
    return raw.decode("latin-1").rstrip(" ")


class Annotation(NamedTuple):
    """One annotation: seconds from the recording's start (``Recording.start``)."""

    onset: float
    duration: Optional[float]  # None when the file gives none
    text: str


class Patient(NamedTuple):
    """The EDF+ patient subfields, as the file gives them ("" where it has "X")."""

    code: str
    sex: str  # "Male", "Female" or ""
    birthdate: str  # "02 aug 1951" or ""
    name: str
    extra: str


class RecordingInfo(NamedTuple):
    """The EDF+ recording subfields ("" where the file has "X")."""

    admin_code: str
    technician: str
    equipment: str
    extra: str


@dataclass(frozen=True)
class Signal:
    """One ordinary signal of a file (annotation signals are not listed)."""

    index: int
    label: str
    unit: str
    rate: float  # samples per second
    samples_per_record: int
    sample_count: int
    physical_min: float
    physical_max: float
    digital_min: int
    digital_max: int
    transducer: str
    prefiltering: str

    @property
    def step(self) -> float:
        """Physical units per digital step."""
        return (self.physical_max - self.physical_min) / (self.digital_max - self.digital_min)


ANNOTATION_DTYPE = np.dtype([("onset", "f8"), ("duration", "f8"), ("text", "O")])


class Recording:
    """An EDF, EDF+, BDF or BDF+ file open for reading; see :func:`tqedf.open`.

    Attributes
    ----------
    path : str
    type : str
        "EDF", "EDF+", "BDF" or "BDF+".
    start : datetime.datetime
        The start of the first data record, with its fraction of a second
        (naive: the file gives local time of the recording, no zone).
    record_duration : float
        Seconds per data record.
    record_count : int
    duration : float
        Seconds of the whole recording.
    signals : tuple of Signal
    patient : Patient or None
        EDF+ and BDF+ only.
    recording : RecordingInfo or None
        EDF+ and BDF+ only.
    patient_field, recording_field : str
        The plain EDF and BDF identification fields ("" for EDF+ and BDF+).
    """

    def __init__(self, path: Union[str, os.PathLike]) -> None:
        self.path = os.fspath(path)
        self._reader = _engine.Reader(self.path)
        h = self._reader.header()
        self.type: str = _TYPE_NAMES[h["kind"]]
        self._record_ticks: int = h["record_duration"]
        self.record_count: int = h["record_count"]
        self.record_duration: float = self._record_ticks / _TICKS_PER_SECOND
        self.duration: float = self._record_ticks * self.record_count / _TICKS_PER_SECOND
        year, month, day, hour, minute, second, fraction = h["start"]
        self._start_fraction: int = fraction
        self.start = _dt.datetime(year, month, day, hour, minute, second) + _dt.timedelta(
            microseconds=round(fraction / 10)
        )
        self.patient_field = _text(h["patient_field"])
        self.recording_field = _text(h["recording_field"])
        plus = self.type.endswith("+")
        self.patient: Optional[Patient] = (
            Patient(*(_text(h[k]) for k in ("patient_code", "patient_sex", "patient_birthdate", "patient_name", "patient_extra")))
            if plus
            else None
        )
        self.recording: Optional[RecordingInfo] = (
            RecordingInfo(*(_text(h[k]) for k in ("admin_code", "technician", "equipment", "recording_extra")))
            if plus
            else None
        )
        self.signals = tuple(
            Signal(
                index=n,
                label=_text(s["label"]),
                unit=_text(s["unit"]),
                rate=s["samples_per_record"] * _TICKS_PER_SECOND / self._record_ticks,
                samples_per_record=s["samples_per_record"],
                sample_count=s["sample_count"],
                physical_min=s["physical_min"],
                physical_max=s["physical_max"],
                digital_min=s["digital_min"],
                digital_max=s["digital_max"],
                transducer=_text(s["transducer"]),
                prefiltering=_text(s["prefiltering"]),
            )
            for n, s in enumerate(self._reader.signals())
        )
        self._annotation_count: int = h["annotation_count"]
        self._annotations: Optional[List[Annotation]] = None

    # The file -----------------------------------------------------------------

    def close(self) -> None:
        """Closes the file; reading afterwards raises ValueError. Closing twice does nothing."""
        self._reader.close()

    @property
    def closed(self) -> bool:
        return self._reader.closed

    def __enter__(self) -> "Recording":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        return (
            f"<tqedf.Recording {self.path!r}: {self.type}, {len(self.signals)} signals, "
            f"{self.duration:g} s, {self._annotation_count} annotations>"
        )

    # Annotations -------------------------------------------------------------

    def annotation_array(self) -> np.ndarray:
        """Every annotation as a structured array (fields onset, duration, text).

        Onsets are seconds from :attr:`start`; a duration the file does not give
        is NaN. For millions of annotations this is the lean form.
        """
        onset_ticks, durations, texts = self._reader.annotations()
        array = np.empty(len(texts), dtype=ANNOTATION_DTYPE)
        array["onset"] = (onset_ticks - self._start_fraction) / _TICKS_PER_SECOND
        array["duration"] = durations
        array["text"] = texts
        return array

    @property
    def annotations(self) -> List[Annotation]:
        """Every annotation as ``(onset, duration, text)`` named tuples, in file order."""
        if self._annotations is None:
            a = self.annotation_array()
            self._annotations = [
                Annotation(float(o), None if math.isnan(d) else float(d), t)
                for o, d, t in zip(a["onset"].tolist(), a["duration"].tolist(), a["text"].tolist())
            ]
        return self._annotations

    # Samples -----------------------------------------------------------------

    def signal(self, key: SignalKey) -> Signal:
        """The signal of number ``key`` (from 0) or of label ``key``."""
        if isinstance(key, (int, np.integer)) and not isinstance(key, bool):
            if not 0 <= key < len(self.signals):
                raise IndexError(f"no signal {key}: the file has {len(self.signals)} (0 to {len(self.signals) - 1})")
            return self.signals[int(key)]
        if isinstance(key, str):
            found = [s for s in self.signals if s.label == key]
            if len(found) == 1:
                return found[0]
            if not found:
                raise KeyError(f"no signal labelled {key!r}; the labels are {[s.label for s in self.signals]}")
            raise KeyError(f"{len(found)} signals are labelled {key!r}; name one by its number")
        raise TypeError(f"a signal is named by its number or its label, not by {type(key).__name__}")

    def sample_range(self, signal: SignalKey, start: Optional[float] = None, stop: Optional[float] = None) -> range:
        """The samples of a signal whose times lie in ``[start, stop)`` seconds from :attr:`start`."""
        s = self.signal(signal)
        begin, end = self._window(start, stop)
        # Sample k lies at k x record_ticks / samples_per_record ticks; exact in integers.
        per_record, ticks = s.samples_per_record, self._record_ticks
        first = _ceil_div(begin * per_record, ticks)
        last = s.sample_count if end is None else min(s.sample_count, _ceil_div(end * per_record, ticks))
        return range(first, max(first, last))

    def _window(self, start: Optional[float], stop: Optional[float]):
        """The window in ticks: start, and stop or None for the end."""
        begin = 0 if start is None else _seconds_to_ticks(start, "start")
        end = None if stop is None else _seconds_to_ticks(stop, "stop")
        total = self._record_ticks * self.record_count
        if begin > total:
            raise ValueError(f"start {start} s lies beyond the recording's end ({self.duration:g} s)")
        if end is not None and end > total:
            raise ValueError(f"stop {stop} s lies beyond the recording's end ({self.duration:g} s)")
        if end is not None and end < begin:
            raise ValueError(f"stop {stop} s lies before start {start} s")
        return begin, end

    def read(
        self,
        signals: Union[None, SignalKey, Sequence[SignalKey]] = None,
        start: Optional[float] = None,
        stop: Optional[float] = None,
        digital: bool = False,
        out: Union[None, np.ndarray, Sequence[np.ndarray]] = None,
    ) -> Union[np.ndarray, List[np.ndarray]]:
        """Reads samples into numpy arrays, each signal at its own rate.

        Parameters
        ----------
        signals : int, str, sequence of them, or None
            One signal (by number from 0, or by label): one array. Several: a
            list of arrays in that order. None: every signal, a list.
        start, stop : float, optional
            The window in seconds from :attr:`start`: the samples whose times t
            satisfy start <= t < stop. Default: the whole file. Only the data
            records the window covers are read.
        digital : bool
            False: physical values as float64. True: the stored digital values
            as int32.
        out : ndarray or sequence of ndarrays, optional
            Arrays to read into (C-contiguous, float64 or int32, each exactly
            as long as its window); returned again.

        Returns
        -------
        ndarray or list of ndarray

        Raises
        ------
        ValueError
            A window outside the recording, a closed file, or an ``out`` that
            does not fit.
        tqedf.ReadFailed
            The file was shortened after it was opened.
        """
        one = signals is not None and (isinstance(signals, (str, int, np.integer)))
        keys = [signals] if one else (range(len(self.signals)) if signals is None else list(signals))
        chosen = [self.signal(k) for k in keys]
        ranges = [self.sample_range(s.index, start, stop) for s in chosen]
        dtype = np.int32 if digital else np.float64
        if out is None:
            arrays = [np.empty(len(r), dtype=dtype) for r in ranges]
        else:
            arrays = [out] if one else list(out)
            if len(arrays) != len(chosen):
                raise ValueError(f"out holds {len(arrays)} arrays for {len(chosen)} signals")
            for a, r, s in zip(arrays, ranges, chosen):
                if not isinstance(a, np.ndarray) or a.dtype != dtype or a.shape != (len(r),) or not a.flags.c_contiguous:
                    raise ValueError(f"out for signal {s.index} '{s.label}' must be a contiguous {np.dtype(dtype).name} array of {len(r)} samples")
        self._reader.read([s.index for s in chosen], [r.start for r in ranges], arrays, digital)
        return arrays[0] if one else arrays

    def to_mne(self, signals: Union[None, Sequence[SignalKey]] = None):
        """The recording as an :class:`mne.io.RawArray` (signals of one rate); see :func:`tqedf.to_mne`."""
        from ._mne import to_mne

        return to_mne(self, signals)


def _ceil_div(a: int, b: int) -> int:
    return -((-a) // b)


def _seconds_to_ticks(seconds: float, name: str) -> int:
    if not math.isfinite(seconds) or seconds < 0:
        raise ValueError(f"{name} must be a number of seconds, 0 or more, not {seconds}")
    return round(seconds * _TICKS_PER_SECOND)


def open(path: Union[str, os.PathLike]) -> Recording:  # noqa: A001 (the package's verb)
    """Opens an EDF, EDF+, BDF or BDF+ file for reading.

    Use it as a context manager, which closes the file::

        with tqedf.open("night.edf") as rec:
            print(rec.start, [s.label for s in rec.signals])
            ecg = rec.read("ECG", start=60, stop=70)   # 10 s of one signal, float64
            everything = rec.read()                     # one array per signal
            for a in rec.annotations:                   # (onset, duration, text)
                print(a.onset, a.text)

    Parameters
    ----------
    path : str or os.PathLike

    Returns
    -------
    Recording
        The header (``type``, ``start``, ``record_duration``, ``record_count``,
        ``duration``, ``patient``, ``recording``), ``signals`` (``label``,
        ``unit``, ``rate``, limits, ``transducer``, ``prefiltering``),
        ``annotations``, and :meth:`Recording.read`.

    Raises
    ------
    tqedf.RefusedFile
        The file does not open, or breaks the format: its message is the
        reason ``edftool check`` gives.
    """
    return Recording(path)
