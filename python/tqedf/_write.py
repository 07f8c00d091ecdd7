"""Writing an EDF+ or BDF+ file from numpy arrays, through the engine's writer."""

from __future__ import annotations

import datetime as _dt
import math
import os
import tempfile
from dataclasses import dataclass
from fractions import Fraction
from typing import Iterable, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _engine
from ._errors import WriteFailed

_TICKS_PER_SECOND = 10_000_000
_QUEUE_UNITS_PER_SECOND = 10_000
_DIGITAL = {False: (-32768, 32767), True: (-8388608, 8388607)}
_RECORD_BYTES_LIMIT = {False: 10485760, True: 15728640}
# Texts of up to 40 ASCII characters, no more annotations than records: the slot every file has.
_USUAL_TEXT_LIMIT = 40
# Record durations tried in turn: 1 s first (as the C writer), then what a header's
# 8 characters hold exactly.
_DURATIONS = [Fraction(1), Fraction(1, 2), Fraction(1, 4), Fraction(2), Fraction(1, 5), Fraction(1, 10),
              Fraction(1, 8), Fraction(5), Fraction(10), Fraction(4), Fraction(1, 16), Fraction(1, 20),
              Fraction(1, 25), Fraction(1, 32), Fraction(1, 50), Fraction(1, 64), Fraction(1, 100),
              Fraction(20), Fraction(30), Fraction(60)]


@dataclass
class Channel:
    """One signal to write.

    Parameters
    ----------
    label : str
        At most 16 characters.
    data : array_like
        Physical values (float), one per sample.
    rate : float
        Samples per second.
    unit : str
        At most 8 characters ("uV", "mmHg").
    physical_min, physical_max : float, optional
        The range the digital values span; default: the data's own, widened to
        what a header's 8 characters hold. Values outside are clamped, as the C
        writer clamps.
    digital_min, digital_max : int, optional
        Default: the whole 16-bit (EDF+) or 24-bit (BDF+) range.
    transducer, prefiltering : str
        At most 80 characters each.
    """

    label: str
    data: np.ndarray
    rate: float
    unit: str = ""
    physical_min: Optional[float] = None
    physical_max: Optional[float] = None
    digital_min: Optional[int] = None
    digital_max: Optional[int] = None
    transducer: str = ""
    prefiltering: str = ""


ChannelLike = Union[Channel, Mapping[str, object]]
AnnotationLike = Union[Tuple[float, Optional[float], str], Sequence[object]]


def _channel(c: ChannelLike) -> Channel:
    return c if isinstance(c, Channel) else Channel(**c)  # type: ignore[arg-type]


def _ascii(text: str, limit: int, what: str) -> str:
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str")
    if not text.isascii() or not text.isprintable():
        raise ValueError(f"{what} {text!r}: a header holds printable ASCII only")
    if len(text.strip(" ")) > limit:
        raise ValueError(f"{what} {text!r} is longer than the {limit} characters its field holds")
    return text


def _header_limit(value: float, up: bool) -> float:
    """A limit at or beyond `value` (above it when `up`) whose 8 header characters still are.

    The header writer keeps the first 8 characters of the limit's text, cut and never
    rounded, so the limit is chosen by what a reader takes back from them.
    """
    for decimals in range(7, -1, -1):
        scale = 10 ** decimals
        nearest = math.ceil(value * scale) if up else math.floor(value * scale)
        for bump in (0, 1):
            limit = (nearest + bump if up else nearest - bump) / scale
            written = _engine.header_value(limit)
            if written >= value if up else written <= value:
                return limit
    raise ValueError(f"{value} does not fit the 8 characters of a physical limit")


def _limits(c: Channel, data: np.ndarray) -> Tuple[float, float]:
    low = c.physical_min
    high = c.physical_max
    if low is None or high is None:
        data_low = float(data.min()) if data.size else -1.0
        data_high = float(data.max()) if data.size else 1.0
        if data_low == data_high:
            data_low, data_high = data_low - 1.0, data_high + 1.0
        if low is None:
            low = _header_limit(data_low, up=False)
        if high is None:
            high = _header_limit(data_high, up=True)
    return float(low), float(high)


def _record_duration(channels: List[Channel], lengths: List[int], bdf: bool, given: Optional[float]) -> Fraction:
    """The first duration in which every rate makes whole samples and every signal whole records."""
    candidates = [Fraction(given).limit_denominator(10**7)] if given is not None else _DURATIONS
    bytes_per_sample = 3 if bdf else 2
    for d in candidates:
        per_record = [Fraction(c.rate).limit_denominator(10**6) * d for c in channels]
        if any(p.denominator != 1 or p < 1 for p in per_record):
            continue
        if sum(int(p) for p in per_record) * bytes_per_sample + _engine.annotation_slot_bytes > _RECORD_BYTES_LIMIT[bdf]:
            continue
        records = {n / int(p) for n, p in zip(lengths, per_record)}
        if len(records) == 1 and next(iter(records)).is_integer():
            return d
    rates = ", ".join(f"{c.rate:g} Hz for {n} samples" for c, n in zip(channels, lengths))
    if given is not None:
        raise ValueError(f"a data record of {given} s holds no whole number of samples of every signal ({rates})")
    raise ValueError(f"no data record duration makes whole records of every signal ({rates}); "
                     "give record_duration= or cut the signals to a common length")


