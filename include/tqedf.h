/*
 * tqedf: EDF+ / BDF+ recording library for multi-channel pressure and pulse recorders.
 *
 * The public C interface for hosts: seven functions and the byte-packed records they exchange,
 * identical on 32-bit Windows and 64-bit Linux (little-endian, no padding; the layout checks
 * below stop the compiler where they would differ). The header compiles alone as C89, C99, C11,
 * C++98, C++11 and C++17.
 *
 * Linking. Linux: libtqedf.so.1, through `pkg-config tqedf` or CMake's
 * find_package(tqedf 1.0) and its target tqedf::tqedf. Windows: tqedf.dll through its import
 * library (tqedf.dll.a for MinGW; tqedf.lib for MSVC, made from tqedf.def); the exports are
 * cdecl under their plain names. Define TQEDF_STATIC when the library is linked in statically.
 *
 * Paths. tqEdfOpenRead and tqEdfOpenWrite hand the path's bytes unchanged to the C library's
 * fopen. On Windows the C runtime reads them in the host process's ANSI code page, which is
 * UTF-8 only where the host's manifest makes it so: a name the code page cannot spell cannot be
 * opened (its short 8.3 form may). On Linux the bytes are the file name as it stands (by
 * convention UTF-8). At most 1023 bytes before the NUL.
 *
 * Buffers. The host owns every buffer it passes; the library keeps no pointer to one after the
 * call returns. The sizes it must give:
 *   tqEdfOpenRead        general: TQEDF_GENERAL_BYTES (837).
 *                        signals: TQEDF_SIGNAL_BUFFER_BYTES (512 x 224 = 114,688) whatever the
 *                        file: the host learns the signal count only from this call, which fills
 *                        signal_count x TQEDF_SIGNAL_INFO_BYTES of it.
 *   tqEdfReadNextData    `bytes` bytes of doubles; one frame is signal_count doubles.
 *   tqEdfReadAnnotation  `capacity` bytes of text; TQEDF_ANNOTATION_TEXT_BYTES (512) take the
 *                        longest text a file can give, one more byte a terminator of the host's.
 *   tqEdfOpenWrite       channelCount ChannelDescriptor records (16 bytes each, at most 512).
 *   tqEdfWriteData       `bytes` bytes of int32 values; one frame is channelCount values.
 *
 * Text. Every text in edf_header and edf_signal_info is printable ASCII ending in a NUL within
 * its array. Those that hold a whole field of the file keep the spaces that pad it (the EDF
 * standard pads with spaces, so "Pressure" comes back as "Pressure" and eight spaces); the
 * EDF+ subfields come back without padding (see the fields). tqEdfReadAnnotation copies an
 * annotation's text as the file holds it (UTF-8 by the EDF+ standard) without a terminator:
 * a host that wants a C string clears its buffer first and gives one byte less than it holds.
 *
 * Units. Times in edf_header are ticks of 100 ns (10,000,000 a second). The start date and
 * time are the file's, the recorder's local clock. Physical values (physical_max, physical_min,
 * the samples of tqEdfReadNextData) are in the signal's physical_unit; digital values are the
 * integers the file stores. Annotation onsets and durations are seconds from the start time.
 * A ChannelDescriptor gives samples per second and physical units per digital step: mmHg for
 * channel 0 ("Pressure"), V for channel 1 ("Pulse"), mV for the others ("CH 3", ...).
 */
#ifndef TQEDF_H
#define TQEDF_H

/* The library's version, defined here alone: the build, the soname, the DLL's version resource,
 * the packages and edftool take it from these three lines. */
#define TQEDF_VERSION_MAJOR 1
#define TQEDF_VERSION_MINOR 1
#define TQEDF_VERSION_PATCH 1

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(TQEDF_BUILDING_DLL)
#    define TQEDF_API __declspec(dllexport)
#  elif defined(TQEDF_STATIC)
#    define TQEDF_API
#  else
#    define TQEDF_API __declspec(dllimport)
#  endif
#  define TQEDF_CALL __cdecl
#else
#  define TQEDF_API __attribute__((visibility("default")))
#  define TQEDF_CALL
#endif

