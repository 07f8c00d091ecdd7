"""Reading through tqedf.open: header, signals, annotations, windows, digital values, out=."""

from __future__ import annotations

import numpy as np
import pytest

import tqedf
from conftest import ANNOTATIONS, START


def test_header_signals_and_annotations(tmp_path):
    path = tmp_path / "id.bdf"
    tqedf.write(path, [tqedf.Channel("ECG", np.zeros(500), 250, unit="mV", transducer="AgCl", prefiltering="HP:0.1Hz")],
                annotations=ANNOTATIONS, start=START, bdf=True,
                patient=dict(code="MCH-0234567", sex="Male", name="Jan Smit", birthdate=START.date()))
    with tqedf.open(path) as rec:
        assert (rec.type, rec.start, rec.record_duration, rec.record_count, rec.duration) == ("BDF+", START, 1.0, 2, 2.0)
        assert rec.patient == tqedf.Patient("MCH-0234567", "Male", "05 mar 2024", "Jan Smit", "")
        s = rec.signals[0]
        assert (s.label, s.unit, s.rate, s.samples_per_record, s.sample_count) == ("ECG", "mV", 250.0, 250, 500)
        assert (s.digital_min, s.digital_max, s.transducer, s.prefiltering) == (-8388608, 8388607, "AgCl", "HP:0.1Hz")
        assert rec.annotations == [tqedf.Annotation(*a) for a in ANNOTATIONS]
        array = rec.annotation_array()
        assert array.dtype == tqedf.ANNOTATION_DTYPE and list(array["text"]) == [a[2] for a in ANNOTATIONS]
        assert np.isnan(array["duration"][0]) and array["duration"][1] == 0.5


def test_whole_file_each_signal_at_its_own_rate(mixed):
    path, chans = mixed
    with tqedf.open(path) as rec:
        assert [s.rate for s in rec.signals] == [250, 125, 50]
        values = rec.read()
        for got, c, s in zip(values, chans, rec.signals):
            assert got.dtype == np.float64 and got.shape == c.data.shape
            assert np.abs(got - c.data).max() <= s.step / 2 * (1 + 1e-9)
        assert np.array_equal(rec.read("CH2"), values[1])
        assert [a.shape for a in rec.read([2, "CH1"])] == [(500,), (2500,)]


# Windows that begin and end at record boundaries, inside records, across several, empty, at the end.
@pytest.mark.parametrize("start, stop", [(0, 1), (1, 3), (0.5, 1.5), (2.004, 2.996), (3.3, 9.9), (4, 4), (9.99, 10), (None, 2.5), (7.5, None)])
def test_a_window_is_the_same_samples_as_the_whole_read(mixed, start, stop):
    path, _ = mixed
    with tqedf.open(path) as rec:
        whole = rec.read()
        for s, all_samples in zip(rec.signals, whole):
            first = 0 if start is None else int(np.ceil(start * s.rate - 1e-9))
            end = s.sample_count if stop is None else int(np.ceil(stop * s.rate - 1e-9))
            got = rec.read(s.index, start=start, stop=stop)
            assert np.array_equal(got, all_samples[first:end]), (s.label, start, stop)
            assert np.array_equal(rec.read(s.index, start=start, stop=stop, digital=True),
                                  rec.read(s.index, digital=True)[first:end])


def test_digital_values_and_the_physical_line(mixed):
    path, _ = mixed
    with tqedf.open(path) as rec:
        for s in rec.signals:
            d = rec.read(s.index, digital=True)
            assert d.dtype == np.int32
            offset = s.physical_max / s.step - s.digital_max
            assert np.array_equal((d + offset) * s.step, rec.read(s.index))


def test_reads_into_the_callers_arrays(mixed):
    path, _ = mixed
    with tqedf.open(path) as rec:
        one = np.empty(250)
        assert rec.read(0, start=1, stop=2, out=one) is one
        assert np.array_equal(one, rec.read(0)[250:500])
        pair = [np.empty(125, dtype=np.int32), np.empty(50, dtype=np.int32)]
        got = rec.read([1, 2], start=0, stop=1, digital=True, out=pair)
        assert got[0] is pair[0] and np.array_equal(pair[1], rec.read(2, digital=True)[:50])
        for wrong in (np.empty(249), np.empty(250, dtype=np.float32), np.empty(500)[::2]):
            with pytest.raises(ValueError, match="contiguous float64 array of 250"):
                rec.read(0, start=1, stop=2, out=wrong)


@pytest.mark.parametrize("kwargs, error, words", [
    (dict(signals=3), IndexError, "no signal 3"),
    (dict(signals="EEG"), KeyError, "no signal labelled 'EEG'"),
    (dict(start=-1), ValueError, "0 or more"),
    (dict(stop=10.5), ValueError, "beyond the recording's end"),
    (dict(start=5, stop=4), ValueError, "before start"),
    (dict(start=float("nan")), ValueError, "number of seconds"),
])
def test_a_bad_read_says_why(mixed, kwargs, error, words):
    path, _ = mixed
    with tqedf.open(path) as rec:
        with pytest.raises(error, match=words):
            rec.read(**kwargs)


def test_a_closed_file_and_a_shortened_one(mixed, tmp_path):
    path, _ = mixed
    rec = tqedf.open(path)
    rec.close()
    rec.close()
    with pytest.raises(ValueError, match="closed"):
        rec.read(0)
    copy = tmp_path / "copy.edf"
    copy.write_bytes(path.read_bytes())
    with tqedf.open(copy) as rec:
        window = rec.read(0, start=1, stop=3)
        with open(copy, "r+b") as f:
            f.truncate(copy.stat().st_size // 2)
        # A window is read from its own records alone: those before the cut still read.
        assert np.array_equal(rec.read(0, start=1, stop=3), window)
        with pytest.raises(tqedf.ReadFailed, match="reading a signal failed; was the file shortened"):
            rec.read(0)


def test_labels_that_are_not_unique_are_named_by_number(tmp_path):
    path = tmp_path / "twice.edf"
    tqedf.write(path, [tqedf.Channel("EEG", np.zeros(10), 10), tqedf.Channel("EEG", np.ones(10), 10)])
    with tqedf.open(path) as rec:
        with pytest.raises(KeyError, match="2 signals are labelled 'EEG'"):
            rec.read("EEG")
        assert rec.read(1)[0] == pytest.approx(1, abs=rec.signals[1].step)


def test_threads_read_side_by_side(mixed):
    """Reads in several threads (the GIL released meanwhile) give what one thread gets."""
    import concurrent.futures

    path, _ = mixed
    with tqedf.open(path) as rec:
        expected = rec.read()
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(lambda k: rec.read(k % 3), range(24)))
    for k, got in enumerate(results):
        assert np.array_equal(got, expected[k % 3])
