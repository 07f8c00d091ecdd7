"""Files for the tests, written in the test through tqedf itself (or converted by a peer)."""

from __future__ import annotations

import datetime as dt
import os
import shutil
import subprocess
from pathlib import Path
from typing import List

import numpy as np
import pytest

import tqedf

START = dt.datetime(2024, 3, 5, 14, 30, 0)


def waves(rate: float, seconds: float, amplitude: float, phase: float = 0.0) -> np.ndarray:
    t = np.arange(round(rate * seconds)) / rate
    return amplitude * np.sin(2 * np.pi * 1.3 * t + phase) + 0.1 * amplitude * np.cos(2 * np.pi * 17 * t)


def channels(rates: List[float], seconds: float = 10) -> List[tqedf.Channel]:
    return [tqedf.Channel(f"CH{n + 1}", waves(r, seconds, 100.0 * (n + 1), n), r, unit="uV") for n, r in enumerate(rates)]


ANNOTATIONS = [(0.0, None, "Recording started"), (1.25, 0.5, "Fast-flush test"), (7.0001, None, "Ectopic beat (PVC)")]


@pytest.fixture
def mixed(tmp_path: Path):
    """An EDF+ file of 250, 125 and 50 Hz signals over 10 one-second records, and what went in."""
    chans = channels([250, 125, 50])
    path = tmp_path / "mixed.edf"
    tqedf.write(path, chans, annotations=ANNOTATIONS, start=START)
    return path, chans


def tool(name: str) -> str:
    """A program the tests run: edftool from the build (TQEDF_EDFTOOL), save2gdf from BioSig."""
    found = os.environ.get("TQEDF_EDFTOOL") if name == "edftool" else shutil.which(name)
    if not found:
        pytest.fail(f"{name} is needed: " + ("set TQEDF_EDFTOOL to the built edftool" if name == "edftool" else "install biosig-tools"))
    return found


def program_environment() -> dict:
    """The environment for programs the tests run: without a sanitizer runtime preloaded into
    this interpreter (a sanitized edftool carries its own)."""
    return {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def run(*command: str) -> str:
    """The program's output; BioSig writes units such as "µV" in Latin-1."""
    return subprocess.run(command, check=True, capture_output=True, env=program_environment()).stdout.decode("latin-1")


def folder_listing(path: Path) -> List[str]:
    return sorted(os.listdir(path))