/* The layout checks below stop the compiler when a record's size or offsets differ from the
 * library's. C11 and C++11 have a static assertion; C89, C99 and C++98 get a typedef of an array
 * whose size is negative when the condition is false, named after its line. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#  define TQEDF_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define TQEDF_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#  define TQEDF_STATIC_ASSERT(cond, msg) TQEDF_STATIC_ASSERT_AT_LINE(cond, __LINE__)
#  define TQEDF_STATIC_ASSERT_AT_LINE(cond, line) TQEDF_STATIC_ASSERT_NAMED(cond, line)
#  define TQEDF_STATIC_ASSERT_NAMED(cond, line) typedef char tqedf_layout_check_##line[(cond) ? 1 : -1]
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Number of bytes of the general part of edf_header, the part tqEdfOpenRead copies out. */
#define TQEDF_GENERAL_BYTES 837
/* Size of one edf_signal_info record in the signal buffer of tqEdfOpenRead. */
#define TQEDF_SIGNAL_INFO_BYTES 224
/* Most signals a file may hold. */
#define TQEDF_MAX_SIGNALS 512
/* The signal buffer of tqEdfOpenRead: room for the most signals a file may hold. */
#define TQEDF_SIGNAL_BUFFER_BYTES (TQEDF_MAX_SIGNALS * TQEDF_SIGNAL_INFO_BYTES)
/* Most bytes of text tqEdfReadAnnotation gives for one annotation. */
#define TQEDF_ANNOTATION_TEXT_BYTES 512

#pragma pack(push, 1)

/* One ordinary signal of a file opened for reading, as tqEdfOpenRead gives it. */
typedef struct edf_signal_info {
    char signal_label[17];      /* label: the file's 16 characters with their padding spaces, NUL */
    int64_t sample_total;       /* samples of this signal in the file: samples_per_record x record_count */
    double physical_max;        /* physical value of digital_max, in physical_unit */
    double physical_min;        /* physical value of digital_min, in physical_unit */
    int32_t digital_max;        /* largest sample value (EDF up to 32767, BDF up to 8388607) */
    int32_t digital_min;        /* smallest sample value (EDF from -32768, BDF from -8388608) */
    int32_t samples_per_record; /* samples in each data record; per second: divide by record_duration in s */
    char physical_unit[9];      /* unit ("mmHg", "uV"): 8 characters with their padding spaces, NUL */
    char prefiltering[81];      /* 80 characters with their padding spaces, NUL */
    char transducer_type[81];   /* 80 characters with their padding spaces, NUL */
} edf_signal_info;

/*
 * The header of a file opened for reading; tqEdfOpenRead gives its general part, the first
 * TQEDF_GENERAL_BYTES bytes, up to signal_infos. Times are in ticks of 100 ns. An EDF or BDF file
 * fills patient_field and recording_field and leaves the subfields from patient_code on empty;
 * an EDF+ or BDF+ file fills the subfields and leaves the two whole fields empty. A subfield
 * comes back without the space that ends it, its '_' as spaces, and empty where the file says
 * "X" (not known), except patient_fullname, which keeps an "X" as it stands; patient_extra and
 * recording_extra keep the rest of their field as it stands.
 */
typedef struct edf_header {
    int32_t file_handle;        /* handle of the opened file (0..63) */
    int32_t file_kind;          /* 0 EDF, 1 EDF+, 2 BDF, 3 BDF+ */
    int32_t signal_count;       /* ordinary signals, annotation signals not counted */
    int64_t recording_length;   /* record_duration x record_count, in ticks */
    int32_t start_day;          /* 1..31 */
    int32_t start_month;        /* 1..12 */
    int32_t start_year;         /* four digits */
    int64_t start_fraction;     /* ticks past start_second (under 1 s): EDF+ and BDF+ only, else 0 */
    int32_t start_second;       /* 0..59 */
    int32_t start_minute;       /* 0..59 */
    int32_t start_hour;         /* 0..23 */
    char patient_field[81];     /* EDF and BDF: the file's 80 characters with their padding spaces, NUL */
    char recording_field[81];   /* EDF and BDF: the file's 80 characters with their padding spaces, NUL */
    char patient_code[81];      /* EDF+ and BDF+ from here to recording_extra: hospital code of the patient */
    char patient_sex[16];       /* "Male", "Female" or empty */
    char patient_birthdate[16]; /* "04 jul 1960" (day, month in lower case, year) or empty */
    char patient_fullname[81];
    char patient_extra[81];     /* the rest of the patient field as it stands, padding spaces included */
    char admin_code[81];        /* hospital administration code of the investigation */
    char technician_name[81];
    char equipment_name[81];
    char recording_extra[81];   /* the rest of the recording field as it stands, padding spaces included */
    int64_t record_duration;    /* length of one data record, in ticks */
    int64_t record_count;       /* data records in the file */
    int64_t annotation_count;   /* annotations tqEdfReadAnnotation gives, indices 0..annotation_count-1 */
    edf_signal_info signal_infos[TQEDF_MAX_SIGNALS];
} edf_header;

