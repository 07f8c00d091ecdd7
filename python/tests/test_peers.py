"""The same values and annotations as BioSig and MNE-Python, on files of our writer and of theirs."""

from __future__ import annotations

import csv
import datetime as dt
import json

import numpy as np
import pytest

import tqedf
from conftest import ANNOTATIONS, START, channels, run, tool

mne = pytest.importorskip("mne")


@pytest.fixture(params=[False, True], ids=["EDF+", "BDF+"])
def ours(request, tmp_path):
    """One rate (BioSig's CSV and MNE's Raw hold one), annotations, our writer."""
    bdf = request.param
    chans = channels([200, 200, 200], seconds=10)
    path = tmp_path / ("ours.bdf" if bdf else "ours.edf")
    tqedf.write(path, chans, annotations=ANNOTATIONS, start=START, bdf=bdf)
    return path


def biosig_values(path, folder):
    """Every sample as BioSig's save2gdf exports it (6 significant digits), one column per signal."""
    out = folder / "biosig.csv"
    run(tool("save2gdf"), "-CSV", str(path), str(out))
    with open(out, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], np.array(rows[1:], dtype=float).T


def test_biosig_reads_our_files_as_we_do(ours, tmp_path):
    header = json.loads(run(tool("save2gdf"), "-JSON", str(ours)), strict=False)
    names, columns = biosig_values(ours, tmp_path)
    with tqedf.open(ours) as rec:
        assert [c["Label"] for c in header["CHANNEL"][:3]] == [s.label for s in rec.signals]
        assert [c["Samplingrate"] for c in header["CHANNEL"][:3]] == [s.rate for s in rec.signals]
        for column, values in zip(columns, rec.read()):
            np.testing.assert_allclose(column, values, rtol=1e-5, atol=1e-4)
        events = header["EVENT"]
        assert [e["Description"] for e in events] == [a.text for a in rec.annotations]
        # BioSig keeps an event's position and duration in samples.
        np.testing.assert_allclose([(e["POS"], e["DUR"]) for e in events],
                                   [(a.onset, a.duration or 0) for a in rec.annotations], atol=1 / rec.signals[0].rate)


@pytest.mark.parametrize("bdf", [False, True], ids=["from EDF+", "from BDF+"])
def test_we_read_biosigs_files_as_it_does(tmp_path, bdf):
    source = tmp_path / "source.edf"
    tqedf.write(source, channels([200, 100], seconds=5), start=START, bdf=bdf)
    theirs = tmp_path / "biosig.bdf"
    run(tool("save2gdf"), "-f=BDF", str(source), str(theirs))
    _, columns = biosig_values(theirs, tmp_path)
    with tqedf.open(theirs) as rec, tqedf.open(source) as original:
        assert rec.type == "BDF"
        assert [(s.label, s.rate) for s in rec.signals] == [(s.label, s.rate) for s in original.signals]
        # BioSig writes the start a few microseconds early, which its header's seconds cut.
        assert abs((rec.start - START).total_seconds()) <= 1
        values = rec.read()
        # BioSig's CSV repeats each sample of a slower signal up to the fastest rate.
        for column, got, s in zip(columns, values, rec.signals):
            np.testing.assert_allclose(got, column[:: round(rec.signals[0].rate / s.rate)], rtol=1e-5, atol=1e-4)
        for got, ours_values, s, o in zip(values, original.read(), rec.signals, original.signals):
            assert np.abs(got - ours_values).max() <= max(s.step, o.step) * (1 + 1e-6)


def test_biosigs_edf_output_is_refused_and_says_why(tmp_path):
    """BioSig marks its EDF output EDF+ but leaves out the annotation signal EDF+ requires."""
    source = tmp_path / "source.edf"
    tqedf.write(source, channels([200], seconds=2), start=START)
    theirs = tmp_path / "biosig.edf"
    run(tool("save2gdf"), "-f=EDF", str(source), str(theirs))
    with pytest.raises(tqedf.RefusedFile, match='needs a signal labelled "EDF Annotations"'):
        tqedf.open(theirs)