def _digital(data: np.ndarray, low: float, high: float, dmin: int, dmax: int) -> np.ndarray:
    scale, offset = _engine.value_line(low, high, dmin, dmax)
    digital = np.rint(data / scale - offset)
    return np.clip(digital, dmin, dmax).astype(np.int32)


def _annotations(annotations: Iterable[AnnotationLike]) -> List[Tuple[int, int, str]]:
    queued = []
    for k, a in enumerate(annotations):
        onset, duration, text = a[0], a[1], a[2]
        if not math.isfinite(onset) or onset < 0:
            raise ValueError(f"annotation {k}: the onset {onset} must be 0 s or later")
        if duration is not None and (not math.isfinite(duration) or duration < 0):
            raise ValueError(f"annotation {k}: the duration {duration} must be 0 s or more, or None")
        if not isinstance(text, str):
            raise TypeError(f"annotation {k}: the text must be a str, not {type(text).__name__}")
        try:
            text.encode("utf-8")
        except UnicodeEncodeError as e:
            raise ValueError(f"annotation {k}: the text {text!r} has no UTF-8 form ({e.reason})") from None
        control = next((c for c in text if ord(c) < 32), None)
        if control is not None:
            raise ValueError(f"annotation {k}: the text {text!r} holds the control character {control!r}, "
                             "which an annotation list cannot carry")
        queued.append((round(onset * _QUEUE_UNITS_PER_SECOND),
                       -1 if duration is None else round(duration * _QUEUE_UNITS_PER_SECOND), text))
    return queued