/* The host's description of one recorder channel, given to tqEdfOpenWrite. */
typedef struct ChannelDescriptor {
    int32_t enabled;            /* non-zero: the channel is recorded */
    float sampleRate;           /* samples per second */
    float resolution;           /* physical units per digital step: mmHg (channel 0), V (1), mV (others) */
    uint8_t unused[4];          /* not read by the library */
} ChannelDescriptor;

#pragma pack(pop)

TQEDF_STATIC_ASSERT(sizeof(edf_signal_info) == 224, "edf_signal_info is 224 bytes");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, signal_label) == 0, "signal_label at 0");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, sample_total) == 17, "sample_total at 17");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, physical_max) == 25, "physical_max at 25");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, physical_min) == 33, "physical_min at 33");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, digital_max) == 41, "digital_max at 41");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, digital_min) == 45, "digital_min at 45");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, samples_per_record) == 49, "samples_per_record at 49");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, physical_unit) == 53, "physical_unit at 53");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, prefiltering) == 62, "prefiltering at 62");
TQEDF_STATIC_ASSERT(offsetof(edf_signal_info, transducer_type) == 143, "transducer_type at 143");

TQEDF_STATIC_ASSERT(sizeof(edf_header) == 115525, "edf_header is 115,525 bytes");
TQEDF_STATIC_ASSERT(offsetof(edf_header, file_handle) == 0, "file_handle at 0");
TQEDF_STATIC_ASSERT(offsetof(edf_header, file_kind) == 4, "file_kind at 4");
TQEDF_STATIC_ASSERT(offsetof(edf_header, signal_count) == 8, "signal_count at 8");
TQEDF_STATIC_ASSERT(offsetof(edf_header, recording_length) == 12, "recording_length at 12");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_day) == 20, "start_day at 20");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_month) == 24, "start_month at 24");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_year) == 28, "start_year at 28");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_fraction) == 32, "start_fraction at 32");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_second) == 40, "start_second at 40");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_minute) == 44, "start_minute at 44");
TQEDF_STATIC_ASSERT(offsetof(edf_header, start_hour) == 48, "start_hour at 48");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_field) == 52, "patient_field at 52");
TQEDF_STATIC_ASSERT(offsetof(edf_header, recording_field) == 133, "recording_field at 133");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_code) == 214, "patient_code at 214");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_sex) == 295, "patient_sex at 295");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_birthdate) == 311, "patient_birthdate at 311");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_fullname) == 327, "patient_fullname at 327");
TQEDF_STATIC_ASSERT(offsetof(edf_header, patient_extra) == 408, "patient_extra at 408");
TQEDF_STATIC_ASSERT(offsetof(edf_header, admin_code) == 489, "admin_code at 489");
TQEDF_STATIC_ASSERT(offsetof(edf_header, technician_name) == 570, "technician_name at 570");
TQEDF_STATIC_ASSERT(offsetof(edf_header, equipment_name) == 651, "equipment_name at 651");
TQEDF_STATIC_ASSERT(offsetof(edf_header, recording_extra) == 732, "recording_extra at 732");
TQEDF_STATIC_ASSERT(offsetof(edf_header, record_duration) == 813, "record_duration at 813");
TQEDF_STATIC_ASSERT(offsetof(edf_header, record_count) == 821, "record_count at 821");
TQEDF_STATIC_ASSERT(offsetof(edf_header, annotation_count) == 829, "annotation_count at 829");
TQEDF_STATIC_ASSERT(offsetof(edf_header, signal_infos) == TQEDF_GENERAL_BYTES, "signal_infos at 837");

TQEDF_STATIC_ASSERT(sizeof(float) == 4, "sampleRate and resolution are single-precision values");
TQEDF_STATIC_ASSERT(sizeof(ChannelDescriptor) == 16, "ChannelDescriptor is 16 bytes");
TQEDF_STATIC_ASSERT(offsetof(ChannelDescriptor, enabled) == 0, "enabled at 0");
TQEDF_STATIC_ASSERT(offsetof(ChannelDescriptor, sampleRate) == 4, "sampleRate at 4");
TQEDF_STATIC_ASSERT(offsetof(ChannelDescriptor, resolution) == 8, "resolution at 8");