def test_mne_reads_our_files_as_we_do(ours):
    reader = mne.io.read_raw_bdf if ours.suffix == ".bdf" else mne.io.read_raw_edf
    raw = reader(ours, preload=True, verbose="error")
    with tqedf.open(ours) as rec:
        assert raw.ch_names == [s.label for s in rec.signals]
        assert raw.info["sfreq"] == rec.signals[0].rate
        np.testing.assert_allclose(raw.get_data() * 1e6, np.vstack(rec.read()), rtol=1e-12, atol=1e-9)
        assert raw.info["meas_date"].replace(tzinfo=None) == rec.start
        assert list(raw.annotations.description) == [a.text for a in rec.annotations]
        np.testing.assert_allclose(np.c_[raw.annotations.onset, raw.annotations.duration],
                                   [(a.onset, a.duration or 0.0) for a in rec.annotations])


@pytest.mark.parametrize("bdf", [False, True], ids=["EDF+", "BDF+"])
def test_mne_reads_our_long_annotations_whole(tmp_path, bdf):
    from test_write import LONG_TEXT, mixed_annotations

    path = tmp_path / ("long.bdf" if bdf else "long.edf")
    annotations = [(0.5, 2.0, LONG_TEXT[:300])] + mixed_annotations(999)
    tqedf.write(path, channels([100], seconds=10), annotations=annotations, start=START, bdf=bdf)
    raw = (mne.io.read_raw_bdf if bdf else mne.io.read_raw_edf)(path, verbose="error")
    with tqedf.open(path) as rec:
        assert rec.annotations == [tqedf.Annotation(*a) for a in annotations]
        # MNE sorts by onset and leaves out annotations without text.
        ours = sorted((a.onset, a.duration or 0.0, a.text) for a in rec.annotations if a.text)
    theirs = sorted(zip(raw.annotations.onset, raw.annotations.duration, raw.annotations.description))
    assert [t for _, _, t in theirs] == [t for _, _, t in ours]
    np.testing.assert_allclose([(o, d) for o, d, _ in theirs], [(o, d) for o, d, _ in ours], atol=1e-9)


def test_to_mne_is_mnes_own_reading(ours):
    reader = mne.io.read_raw_bdf if ours.suffix == ".bdf" else mne.io.read_raw_edf
    theirs = reader(ours, preload=True, verbose="error")
    with tqedf.open(ours) as rec:
        raw = rec.to_mne()
    assert raw.ch_names == theirs.ch_names and raw.info["sfreq"] == theirs.info["sfreq"]
    assert raw.info["meas_date"] == theirs.info["meas_date"]
    assert raw.get_channel_types() == ["eeg"] * 3
    np.testing.assert_allclose(raw.get_data(), theirs.get_data(), rtol=1e-12, atol=1e-15)
    assert list(raw.annotations.description) == list(theirs.annotations.description)
    np.testing.assert_allclose(raw.annotations.onset, theirs.annotations.onset)
    np.testing.assert_allclose(raw.annotations.duration, theirs.annotations.duration)


def test_to_mne_takes_one_rate(mixed):
    path, _ = mixed
    with tqedf.open(path) as rec:
        with pytest.raises(ValueError, match="one rate per Raw"):
            rec.to_mne()
        raw = rec.to_mne(signals=["CH2"])
        assert raw.ch_names == ["CH2"] and raw.info["sfreq"] == 125
        np.testing.assert_array_equal(raw.get_data()[0], rec.read("CH2") * 1e-6)


def test_from_mne_writes_what_mne_reads_back(tmp_path):
    info = mne.create_info(["Fp1", "Fp2", "Pleth"], 128.0, ["eeg", "eeg", "misc"])
    rng = np.random.default_rng(7)
    data = np.vstack([rng.normal(0, 50e-6, 1280), rng.normal(0, 20e-6, 1280), rng.normal(80, 5, 1280)])
    raw = mne.io.RawArray(data, info, verbose="error")
    raw.set_meas_date(START.replace(tzinfo=dt.timezone.utc))
    raw.set_annotations(mne.Annotations([1.0, 2.5], [0.0, 1.5], ["blink", "arousal"], orig_time=raw.info["meas_date"]))
    path = tmp_path / "from_mne.edf"
    tqedf.from_mne(raw, path)
    with tqedf.open(path) as rec:
        assert [s.unit for s in rec.signals] == ["uV", "uV", ""]
        assert rec.start == START
        assert rec.annotations == [tqedf.Annotation(1.0, None, "blink"), tqedf.Annotation(2.5, 1.5, "arousal")]
        back = rec.to_mne()
        steps = np.array([[s.step] for s in rec.signals]) * np.array([[1e-6], [1e-6], [1]])
    assert np.all(np.abs(back.get_data() - data) <= steps / 2 * (1 + 1e-9))
    assert back.get_channel_types() == ["eeg", "eeg", "misc"]
