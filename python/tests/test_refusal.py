"""A refused file raises RefusedFile with the reason edftool check gives, and check() says the same."""

from __future__ import annotations

import subprocess

import pytest

import tqedf
from conftest import channels, program_environment, tool

DIGITAL_MAX_OF_SIGNAL_1 = 256 + 3 * (16 + 80 + 8 + 8 + 8 + 8)  # two signals and the annotation signal


def broken(tmp_path, name, change):
    path = tmp_path / name
    tqedf.write(path, channels([100, 50], seconds=2))
    data = bytearray(path.read_bytes())
    change(data, path)
    path.write_bytes(bytes(data))
    return path


def put(offset, text):
    def change(data, path):
        data[offset:offset + len(text)] = text.encode()
    return change


CASES = {
    "digital-max.edf": put(DIGITAL_MAX_OF_SIGNAL_1, "40000   "),
    "version.edf": put(0, "1       "),
    "records.edf": put(236, "7       "),
    "short.edf": lambda data, path: data.__delitem__(slice(300, None)),
    "empty.edf": lambda data, path: data.clear(),
}


@pytest.mark.parametrize("name", sorted(CASES))
def test_the_reason_is_edftool_checks(tmp_path, name):
    path = broken(tmp_path, name, CASES[name])
    line = subprocess.run([tool("edftool"), "check", str(path)], capture_output=True, text=True,
                          env=program_environment()).stdout.strip()
    with pytest.raises(tqedf.RefusedFile) as refused:
        tqedf.open(path)
    # check follows the reason with what repair can do about it, after a semicolon
    said = f"{path}: refused: {refused.value}"
    assert line == said or line.startswith(said + "; ")
    assert refused.value.path == str(path) and refused.value.code < 0 and not refused.value.unreadable
    advice = tqedf.repair_advice(path).how
    assert tqedf.check(path) == tqedf.Check(str(path), False, str(refused.value), refused.value.code, advice)
    assert line == said + ("; " + advice if advice else "")


def test_files_that_cannot_be_read(tmp_path):
    for path, words in [(tmp_path / "absent.edf", "No such file or directory"), (tmp_path, "directory")]:
        with pytest.raises(tqedf.RefusedFile, match=words) as refused:
            tqedf.open(path)
        assert refused.value.unreadable
    assert tqedf.check(tmp_path / "absent.edf").opens is False


def test_a_file_that_opens(mixed):
    path, _ = mixed
    assert tqedf.check(path) == tqedf.Check(str(path), True, "", 0)
