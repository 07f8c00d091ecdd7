"""Writing through tqedf.write: exact to the digital step, the writer's strictness, nothing left behind."""

from __future__ import annotations

import datetime as dt
import os

import numpy as np
import pytest

import tqedf
from conftest import START, channels, folder_listing, waves


@pytest.mark.parametrize("bdf", [False, True])
@pytest.mark.parametrize("rates", [[256], [250, 125, 50], [200, 0.5], [300, 100]])
def test_numpy_file_numpy_is_exact_to_the_digital_step(tmp_path, bdf, rates):
    chans = channels(rates, seconds=20)
    path = tmp_path / ("r.bdf" if bdf else "r.edf")
    tqedf.write(path, chans, bdf=bdf, start=START)
    with tqedf.open(path) as rec:
        assert rec.type == ("BDF+" if bdf else "EDF+") and rec.duration == 20
        for c, s, got in zip(chans, rec.signals, rec.read()):
            assert s.rate == c.rate and s.label == c.label and s.unit == "uV"
            # The limits are the data's, widened to what 8 characters hold: no value is clamped.
            assert s.physical_min <= c.data.min() and s.physical_max >= c.data.max()
            assert np.abs(got - c.data).max() <= s.step / 2 * (1 + 1e-9)


def test_given_limits_clamp_as_the_c_writer_does(tmp_path):
    path = tmp_path / "clamped.edf"
    data = np.array([-300.0, -2.0, 0.0, 2.0, 300.0] * 2)
    tqedf.write(path, [tqedf.Channel("P", data, 10, "mmHg", physical_min=-100, physical_max=100,
                                     digital_min=-1000, digital_max=1000)])
    with tqedf.open(path) as rec:
        s = rec.signals[0]
        assert (s.physical_min, s.physical_max, s.digital_min, s.digital_max) == (-100, 100, -1000, 1000)
        assert rec.read(0).tolist() == pytest.approx([-100, -2, 0, 2, 100] * 2)


def test_annotations_and_identification(tmp_path):
    path = tmp_path / "a.edf"
    annotations = [(round(k * 0.1, 4), None if k % 2 else 0.25, f"event {k}") for k in range(30)]  # more than records
    tqedf.write(path, channels([10], seconds=5), annotations=annotations, start=dt.datetime(2031, 12, 24, 23, 59, 58),
                patient=("X-1", "Female", dt.date(1951, 8, 2), "Anna Bell", ""), record_duration=0.5)
    with tqedf.open(path) as rec:
        assert rec.record_duration == 0.5 and rec.record_count == 10
        assert rec.start == dt.datetime(2031, 12, 24, 23, 59, 58)
        assert rec.patient == tqedf.Patient("X-1", "Female", "02 aug 1951", "Anna Bell", "")
        assert rec.annotations == [tqedf.Annotation(*a) for a in annotations]


def mixed_annotations(count):
    """Texts of 0 to 400 characters, some in UTF-8, in a muddle of onsets, all within 10 s."""
    words = ["arousal", "Übergang N2→N3", "electrode re-seated", "apnea", "", "Ω 5 kΩ"]
    out = []
    for k in range(count):
        text = " ".join(words[(k + i) % len(words)] for i in range(k % 23))[: (k * 37) % 401]
        out.append((round((k * 7919 % 9000) * 0.001, 4), None if k % 3 else round(k % 50 * 0.0125, 4), text))
    return out


LONG_TEXT = ("Patient woke, asked for water; the nasal cannula was re-taped and the oximeter probe moved "
             "to the left index finger. ") * 3


@pytest.mark.parametrize("bdf", [False, True], ids=["EDF+", "BDF+"])
@pytest.mark.parametrize("annotations", [[(2.5, 1.0, LONG_TEXT[:300])], mixed_annotations(1000)], ids=["300 characters", "a thousand"])
def test_annotations_of_any_length_are_written_whole(tmp_path, bdf, annotations):
    path = tmp_path / ("long.bdf" if bdf else "long.edf")
    tqedf.write(path, channels([100], seconds=10), annotations=annotations, start=START, bdf=bdf)
    with tqedf.open(path) as rec:
        assert rec.annotations == [tqedf.Annotation(*a) for a in annotations]


