/*
 * A host as an MSVC project builds one: compiled by clang for the MSVC target and linked by
 * lld-link (link.exe's rules) against tqedf.lib alone, without a C runtime of its own. It records
 * a session through the exports, opens the file again and reads it back.
 *   msvc_host   (tests/packaging/check_zip.sh builds it from the zip and runs it under Wine)
 * Exits with 0, or with the number of the first check that failed.
 */
#include "tqedf.h"

/* The C runtime defines it when floating point is used; this host has none. */
int _fltused = 0;

enum { signals = 2, rate = 50, frames = 100 };

static const char path[] = "msvc_host.edf";
static const char annotation[] = "Cuff inflated";

static ChannelDescriptor channels[signals];
static int32_t samples[frames * signals];
static edf_header header; /* the library fills its general part */
static unsigned char signal_records[TQEDF_SIGNAL_BUFFER_BYTES];
static double values[frames * signals];
static char text[64];

static int record(void)
{
    int i;
    for (i = 0; i < signals; ++i) {
        channels[i].enabled = 1;
        channels[i].sampleRate = (float)rate;
        channels[i].resolution = 0.5f;
    }
    for (i = 0; i < frames * signals; ++i) samples[i] = 3 * i - 150;
    if (tqEdfOpenWrite(path, 0, signals, channels) != 0) return 1;
    if (tqEdfWriteData(0, samples, sizeof samples) != 0) return 2;
    if (tqEdfWriteAnnotation(0, 0.5, -1.0, annotation) != 0) return 3;
    if (tqEdfClose(0) != 0) return 4;
    return 0;
}

static int read_back(void)
{
    double onset = -1.0, duration = -1.0;
    int i;
    if (tqEdfOpenRead(path, &header, signal_records) != 0) return 10;
    if (header.signal_count != signals || header.annotation_count != 1) return 11;
    if (tqEdfReadNextData(0, values, sizeof values) != frames) return 12;
    for (i = 0; i < frames * signals; ++i) {
        if (values[i] != 0.5 * (3 * i - 150)) return 13;
    }
    if (tqEdfReadAnnotation(0, 0, &onset, &duration, text, sizeof text - 1) != 0) return 14;
    if (onset != 0.5) return 15;
    for (i = 0; annotation[i] != '\0'; ++i) {
        if (text[i] != annotation[i]) return 16;
    }
    if (text[i] != '\0') return 17;
    if (tqEdfClose(0) != 0) return 18;
    return 0;
}

int __cdecl msvc_host_entry(void);
int __cdecl msvc_host_entry(void)
{
    int failed = record();
    return failed != 0 ? failed : read_back();
}
