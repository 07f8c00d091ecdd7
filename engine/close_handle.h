// Ending the use of a handle, for reading and writing alike.
#pragma once

// Finishes a file being written (the header when no record exists, cutting off what follows
// the last complete record, the annotations, the record count last, each forced onto the
// device: edf_finish_written_file), then releases the handle.
// 0 when closed; -1 for a bad handle, or when a file without data records cannot get its
// header (the handle then stays open). edf_error_write when the file could not be finished as
// it should (a write, seek, truncation, flush, sync or the stream's close failed, laying the
// annotations included) or when data records were lost while it was written; otherwise
// edf_error_annotations_dropped when some queued annotations found no slot. In both cases the
// handle is released all the same, and the file holds the complete records that reached the
// disk: with their number in its header, or with "-1" there when a step of the close failed.
int edf_close_handle(int handle);

// Releases a handle without finishing its file: annotation list, stream, record and slot.
// -1 for a bad handle.
int edf_release_handle(int handle);