def _slot_bytes(queued: List[Tuple[int, int, str]], records: int, signal_bytes: int, bdf: bool) -> int:
    """The annotation slot each data record gets: 0 for the usual one, when it holds every text.

    A text takes its UTF-8 bytes and at most `annotation_framing_bytes` besides (the record's
    time stamp, the onset, the duration and the delimiters), so a slot that large takes the
    longest text whole. When there are more annotations than records they share the slots, each
    filled in turn until the next does not fit: a slot then leaves less than the longest
    annotation unused, so adding the average bytes per record makes room for all.
    """
    if not queued:
        return 0
    lengths = [len(text.encode("utf-8")) for _, _, text in queued]
    slots = records if records > 0 else len(queued)  # a file without samples gets a record per annotation
    longest = max(lengths)
    framing = _engine.annotation_framing_bytes
    if len(queued) <= slots and longest <= _USUAL_TEXT_LIMIT and all(t.isascii() for _, _, t in queued):
        return 0
    needed = framing + longest
    if len(queued) > slots:
        needed += -(-sum(n + framing for n in lengths) // slots)
    bytes_per_sample = 3 if bdf else 2
    needed = max(needed, _engine.annotation_slot_bytes)
    needed = -(-needed // bytes_per_sample) * bytes_per_sample
    room = (_RECORD_BYTES_LIMIT[bdf] - signal_bytes) // bytes_per_sample * bytes_per_sample
    if needed <= room:
        return needed
    limit = room - framing
    k = lengths.index(longest)
    if longest > limit:
        raise ValueError(f"annotation {k}: its text of {longest} bytes (UTF-8) fits no data record of these signals, "
                         f"whose annotations take at most {limit} bytes each")
    raise ValueError(f"the {len(queued)} annotations, {sum(lengths)} bytes of text in all, do not fit the {slots} "
                     f"data records of these signals: each record holds at most {limit} bytes of annotations")


def _start(start: Optional[_dt.datetime]):
    if start is None:
        return None
    if start.microsecond:
        raise ValueError("the header holds whole seconds: the start must have no fraction")
    return (start.year, start.month, start.day, start.hour, start.minute, start.second)


def _patient(patient) -> Optional[Tuple[str, str, str, str, str]]:
    if patient is None:
        return None
    fields = dict(patient) if isinstance(patient, Mapping) else dict(zip(("code", "sex", "birthdate", "name", "extra"), patient))
    unknown = set(fields) - {"code", "sex", "birthdate", "name", "extra"}
    if unknown:
        raise ValueError(f"a patient has code, sex, birthdate, name and extra, not {sorted(unknown)}")
    birthdate = fields.get("birthdate") or ""
    if isinstance(birthdate, (_dt.date, _dt.datetime)):
        birthdate = birthdate.strftime("%d.%m.%Y")
    sex = fields.get("sex") or ""
    sex = {"m": "Male", "male": "Male", "f": "Female", "female": "Female"}.get(str(sex).lower(), sex)
    texts = [_ascii(str(fields.get(k) or ""), 80, f"patient {k}") for k in ("code", "name", "extra")]
    return (texts[0], str(sex), str(birthdate), texts[1], texts[2])


def write(
    path: Union[str, os.PathLike],
    signals: Sequence[ChannelLike],
    annotations: Iterable[AnnotationLike] = (),
    start: Optional[_dt.datetime] = None,
    patient: Union[None, Mapping[str, object], Sequence[object]] = None,
    bdf: bool = False,
    record_duration: Optional[float] = None,
) -> None:
    """Writes an EDF+ (or BDF+) file from numpy arrays.

    Parameters
    ----------
    path : str or os.PathLike
        The file to create; an existing one is replaced only once the new one is
        complete.
    signals : sequence of Channel or dict
        Each with ``label``, ``data`` (physical values), ``rate`` and optionally
        ``unit``, physical and digital limits, ``transducer``,
        ``prefiltering``. Any mix of rates whose data record fits: every signal
        must cover the same whole data records.
    annotations : iterable of (onset, duration, text)
        Seconds from the start; duration None for none; texts of any length, in
        UTF-8, without control characters. The data records' annotation slot is
        made as large as the longest text and the number of annotations need, up
        to what a data record may hold (10 MiB for EDF+, 15 MiB for BDF+, less
        the samples); beyond that a ValueError says the limit.
    start : datetime.datetime, optional
        The start, whole seconds, 1985 to 2084. Default: now (the local clock).
    patient : dict or sequence, optional
        ``code``, ``sex`` ("Male"/"Female"/""), ``birthdate`` (a date),
        ``name``, ``extra``.
    bdf : bool
        True: BDF+ with 24-bit samples; False: EDF+ with 16-bit samples.
    record_duration : float, optional
        Seconds per data record; default: 1 s, or the first duration that makes
        whole samples of every rate.

    Raises
    ------
    ValueError
        A set-up the writer refuses (the message says which signal and why).
    tqedf.WriteFailed
        The file could not be created or finished. Nothing is left behind.
    """
    path = os.fspath(path)
    channels = [_channel(c) for c in signals]
    datas = [np.ascontiguousarray(c.data, dtype=np.float64).reshape(-1) for c in channels]
    for n, (c, data) in enumerate(zip(channels, datas)):
        _ascii(c.label, 16, f"signal {n + 1}: the label")
        _ascii(c.unit, 8, f"signal {n + 1} '{c.label}': the unit")
        _ascii(c.transducer, 80, f"signal {n + 1} '{c.label}': the transducer")
        _ascii(c.prefiltering, 80, f"signal {n + 1} '{c.label}': the prefiltering")
        if not (isinstance(c.rate, (int, float)) and math.isfinite(c.rate) and c.rate > 0):
            raise ValueError(f"signal {n + 1} '{c.label}': the rate must be above 0, not {c.rate}")
        if not np.isfinite(data).all():
            raise ValueError(f"signal {n + 1} '{c.label}': its data hold NaN or infinite values")
    duration = _record_duration(channels, [d.size for d in datas], bdf, record_duration) if channels else Fraction(1)
    setups, digital = [], []
    for c, data in zip(channels, datas):
        dmin = _DIGITAL[bdf][0] if c.digital_min is None else int(c.digital_min)
        dmax = _DIGITAL[bdf][1] if c.digital_max is None else int(c.digital_max)
        low, high = _limits(c, data)
        setups.append(dict(label=c.label, unit=c.unit, samples_per_record=int(Fraction(c.rate).limit_denominator(10**6) * duration),
                           physical_min=low, physical_max=high, digital_min=dmin, digital_max=dmax,
                           transducer=c.transducer, prefiltering=c.prefiltering))
        written = (_engine.header_value(low), _engine.header_value(high))
        # Limits without a range convert nothing: the engine refuses them below, in its words.
        usable = dmax > dmin and written[1] != written[0] and all(map(math.isfinite, written))
        digital.append(_digital(data, *written, dmin, dmax) if usable else np.zeros(data.size, np.int32))
    queued = _annotations(annotations)
    records = datas[0].size // setups[0]["samples_per_record"] if setups else 0
    signal_bytes = sum(d["samples_per_record"] for d in setups) * (3 if bdf else 2)
    slot_bytes = _slot_bytes(queued, records, signal_bytes, bdf)
    identification = (_start(start), _patient(patient))
    if _engine.is_open(path):
        raise WriteFailed(f"{path} cannot be created: it is already open", -6)
    folder, name = os.path.split(os.path.abspath(path))
    try:
        descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", suffix=".partial", dir=folder)
    except OSError as e:
        raise WriteFailed(f"{path} cannot be created: {e.strerror}", -2) from e
    os.close(descriptor)
    try:
        _engine.write_file(temporary, 3 if bdf else 1, int(duration * _TICKS_PER_SECOND), setups, digital,
                           *identification, queued, slot_bytes)
        _take_place(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def _take_place(temporary: str, path: str) -> None:
    """Moves the finished file over `path`, with the permissions a new file gets."""
    umask = os.umask(0)
    os.umask(umask)
    os.chmod(temporary, 0o666 & ~umask)
    try:
        os.replace(temporary, path)
    except OSError as e:
        raise WriteFailed(f"{path} cannot take the written file's place: {e.strerror}", -2) from e
