// Ending the use of a handle, for reading and writing alike.
#pragma once

// Finishes a file being written (header, record count, annotations), then releases the handle.
// 0 when closed; -1 for a bad handle, or when a file without data records cannot get its
// header (the handle then stays open). Closed and released, but with a loss: -12 when laying
// the annotations failed to move or write, else -15 when some annotations found no slot.
int edf_close_handle(int handle);

// Releases a handle without finishing its file: annotation list, stream, record and slot.
// -1 for a bad handle.
int edf_release_handle(int handle);