def test_short_annotations_keep_the_usual_annotation_slot(mixed):
    """Texts of up to 40 ASCII characters, one record each: 114 bytes a record, as the C writer."""
    path, chans = mixed
    header_bytes = 256 * (len(chans) + 2)
    assert os.path.getsize(path) == header_bytes + 10 * ((250 + 125 + 50) * 2 + 114)


def test_the_record_duration_makes_whole_samples_of_every_rate(tmp_path):
    path = tmp_path / "d.edf"
    tqedf.write(path, [tqedf.Channel("A", np.zeros(40), 0.4), tqedf.Channel("B", np.zeros(1000), 10)])
    with tqedf.open(path) as rec:
        assert (rec.record_duration, [s.samples_per_record for s in rec.signals]) == (5.0, [2, 50])


REFUSED = {
    "label": (dict(signals=[tqedf.Channel("a label of 17 char", np.zeros(10), 10)]), ValueError, "16 characters"),
    "unit": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10, unit="µV")]), ValueError, "printable ASCII"),
    "nan": (dict(signals=[tqedf.Channel("A", np.array([0.0, np.nan]), 2)]), ValueError, "NaN"),
    "rate": (dict(signals=[tqedf.Channel("A", np.zeros(10), 0)]), ValueError, "above 0"),
    "lengths": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10), tqedf.Channel("B", np.zeros(11), 10)]),
                ValueError, "whole records"),
    "duration": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10)], record_duration=0.3), ValueError, "0.3 s"),
    "digital": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10, digital_max=40000)]), ValueError, "digital maximum"),
    "equal limits": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10, physical_min=5, physical_max=5)]),
                     ValueError, "limits are equal"),
    "limits": (dict(signals=[tqedf.Channel("A", np.zeros(10), 10, physical_min=1e9, physical_max=2e9)]),
               ValueError, "physical"),
    "onset": (dict(annotations=[(-1, None, "x")]), ValueError, "onset"),
    "text": (dict(annotations=[(1, None, "x" * 10_485_760)]), ValueError,
             "annotation 0: its text of 10485760 bytes .* at most 10485679 bytes each"),
    "control": (dict(annotations=[(1, None, "a\tb")]), ValueError, "control character"),
    "start": (dict(start=dt.datetime(1984, 12, 31)), ValueError, "1985 and 2084"),
    "fraction": (dict(start=dt.datetime(2024, 1, 1, 0, 0, 0, 500)), ValueError, "whole seconds"),
    "sex": (dict(patient=dict(sex="unknown")), ValueError, "sex"),
    "annotation room": (dict(annotations=[(0, None, "x" * 5_000_000)] * 3), ValueError,
                        "do not fit the 2 data records of these signals: each record holds at most 10485679 bytes"),
}


@pytest.mark.parametrize("case", sorted(REFUSED))
def test_a_refused_write_raises_and_leaves_the_folder_as_it_was(tmp_path, case):
    arguments, error, words = REFUSED[case]
    arguments = dict(dict(signals=channels([10], seconds=2)), **arguments)
    kept = tmp_path / "kept.edf"
    kept.write_bytes(b"an older file")
    before = folder_listing(tmp_path)
    with pytest.raises(error, match=words):
        tqedf.write(kept, **arguments)
    assert folder_listing(tmp_path) == before and kept.read_bytes() == b"an older file"


def test_a_file_open_for_reading_is_not_written_over(mixed):
    path, chans = mixed
    with tqedf.open(path):
        with pytest.raises(tqedf.WriteFailed, match="already open"):
            tqedf.write(path, chans)


def test_a_folder_that_cannot_be_written_leaves_nothing(tmp_path):
    if os.geteuid() == 0:
        target = "/proc/tqedf.edf"  # root writes anywhere else
    else:
        locked = tmp_path / "locked"
        locked.mkdir(mode=0o500)
        target = str(locked / "x.edf")
    for path in (target, str(tmp_path / "no folder" / "x.edf")):
        with pytest.raises(tqedf.WriteFailed, match="cannot be created"):
            tqedf.write(path, channels([10], seconds=1))
        assert not os.path.exists(path)


def test_a_replaced_file_takes_the_usual_permissions(tmp_path):
    path = tmp_path / "p.edf"
    tqedf.write(path, [tqedf.Channel("A", waves(10, 1, 1), 10)])
    umask = os.umask(0)
    os.umask(umask)
    assert path.stat().st_mode & 0o777 == 0o666 & ~umask
