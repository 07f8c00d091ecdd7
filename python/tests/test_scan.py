"""scan: one row per file, the same serially, in local processes and on a dask cluster of processes."""

from __future__ import annotations

import os

import pandas as pd
import pytest

import tqedf
from conftest import START, channels


@pytest.fixture(scope="module")
def archive(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive")
    paths = []
    for k in range(12):
        path = folder / f"r{k:02}.{'bdf' if k % 3 == 0 else 'edf'}"
        tqedf.write(path, channels([100, 50][: 1 + k % 2], seconds=2 + k), annotations=[(0.5, None, f"n{k}")] * (k % 3),
                    start=START, bdf=k % 3 == 0)
        paths.append(str(path))
    broken = folder / "broken.edf"
    broken.write_bytes(open(paths[1], "rb").read()[:300])
    return paths[:6] + [str(broken), str(folder / "absent.edf")] + paths[6:]


def test_one_row_per_file_in_order(archive):
    table = tqedf.scan(archive, workers=1)
    assert list(table.columns) == ["path", "opens", "reason", "type", "start", "duration", "signals", "rates",
                                   "annotations", "size"]
    assert list(table["path"]) == archive
    row = table.iloc[1]
    assert (row.opens, row.reason, row.type, row.start, row.duration, row.signals, row.rates, row.annotations) == \
        (True, "", "EDF+", START, 3.0, 2, (100.0, 50.0), 1)
    assert row["size"] == os.path.getsize(archive[1])
    assert table.iloc[0].type == "BDF+"
    broken, absent = table.iloc[6], table.iloc[7]
    assert not broken.opens and broken.reason == tqedf.check(archive[6]).reason and broken.reason.startswith("the file holds 300 bytes")
    assert not absent.opens and absent.reason == "No such file or directory" and pd.isna(absent["size"])


def test_local_processes_and_a_dask_cluster_give_the_serial_table(archive):
    distributed = pytest.importorskip("distributed")
    serial = tqedf.scan(archive, workers=1)
    pd.testing.assert_frame_equal(tqedf.scan(archive, workers=2), serial)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        pd.testing.assert_frame_equal(tqedf.scan(archive, client=client), serial)
        # Many files to a batch, the refused ones among them; and no files at all.
        many = archive * 5
        pd.testing.assert_frame_equal(tqedf.scan(many, client=client), tqedf.scan(many, workers=1))
        empty = tqedf.scan([], client=client)
    assert list(empty.columns) == list(serial.columns) and len(empty) == 0


def test_batches_keep_every_path_once_in_order():
    from tqedf._scan import _batches

    for n in range(0, 40):
        paths = [f"p{k}" for k in range(n)]
        for count in range(1, 12):
            batches = _batches(paths, count)
            assert [p for b in batches for p in b] == paths
            assert len(batches) == min(count, n) and all(batches)
            assert max(map(len, batches), default=0) - min(map(len, batches), default=0) <= 1

