"""Recovering a recording whose host stopped before closing it: not in the package yet."""

from __future__ import annotations

import os
from typing import Union


def repair(path: Union[str, os.PathLike], output: Union[str, os.PathLike, None] = None) -> None:
    """Recovers the complete data records of a recording that was never closed.

    Not yet available from Python: run ``edftool repair PATH`` (see
    ``edftool repair --help``). ``edftool check PATH`` says whether a file is
    such a recording and what repair can recover.

    Raises
    ------
    NotImplementedError
        Always, for now.
    """
    raise NotImplementedError("tqedf.repair is not available yet: run 'edftool repair " + os.fspath(path) + "'")