/*
 * Threads. Every export holds one process-wide lock for the whole call: calls from any number
 * of threads run one at a time and cannot corrupt the library's state. The library keeps one
 * recording current all the same: the writing exports serve the recording tqEdfOpenWrite
 * created last. One thread may thus record while others read, each its own file through its
 * own handle (tqEdfReadNextData reads the file its handle names); two threads cannot each record
 * at the same time, and two that read one file share its place. tqEdfOpenWrite does not return the new
 * handle (it is the lowest free one at the time of the call): a host that opens files from
 * several threads orders those opens so that it knows its recording's handle.
 */

/*
 * Opens an EDF, EDF+, BDF or BDF+ file for reading; the file is not changed.
 *   path     NUL-terminated path.
 *   general  at least TQEDF_GENERAL_BYTES bytes; receives the general part of edf_header.
 *   signals  TQEDF_SIGNAL_BUFFER_BYTES (512 x 224) bytes, whatever the file: receives one
 *            edf_signal_info per ordinary signal, signal_count x TQEDF_SIGNAL_INFO_BYTES of it.
 * Returns the handle (0..63), which tqEdfReadNextData takes; a placeholder handle reads this
 * file from now on. Returns -1 when the file cannot be opened (missing, not a regular file,
 * already open, all 64 handles in use)
 * or is not a file this library reads (a broken header or annotation list, an EDF+D or BDF+D
 * file, more than 512 signals, no data record); the buffers are then left untouched and the
 * file read before stays current.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfOpenRead(const char *path, void *general, void *signals);

/*
 * Reads the next frames of a file opened by tqEdfOpenRead: one physical value per ordinary
 * signal per frame, interleaved in signal order, as many whole frames as `bytes` holds.
 *   handle  the file's handle: each file open for reading keeps its own place, so that a host
 *           can read several files in turn. Any other value (a placeholder, a closed file's
 *           handle, the recording's) reads the file tqEdfOpenRead opened last.
 * A frame is signal_count doubles of the file read (its own signal_count, from its
 * tqEdfOpenRead). Each signal gives up to as many values as there are frames and moves on by as
 * many; with signals of different rates the values of one frame therefore come from different
 * moments, and a signal that has run out leaves its places as they were. Which places are new:
 * signal k gives the smaller of the frames and what it has left, and holds sample_total values
 * in all (samples_per_record x the records), so that a signal with more samples per record than
 * the first goes on after the first has ended, and one with fewer ends first.
 * Returns the largest number of values that any signal gave (0 once no signal has any left, the
 * buffer then untouched), -1 when that file has been closed or can no longer be read (it was
 * shortened after it was opened: no signal then moves on, and the buffer may hold part of the
 * values), -2 when the buffer holds no whole frame or no file with ordinary signals was opened.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfReadNextData(int32_t handle, double *samples, uint32_t bytes);

/*
 * Fetches annotation `index` (0-based, in file order) of a file opened by tqEdfOpenRead: its
 * onset in seconds from the start time, its duration in seconds (0.0 when it has none), and up to
 * `capacity` bytes of its text, not terminated. `onset`, `duration` and `text` may be null.
 * Returns 0, or -2 for a handle not open for reading or an index out of range; nothing is
 * written then.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfReadAnnotation(int32_t handle, int32_t index, double *onset,
                                                 double *duration, char *text, uint32_t capacity);

/*
 * Creates a recording: EDF+ (16-bit samples) when the lowest byte of bdf24 is 0, BDF+ (24-bit)
 * otherwise. channels[n] describes the recorder's channel n.
 *
 * What the file holds. Each enabled channel becomes one signal, in channel order: signal k is
 * the k-th enabled channel, with that channel's rate, its resolution and the label and unit of
 * its index (channel 0 "Pressure" in "mmHg", 1 "Pulse" in "V", n from 2 on "CH n+1" in "mV").
 * The digital range is -32768..32767 (-8388608..8388607 for BDF+); the physical limits are these
 * times the resolution, in single precision, written with at most 8 characters. A data record
 * lasts 1 s, halved while the enabled channels' bytes per second (2 per sample, 4 for BDF+)
 * exceed 61,440 (15,728,640 for BDF+); the header gives that duration exactly (1, 0.5, ...,
 * 0.015625), and a signal holds rate x duration samples per record, cut to a whole number. The
 * file is created empty, or emptied when it exists; the header follows with the first record.
 *
 * The frame model. The host's frames are the recorder's sampling instants at channel 0's rate:
 * a data record spans depth = channel 0's samples per record frames (channel 0 counts whether
 * it is enabled or not). A signal at channel 0's rate takes every frame; one at a lower rate
 * takes as its sample i of a record the value of frame floor(i x depth / samples) of that record
 * (1000 and 250 Hz: every 4th frame; 1000 and 300 Hz: frames 0, 3, 6, 10, ...). A channel
 * faster than channel 0 cannot be recorded.
 *
 * Returns 0 when the recording runs. Its handle, which the writing exports and tqEdfClose take,
 * is the lowest free handle (0 when no other file is open). The recording set up before, if
 * any, is replaced: its file stays open under its own handle, takes no more frames and is ended
 * with tqEdfClose. Otherwise nothing is created and nothing changes (no file, no handle, the
 * running recording goes on), and the result says why:
 *   -20  a set-up that cannot be recorded: a null path or descriptor array; 0 or more than 512
 *        channels, or none enabled; channel 0 below one sample per record or at a rate that is
 *        no number, not finite or negative; an enabled channel faster than channel 0 or below
 *        one sample per record; equal physical limits (a resolution of 0) or limits that need
 *        more than 8 characters before the point (a resolution of 3.3 for BDF+); a record that
 *        would need 7 or more halvings (no 8-character text gives 1/128 s exactly); a record
 *        whose frames do not fit in memory (channel 0, enabled or not, at 10^9 Hz);
 *   -2   the file cannot be created (a missing folder, no permission);
 *   -4   all 64 handles are in use;
 *   -6   the file is open already, for reading or for writing;
 *   -13  the path is longer than 1023 bytes;
 *   -1   out of memory.
 * Set-up calls the engine refuses are also reported on stdout, as "edf_set_label() = -1".
 */
