"""tqedf.repair mends what edftool repair mends, reports it alike, and writes nothing it should not."""

from __future__ import annotations

import dataclasses
import datetime as dt
import subprocess

import numpy as np
import pytest

import tqedf
from conftest import START, channels, folder_listing, program_environment, run, tool

SIGNALS = 3  # two signals and the annotation signal
PHYSICAL_MIN_OF_SIGNAL_1 = 256 + SIGNALS * (16 + 80 + 8)
PHYSICAL_MAX_OF_SIGNAL_1 = PHYSICAL_MIN_OF_SIGNAL_1 + SIGNALS * 8


def layout(data: bytes):
    """The header's bytes and a data record's bytes."""
    header = int(data[184:192])
    return header, (len(data) - header) // int(data[236:244])


def check_line(path) -> str:
    return subprocess.run([tool("edftool"), "check", str(path)], capture_output=True, text=True,
                          env=program_environment()).stdout.strip()


def test_a_recording_stopped_before_close_is_recovered_in_place(tmp_path):
    path = tmp_path / "crashed.edf"
    run(tool("edftool"), "record", str(path), "--seconds", "10", "--rate", "100", "--channels", "2", "--crash-after", "4.5")
    with pytest.raises(tqedf.RefusedFile) as refused:
        tqedf.open(path)
    advice = tqedf.repair_advice(path)
    assert advice.can_mend and check_line(path) == f"{path}: refused: {refused.value}; {advice.how}"

    original = path.read_bytes()
    dry = tqedf.repair(path, dry_run=True)
    assert path.read_bytes() == original and folder_listing(tmp_path) == ["crashed.edf"]

    report = tqedf.repair(path)
    assert report == dataclasses.replace(dry, dry_run=False, backup=str(path) + ".bak")
    assert (report.verdict, report.unfinished, report.kept_records, report.kept_seconds) == ("repaired", True, 4, 4.0)
    assert report.parts == (tqedf.RepairPart(str(path), 0, 4, 0.0),)
    assert (tmp_path / "crashed.edf.bak").read_bytes() == original
    # Every byte of the kept records is the original's.
    mended = path.read_bytes()
    header, record = layout(mended)
    assert len(mended) == header + 4 * record and mended[header:] == original[header:header + 4 * record]
    with tqedf.open(path) as rec:
        assert rec.record_count == 4 and rec.duration == 4
    assert tqedf.repair(path).verdict == "opens"


def test_a_file_cut_short_is_recovered_into_another_file(tmp_path):
    chans = channels([100, 50], seconds=10)
    whole = tmp_path / "whole.edf"
    tqedf.write(whole, chans, start=START)
    header, record = layout(whole.read_bytes())
    cut = tmp_path / "cut.edf"
    cut.write_bytes(whole.read_bytes()[:header + 6 * record + record // 2])
    out = tmp_path / "out.edf"
    out.write_bytes(b"an older file")

    with pytest.raises(OSError, match="out.edf exists already; name a new file, or add --force") as failed:
        tqedf.repair(cut, out)
    assert not isinstance(failed.value, tqedf.Error) and out.read_bytes() == b"an older file"

    report = tqedf.repair(cut, out, force=True)
    assert (report.kept_records, report.cut_records, report.cut_bytes, report.backup) == (6, 0, record // 2, None)
    assert [(c.field, c.signal, c.before, c.after) for c in report.changes] == [("number of data records", None, "10", "6")]
    assert report.parts == (tqedf.RepairPart(str(out), 0, 6, 0.0),)
    assert len(cut.read_bytes()) == header + 6 * record + record // 2
    with tqedf.open(whole) as rec, tqedf.open(out) as mended:
        assert mended.start == START and mended.duration == 6
        for a, b in zip(rec.read(stop=6, digital=True), mended.read(digital=True)):
            assert np.array_equal(a, b)


def put(offset, text):
    def change(data):
        data[offset:offset + len(text)] = text
    return change


def equal_physical_limits(data):
    data[PHYSICAL_MAX_OF_SIGNAL_1:PHYSICAL_MAX_OF_SIGNAL_1 + 8] = data[PHYSICAL_MIN_OF_SIGNAL_1:PHYSICAL_MIN_OF_SIGNAL_1 + 8]


REFUSED = {
    "empty.edf": (lambda data: data.clear(), "it is empty", ""),
    "version.edf": (put(0, b"1       "), 'version is "1"', ""),
    "limits.edf": (equal_physical_limits, "physical maximum", "decide the signal's physical limits"),
}


@pytest.mark.parametrize("name", sorted(REFUSED))
def test_a_file_repair_cannot_mend_raises_as_edftool_says_and_nothing_is_written(tmp_path, name):
    change, reason, advice = REFUSED[name]
    path = tmp_path / name
    tqedf.write(path, channels([100, 50], seconds=2))
    data = bytearray(path.read_bytes())
    change(data)
    path.write_bytes(bytes(data))
    for output in (None, tmp_path / "out.edf"):
        with pytest.raises(tqedf.RepairRefused) as refused:
            tqedf.repair(path, output)
        e = refused.value
        assert isinstance(e, tqedf.RefusedFile) and e.path == str(path) and e.code < 0 and not e.unreadable
        assert reason in e.reason and e.advice.startswith(advice) and bool(e.advice) == bool(advice)
        assert folder_listing(tmp_path) == [name] and path.read_bytes() == bytes(data)
    said = subprocess.run([tool("edftool"), "repair", str(path)], capture_output=True, text=True,
                          env=program_environment()).stderr.strip()
    assert said == f"edftool: {path}: cannot repair: {e}; left untouched"
    assert not tqedf.repair_advice(path).can_mend


def test_a_missing_file_is_refused_as_unreadable(tmp_path):
    with pytest.raises(tqedf.RepairRefused, match="No such file or directory") as refused:
        tqedf.repair(tmp_path / "absent.edf")
    assert refused.value.unreadable and folder_listing(tmp_path) == []


def test_a_discontinuous_file_is_split_into_parts_at_their_start_times(tmp_path):
    chans = channels([100, 50], seconds=4)
    path = tmp_path / "night.edf"
    tqedf.write(path, chans, start=START)
    data = bytearray(path.read_bytes())
    header, _ = layout(data)
    data[192:197] = b"EDF+D"
    for record, stamp in [(2, 7), (3, 8)]:  # records 2 and 3 begin 5 s after record 1 ends
        at = data.index(b"+%d\x14\x14" % record, header)
        data[at:at + 2] = b"+%d" % stamp
    path.write_bytes(bytes(data))
    assert "split it into 2 continuous files" in tqedf.repair_advice(path).how

    report = tqedf.repair(path)
    assert [c.after for c in report.changes] == ["EDF+C"]
    assert report.parts == (tqedf.RepairPart(str(tmp_path / "night-1.edf"), 0, 2, 0.0),
                            tqedf.RepairPart(str(tmp_path / "night-2.edf"), 2, 2, 7.0))
    assert path.read_bytes() == bytes(data) and report.backup is None
    for part in report.parts:
        with tqedf.open(part.path) as rec:
            assert rec.type == "EDF+" and rec.record_count == 2
            assert rec.start == START + dt.timedelta(seconds=part.start_seconds)
            for c, s, got in zip(chans, rec.signals, rec.read()):
                first = part.first_record * int(c.rate)
                assert np.abs(got - c.data[first:first + 2 * int(c.rate)]).max() <= s.step / 2 * (1 + 1e-9)
