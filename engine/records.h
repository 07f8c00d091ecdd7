// The engine's per-file and per-signal records, its annotation entries and its limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tqedf.h"

constexpr int edf_max_files = 64;
constexpr int edf_max_signals = TQEDF_MAX_SIGNALS;
constexpr int edf_max_path = 1024;        // file_path holds at most 1023 bytes and its NUL

constexpr int64_t edf_ticks_per_second = 10000000;  // one tick is 100 ns
constexpr int64_t edf_queue_units_per_second = 10000;  // queued annotations count 0.0001 s
constexpr int32_t edf_annotation_list_first = 1000;  // entries of a list's first allocation; it then doubles

// What an extracted annotation keeps of its TAL: the first 15 characters of the duration and the
// first 512 bytes of the text.
constexpr int edf_annotation_duration_limit = 15;
constexpr int edf_annotation_description_limit = 512;
// Extracted texts are kept in blocks of this size; a block is never moved once allocated.
constexpr int32_t edf_annotation_text_block_bytes = 65536;

// One signal of an open file, in file order.
struct edf_signal {
    char signal_label[17];
    char transducer_type[81];
    char physical_unit[9];
    double physical_min;
    double physical_max;
    int32_t digital_min;
    int32_t digital_max;
    char prefiltering[81];
    int32_t samples_per_record;
    int64_t own_position;      // next sample to return, counted from the start of the file, while
                               // the file's positions are apart: read and move it through
                               // engine/read/read_positions.h, never directly
    double value_offset;       // physical_max / value_scale - digital_max
    int32_t record_position;   // byte offset of the signal's samples within a data record
    double value_scale;        // (physical_max - physical_min) / (digital_max - digital_min)
    int32_t is_annotation;
};

struct edf_record_spans;  // engine/read/record_spans.cpp

// Whole data records of a file being read, read ahead with one large read and served to every
// signal (and to the annotation scan) from memory; see engine/read/record_window.h. Signals not
// in step whose records lie beyond it read through its spans (engine/read/record_spans.h).
struct edf_record_window {
    unsigned char* bytes;      // room for capacity_records records and a page; null until first used
    int64_t first_record;      // the record at bytes[lead]
    int32_t lead;              // where the records start in `bytes`: at the place in a memory page that
                               // their file offset has in a page of the file, since the kernel's
                               // copy out of the page cache is several times slower otherwise
    int64_t valid_bytes;       // bytes the last fill read: short where the stream ended early
    int32_t capacity_records;
    edf_record_spans* spans;   // null until first used
    int64_t bytes_read;        // by every fill of the window and its spans: how often a file is read
};

struct edf_frame_signals;  // engine/format/sample_codec.h

// Which file an open stream is on, whatever path named it: two paths name the same file when
// their identities are equal (engine/file_status.h).
struct edf_file_identity {
    uint64_t device;           // st_dev; on Windows the volume serial number
    uint64_t index;            // st_ino; on Windows the file index
    int32_t known;             // 0 when the system could not tell
};

// One open file. Allocated zero-filled; lives in a slot of edf_open_files.
struct edf_file {
    std::FILE* stream;
    char file_path[edf_max_path];
    int32_t is_writer;
    char patient_field[81];
    char recording_field[81];
    char patient_code[81];
    char patient_sex[16];
    char patient_birthdate[16];
    char patient_fullname[81];
    char patient_extra[81];
    char admin_code[81];
    char technician_name[81];
    char equipment_name[81];
    char recording_extra[81];
    int32_t start_day;
    int32_t start_month;
    int32_t start_year;        // 0 on a new writer: the start is taken from the clock
    int32_t start_second;
    int32_t start_minute;
    int32_t start_hour;
    int32_t header_bytes;
    int32_t signal_count;      // reading: all signals; writing: ordinary signals only
    int64_t record_count;      // reading: from the header; writing: records completed
    int32_t record_bytes;
    int32_t annotation_signals[edf_max_signals];
    int32_t annotation_signal_count;
    int32_t data_signals[edf_max_signals];
    int32_t is_edf;
    int32_t is_edf_plus;
    int32_t is_bdf;
    int32_t is_bdf_plus;
    int32_t is_discontinuous;
    int32_t next_signal;       // writing: signal of the next edf_put_digital_samples
    int64_t start_fraction;    // ticks
    double record_seconds;
    int64_t record_duration;   // ticks
    int32_t annotation_count;
    int32_t annotation_capacity;  // entries allocated; the list doubles when full
    int32_t annotation_bytes;  // writing: bytes of annotation signals per data record
    edf_signal* signals;
    edf_record_window window;  // reading: freed with the record
    edf_frame_signals* frame_signals;  // reading: the ordinary signals as decoding frames needs them,
                                       // made on the first read of frames; freed with the record
    int32_t positions_shared;  // reading: 1 while the ordinary signals stand in step (one layout, one
                               // position), which frames then move as one (engine/read/read_positions.h):
    int32_t shared_in_record;  // the place of every ordinary signal's next sample in its data record
    int64_t shared_record;     // and that record
    edf_file_identity identity;  // taken from the stream at the open; "already open" compares it
    unsigned char* record_buffer;  // writing: the data record being put together (record_bytes),
                                   // taken with the header; freed with the record
    int32_t records_lost;      // writing: 1 once a data record did not reach the file
    int64_t last_sync;         // writing: when the stream was last forced onto the device (or opened)
    int64_t* record_starts;    // reading a discontinuous file: each data record's time stamp in
                               // ticks (engine/read/record_runs.h); freed with the record
    int32_t annotation_slot_bytes;  // writing: 0 for the 114-byte slot with 40-byte texts; else
                                    // set by edf_set_annotation_slot_bytes, and texts kept whole
    char* annotation_texts;    // writing, with a slot set: the queued texts in queue order, each
                               // ended by NUL; freed with the record
    int64_t annotation_text_bytes;     // taken in annotation_texts
    int64_t annotation_text_capacity;  // allocated
};

// One annotation extracted when a file is opened for reading. Its texts lie in a text block of
// its list: the duration's characters, then the description's bytes, neither terminated.
struct edf_read_annotation_entry {
    int64_t onset_ticks;
    const char* texts;
    uint16_t description_length;  // at most edf_annotation_description_limit
    uint8_t duration_length;      // at most edf_annotation_duration_limit; 0: no duration
};

// The annotations extracted when a file is opened for reading, in the order found. A small fixed
// entry each, in one array that doubles as it fills; the texts, at their own length, in blocks
// that never move, so that growing the list copies none of them.
struct edf_annotation_list {
    edf_read_annotation_entry* entries;
    int32_t count;
    int32_t capacity;
    char** blocks;            // each edf_annotation_text_block_bytes long
    int32_t block_count;
    int32_t block_capacity;
    int32_t last_block_used;  // bytes taken in blocks[block_count - 1]
};

// One annotation queued for writing; times in units of 0.0001 s.
struct edf_write_annotation_entry {
    int64_t onset;
    int64_t duration;          // negative: the annotation has no duration
    char description[41];
};

#pragma pack(push, 1)
// One annotation as edf_fetch_annotation hands it out.
struct edf_annotation {
    int64_t onset_ticks;
    char duration_text[16];
    char description[513];
};
#pragma pack(pop)

static_assert(sizeof(edf_annotation) == 537, "edf_annotation is 537 bytes");
static_assert(offsetof(edf_annotation, onset_ticks) == 0, "onset_ticks at 0");
static_assert(offsetof(edf_annotation, duration_text) == 8, "duration_text at 8");
static_assert(offsetof(edf_annotation, description) == 24, "description at 24");