TQEDF_API int32_t TQEDF_CALL tqEdfOpenWrite(const char *path, int32_t bdf24, uint32_t channelCount,
                                            const ChannelDescriptor *channels);

/*
 * Writes interleaved frames of int32 digital values to the running recording `handle`: one
 * value per channel of tqEdfOpenWrite, enabled or not, in blocks of any length; a partial frame
 * at the end of a block is dropped. Values beyond the digital range are clamped; values of
 * disabled channels are never written. Each time a data record's frames are complete, the record
 * goes to the file (every signal's samples as the frame model of tqEdfOpenWrite takes them, then
 * its time stamp) and is flushed; the frames of an unfinished record wait for the next call.
 * Returns 0 when every record this call completed is in the file. Returns -1 when one of them
 * could not be written completely (a write or flush error, a full disk, a record refused after
 * an earlier failure); the frames are consumed either way, so a host can warn, stop or go on.
 * Returns -1 and takes nothing when `handle` is not the running recording's (none set up, a
 * closed or replaced recording, another handle) or `samples` is null.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfWriteData(int32_t handle, const int32_t *samples, uint32_t bytes);

/*
 * Queues an annotation of a file being written: onset in seconds from the start of the file,
 * duration in seconds (negative: the annotation has none), text of which the first 40 bytes are
 * kept (bytes below 32 and above 127 become '.'). Both times are rounded to the nearest 0.0001 s
 * (0.3 s is stored as 0.3000). Annotations stay in memory until tqEdfClose writes them into the
 * file's annotation signal.
 * Returns 0 when queued, or -3 when refused: a handle not open for writing, a null text, an
 * onset or duration that is NaN, infinite or beyond the 64-bit range of 0.0001 s units, an onset
 * that rounds below 0 or lies beyond 922,337,203,685 s (64-bit ticks of 100 ns, as readers count
 * it), a duration of 10^10 s or more (the file keeps 15 characters of a duration).
 */
TQEDF_API int32_t TQEDF_CALL tqEdfWriteAnnotation(int32_t handle, double onset, double duration,
                                                  const char *text);

/*
 * Ends the use of a handle, read or written, and releases it in every case. For a file being
 * written it finishes the file: the header (written now if no record was completed), the number
 * of data records, the queued annotations; the frames of an unfinished record are dropped.
 * Closing the running recording's handle ends the recording; closing any other handle (a file
 * being read, an older recording) leaves it running. A file being read is not changed.
 * Returns 0, also for a handle that is not open; or a negative result when the file could not be
 * finished: -12 a write failed or records were lost (the file keeps the complete records that
 * reached it; when a write of the close itself failed, its header still gives "-1" records, and
 * edftool repair finishes it), -15 some queued annotations found no place in the file, -1 out of
 * memory. The record count is written last, once the records and annotations are on the device,
 * so that a close cut short at any point leaves either that "-1" or the finished file.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfClose(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* TQEDF_H */
