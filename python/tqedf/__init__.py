"""tqedf: read EDF, EDF+, BDF and BDF+ files into numpy, and write EDF+ and BDF+.

A strict reader and writer over the tqedf engine (C++), for numpy, pandas,
dask and MNE-Python::

    import tqedf
    with tqedf.open("night.edf") as rec:
        ecg = rec.read("ECG", start=3600, stop=3610)   # float64, physical units
        events = rec.annotations                        # (onset, duration, text)

Calls
-----
open(path)              -> Recording (a context manager): header, signals,
                           annotations, read(...), to_mne()
write(path, signals, annotations=(), start=None, patient=None, bdf=False)
check(path)             -> Check(path, opens, reason, code)
repair(path, output=None, force=False, dry_run=False)
                        -> RepairReport: a refused file mended as edftool repair does
repair_advice(path)     -> RepairAdvice(can_mend, how): what edftool check adds
scan(paths, client=None)-> pandas.DataFrame, one row per file
from_mne(raw, path)     -> writes an MNE Raw

Every refused file raises RefusedFile, whose message is the reason
``edftool check`` gives; writing raises ValueError for a set-up the writer
refuses and WriteFailed when the file cannot be made, leaving nothing behind.
repair raises RepairRefused (a RefusedFile) for a file it cannot mend and
OSError when writing fails, in the words of ``edftool repair``.
"""

from ._errors import Error, ReadFailed, RefusedFile, RepairRefused, WriteFailed
from ._mne import from_mne, to_mne
from ._recording import ANNOTATION_DTYPE, Annotation, Patient, Recording, RecordingInfo, Signal, open
from ._repair import RepairAdvice, RepairChange, RepairPart, RepairReport, repair, repair_advice
from ._scan import Check, check, scan
from ._write import Channel, write

__all__ = [
    "ANNOTATION_DTYPE", "Annotation", "Channel", "Check", "Error", "Patient", "ReadFailed", "Recording",
    "RecordingInfo", "RefusedFile", "RepairAdvice", "RepairChange", "RepairPart", "RepairRefused", "RepairReport",
    "Signal", "WriteFailed", "check", "from_mne", "open", "repair", "repair_advice", "scan", "to_mne", "write",
]
