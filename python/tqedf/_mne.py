"""To and from MNE-Python's Raw.

MNE holds one sampling rate per Raw, so :func:`to_mne` takes signals of one
rate: a file whose signals have several rates raises ValueError unless
``signals=`` picks ones of the same rate (resample in MNE afterwards if you
need them together). Voltages are converted to volts, MNE's unit, and typed
"eeg" (as MNE's own EDF reader does); every other signal keeps its values and
is typed "misc".
"""

from __future__ import annotations

import datetime as _dt
import os
from typing import TYPE_CHECKING, Optional, Sequence, Union

import numpy as np

from ._recording import Recording, SignalKey
from ._write import Channel, write

if TYPE_CHECKING:  # pragma: no cover
    import mne

# Units of voltage and how many volts each is.
_VOLTS = {"V": 1.0, "mV": 1e-3, "uV": 1e-6, "µV": 1e-6, "\u03bcV": 1e-6, "nV": 1e-9}


def to_mne(rec: Recording, signals: Optional[Sequence[SignalKey]] = None) -> "mne.io.RawArray":
    """The recording, or some of its signals, as an :class:`mne.io.RawArray`.

    Parameters
    ----------
    rec : Recording
    signals : sequence of int or str, optional
        Signals of one rate; default: all, which must then share a rate.

    Returns
    -------
    mne.io.RawArray
        Data in volts for voltage signals (type "eeg"), as stored for others
        (type "misc"); ``meas_date`` the start in UTC; the annotations with
        onsets from the start (a duration the file lacks is 0).

    Raises
    ------
    ValueError
        The signals have more than one rate.
    """
    import mne

    chosen = [rec.signal(k) for k in (range(len(rec.signals)) if signals is None else signals)]
    rates = sorted({s.rate for s in chosen})
    if len(rates) != 1:
        raise ValueError(f"MNE holds one rate per Raw, and these signals have {len(rates)} ({rates} Hz): "
                         "pick signals of one rate with signals=")
    data = np.vstack(rec.read([s.index for s in chosen])) if chosen else np.empty((0, 0))
    for row, s in zip(data, chosen):
        row *= _VOLTS.get(s.unit, 1.0)
    types = ["eeg" if s.unit in _VOLTS else "misc" for s in chosen]
    info = mne.create_info([s.label for s in chosen], rates[0], types)
    raw = mne.io.RawArray(data, info, verbose="error")
    raw.set_meas_date(rec.start.replace(tzinfo=_dt.timezone.utc))
    a = rec.annotation_array()
    raw.set_annotations(mne.Annotations(a["onset"], np.nan_to_num(a["duration"], nan=0.0),
                                        [str(t) for t in a["text"]], orig_time=raw.info["meas_date"]))
    return raw


def from_mne(raw: "mne.io.BaseRaw", path: Union[str, os.PathLike], bdf: bool = False) -> None:
    """Writes an MNE Raw as an EDF+ (or BDF+) file with its annotations.

    Channels in volts are written in microvolts ("uV"); others as they are,
    without a unit. The start is ``meas_date`` (whole seconds; now when unset).
    Annotations keep their onsets from the first sample; texts of up to 40
    ASCII characters.

    Parameters
    ----------
    raw : mne.io.BaseRaw
    path : str or os.PathLike
    bdf : bool
        24-bit BDF+ instead of 16-bit EDF+.
    """
    from mne.io.constants import FIFF

    data = raw.get_data()
    channels = []
    for row, ch in zip(data, raw.info["chs"]):
        volts = ch["unit"] == FIFF.FIFF_UNIT_V
        channels.append(Channel(label=ch["ch_name"], data=row * 1e6 if volts else row,
                                rate=float(raw.info["sfreq"]), unit="uV" if volts else ""))
    start = raw.info["meas_date"]
    first = raw.first_samp / raw.info["sfreq"]
    annotations = [(float(o) - (first if raw.annotations.orig_time is not None else 0.0),
                    float(d) if d > 0 else None, str(t))
                   for o, d, t in zip(raw.annotations.onset, raw.annotations.duration, raw.annotations.description)]
    if start is not None:
        start = start.astimezone(_dt.timezone.utc).replace(tzinfo=None) + _dt.timedelta(seconds=first)
    write(path, channels, annotations=annotations, start=start, bdf=bdf)
