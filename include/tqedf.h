/*
 * tqedf: EDF+ / BDF+ recording library for multi-channel pressure and pulse recorders.
 *
 * The public C interface for hosts. It compiles as C11 and as C++; every record is
 * byte-packed and little-endian, identical on 32-bit Windows and 64-bit Linux.
 */
#ifndef TQEDF_H
#define TQEDF_H

/* The library's version, defined here alone: the build, the soname, the DLL's version resource,
 * the packages and edftool take it from these three lines. */
#define TQEDF_VERSION_MAJOR 1
#define TQEDF_VERSION_MINOR 0
#define TQEDF_VERSION_PATCH 0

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

#ifdef __cplusplus
#  define TQEDF_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#  define TQEDF_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Number of bytes of the general part of edf_header, the part tqEdfOpenRead copies out. */
#define TQEDF_GENERAL_BYTES 837
/* Size of one edf_signal_info record in the signal buffer of tqEdfOpenRead. */
#define TQEDF_SIGNAL_INFO_BYTES 224
/* Most signals a file may hold. */
#define TQEDF_MAX_SIGNALS 512

#pragma pack(push, 1)

/* One ordinary signal of a file opened for reading. */
typedef struct edf_signal_info {
    char signal_label[17];      /* label, NUL-terminated */
    int64_t sample_total;       /* samples_per_record x record_count */
    double physical_max;
    double physical_min;
    int32_t digital_max;
    int32_t digital_min;
    int32_t samples_per_record;
    char physical_unit[9];
    char prefiltering[81];
    char transducer_type[81];
} edf_signal_info;

/* The header of a file opened for reading. Times are in ticks of 100 ns. */
typedef struct edf_header {
    int32_t file_handle;        /* handle of the opened file */
    int32_t file_kind;          /* 0 EDF, 1 EDF+, 2 BDF, 3 BDF+; negative result code after a failed open */
    int32_t signal_count;       /* ordinary signals, annotation signals not counted */
    int64_t recording_length;   /* record_duration x record_count */
    int32_t start_day;
    int32_t start_month;
    int32_t start_year;
    int64_t start_fraction;     /* fraction of a second of the start time */
    int32_t start_second;
    int32_t start_minute;
    int32_t start_hour;
    char patient_field[81];     /* EDF and BDF only */
    char recording_field[81];   /* EDF and BDF only */
    char patient_code[81];      /* EDF+ and BDF+ only, from here to recording_extra */
    char patient_sex[16];
    char patient_birthdate[16];
    char patient_fullname[81];
    char patient_extra[81];
    char admin_code[81];
    char technician_name[81];
    char equipment_name[81];
    char recording_extra[81];
    int64_t record_duration;
    int64_t record_count;
    int64_t annotation_count;
    edf_signal_info signal_infos[TQEDF_MAX_SIGNALS];
} edf_header;

/* The host's description of one recorder channel. */
typedef struct ChannelDescriptor {
    int32_t enabled;            /* non-zero: the channel is recorded */
    float sampleRate;           /* samples per second */
    float resolution;           /* physical units per digital step */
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
 * Opens an EDF, EDF+, BDF or BDF+ file for reading.
 *   path     NUL-terminated path.
 *   general  at least TQEDF_GENERAL_BYTES bytes; receives the general part of edf_header.
 *   signals  at least signal_count x 224 bytes; receives one edf_signal_info per ordinary signal.
 * Returns the handle (0..63), or -1 when the file cannot be opened or is not a valid file;
 * the buffers are then left untouched. Later reads of tqEdfReadNextData come from this file.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfOpenRead(const char *path, void *general, void *signals);

/*
 * Reads the next frames of the file last opened by tqEdfOpenRead: one physical value per
 * ordinary signal per frame, interleaved, as many whole frames as `bytes` holds.
 * Returns the frames delivered for the first signal (0 at the end), -1 when the file is
 * closed, -2 when the buffer holds no whole frame or the file has no ordinary signal.
 * The handle argument is not consulted.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfReadNextData(int32_t handle, double *samples, uint32_t bytes);

/*
 * Fetches annotation `index` of a file opened by tqEdfOpenRead: onset and duration in seconds
 * (duration 0.0 when it has none) and up to `capacity` bytes of its text, not terminated.
 * `text` may be null. Returns 0, or -2 for a bad handle or index.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfReadAnnotation(int32_t handle, int32_t index, double *onset,
                                                 double *duration, char *text, uint32_t capacity);

/*
 * Creates a recording: EDF+ (16-bit) when the lowest byte of bdf24 is 0, BDF+ (24-bit) otherwise,
 * with one signal per enabled channel. Returns -20 for a set-up that cannot be recorded, else 0;
 * the new file's handle is the lowest free handle. Refused parameters are reported on stdout.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfOpenWrite(const char *path, int32_t bdf24, uint32_t channelCount,
                                            const ChannelDescriptor *channels);

/*
 * Writes interleaved frames of int32 digital values, one per channel of tqEdfOpenWrite
 * (enabled or not). Frames may arrive in blocks of any length; a partial frame is dropped.
 * Returns 0.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfWriteData(int32_t handle, const int32_t *samples, uint32_t bytes);

/*
 * Queues an annotation (onset and duration in seconds, a negative duration for none, at most
 * 40 bytes of text); it is written at close. Returns 0, or -3 when it is refused.
 */
TQEDF_API int32_t TQEDF_CALL tqEdfWriteAnnotation(int32_t handle, double onset, double duration,
                                                  const char *text);

/* Closes any handle, finishing a file being written. Returns 0. */
TQEDF_API int32_t TQEDF_CALL tqEdfClose(int32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* TQEDF_H */
