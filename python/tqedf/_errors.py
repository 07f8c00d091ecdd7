"""The exceptions tqedf raises."""

from __future__ import annotations


class Error(Exception):
    """Base of every failure tqedf reports about a file."""


class RefusedFile(Error):
    """The reader refuses the file (or cannot read it).

    ``str(error)`` is the reason in the words ``edftool check`` uses, for
    example ``signal 3 'EEG Fp1': digital maximum is "40000"; it must be within
    -32768..32767``.

    Attributes
    ----------
    path : str
        The file as it was named.
    reason : str
        Why it is refused.
    code : int
        The engine's result code (-2 cannot be opened, -3 breaks the format, ...).
    """

    def __init__(self, path: str, reason: str, code: int) -> None:
        super().__init__(reason)
        self.path = path
        self.reason = reason
        self.code = code

    @property
    def unreadable(self) -> bool:
        """True when the file could not be read at all (missing, a directory, no permission)."""
        return self.code in (-2, -14)


class RepairRefused(RefusedFile):
    """:func:`tqedf.repair` cannot mend the file; nothing was written.

    ``str(error)`` is the reason, followed by the advice when there is one
    ("...; you could ..."), as ``edftool repair`` says it.

    Attributes
    ----------
    advice : str
        What you could decide to have it mended, or "".
    """

    def __init__(self, path: str, reason: str, advice: str, code: int) -> None:
        super().__init__(path, reason, code)
        self.advice = advice
        if advice:
            self.args = (reason + "; you could " + advice,)


class ReadFailed(Error):
    """A read stopped: the file was shortened after it was opened."""


class WriteFailed(Error):
    """A file could not be created or finished; nothing of it is left behind.

    Attributes
    ----------
    code : int
        The engine's result code (-2 cannot be created, -12 a write failed, ...).
    """

    def __init__(self, message: str, code: int) -> None:
        super().__init__(message)
        self.code = code
