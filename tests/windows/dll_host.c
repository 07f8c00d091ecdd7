/*
 * A host as the recorder's own software is one: it loads tqedf.dll at run time, finds the seven
 * exports by name, records a session, closes it, opens the file again and reads it back.
 *   dll_host RECORDING
 * Prints each mismatch and exits with 1 when there was one.
 */
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tqedf.h"

typedef int32_t(TQEDF_CALL *open_read_fn)(const char *, void *, void *);
typedef int32_t(TQEDF_CALL *read_next_data_fn)(int32_t, double *, uint32_t);
typedef int32_t(TQEDF_CALL *read_annotation_fn)(int32_t, int32_t, double *, double *, char *,
                                                uint32_t);
typedef int32_t(TQEDF_CALL *open_write_fn)(const char *, int32_t, uint32_t,
                                           const ChannelDescriptor *);
typedef int32_t(TQEDF_CALL *write_data_fn)(int32_t, const int32_t *, uint32_t);
typedef int32_t(TQEDF_CALL *write_annotation_fn)(int32_t, double, double, const char *);
typedef int32_t(TQEDF_CALL *close_fn)(int32_t);

typedef struct exports {
    open_read_fn open_read;
    read_next_data_fn read_next_data;
    read_annotation_fn read_annotation;
    open_write_fn open_write;
    write_data_fn write_data;
    write_annotation_fn write_annotation;
    close_fn close;
} exports;

enum {
    channels = 3,          /* channel 2 is not recorded */
    signals = 2,
    rate = 100,            /* samples per second: one-second data records of 100 samples */
    frames = 250,          /* two and a half data records; the half is dropped at close */
    written_frames = 200,
    block_frames = 7       /* the host hands over odd blocks, as a recorder does */
};

static const char annotation_text[] = "Cuff inflated";

static int failures = 0;

static void expect(int ok, const char *what)
{
    if (!ok) {
        printf("dll_host: FAILED: %s\n", what);
        ++failures;
    }
}

/* GetProcAddress returns a generic function pointer; void (*)(void) converts to any other. */
typedef void (*any_fn)(void);

static any_fn find(HMODULE dll, const char *name)
{
    any_fn found = (any_fn)GetProcAddress(dll, name);
    if (found == NULL) printf("dll_host: tqedf.dll has no export %s\n", name);
    return found;
}

static int load(HMODULE dll, exports *e)
{
    e->open_read = (open_read_fn)find(dll, "tqEdfOpenRead");
    e->read_next_data = (read_next_data_fn)find(dll, "tqEdfReadNextData");
    e->read_annotation = (read_annotation_fn)find(dll, "tqEdfReadAnnotation");
    e->open_write = (open_write_fn)find(dll, "tqEdfOpenWrite");
    e->write_data = (write_data_fn)find(dll, "tqEdfWriteData");
    e->write_annotation = (write_annotation_fn)find(dll, "tqEdfWriteAnnotation");
    e->close = (close_fn)find(dll, "tqEdfClose");
    return e->open_read && e->read_next_data && e->read_annotation && e->open_write &&
           e->write_data && e->write_annotation && e->close;
}

/* Digital value of channel c in frame f: a ramp per channel that also goes negative. */
static int32_t digital_value(int f, int c)
{
    return (int32_t)((f * 37 + c * 1000) % 2001) - 1000;
}

static const float resolutions[channels] = {0.01f, 0.5f, 1.0f};

static void record(const exports *e, const char *path)
{
    ChannelDescriptor descriptors[channels];
    int32_t samples[frames * channels];
    int c, f;
    memset(descriptors, 0, sizeof descriptors);
    for (c = 0; c < channels; ++c) {
        descriptors[c].enabled = c < signals;
        descriptors[c].sampleRate = (float)rate;
        descriptors[c].resolution = resolutions[c];
    }
    for (f = 0; f < frames; ++f) {
        for (c = 0; c < channels; ++c) samples[f * channels + c] = digital_value(f, c);
    }
    /* No other file is open, so the new recording takes handle 0. */
    expect(e->open_write(path, 0, channels, descriptors) == 0, "tqEdfOpenWrite returns 0");
    for (f = 0; f < frames; f += block_frames) {
        int count = frames - f < block_frames ? frames - f : block_frames;
        expect(e->write_data(0, samples + f * channels,
                             (uint32_t)(count * channels * sizeof(int32_t))) == 0,
               "tqEdfWriteData returns 0");
    }
    expect(e->write_annotation(0, 0.5, -1.0, annotation_text) == 0, "tqEdfWriteAnnotation");
    expect(e->close(0) == 0, "tqEdfClose of the recording");
}

/* Header text reads back as the file holds it: padded with spaces to the field's width. */
static int same_text(const char *field, const char *expected)
{
    size_t length = strlen(expected), i;
    if (strncmp(field, expected, length) != 0) return 0;
    for (i = length; field[i] != '\0'; ++i) {
        if (field[i] != ' ') return 0;
    }
    return 1;
}

static void check_header(const edf_header *header, const edf_signal_info *infos)
{
    static const char *labels[signals] = {"Pressure", "Pulse"};
    static const char *units[signals] = {"mmHg", "V"};
    int s;
    expect(header->file_kind == 1, "the recording is EDF+");
    expect(header->signal_count == signals, "two ordinary signals");
    expect(header->record_count == written_frames / rate, "two whole data records");
    expect(header->record_duration == 10000000, "one-second data records");
    expect(header->start_year >= 2000, "the start date comes from the clock");
    for (s = 0; s < signals; ++s) {
        expect(same_text(infos[s].signal_label, labels[s]), "signal label");
        expect(same_text(infos[s].physical_unit, units[s]), "physical dimension");
        expect(infos[s].samples_per_record == rate, "samples per data record");
        expect(infos[s].sample_total == written_frames, "samples of the signal");
        expect(infos[s].digital_max == 32767 && infos[s].digital_min == -32768, "digital range");
        /* the header holds 8 characters of the physical limits */
        expect(fabs(infos[s].physical_max - 32767.0 * resolutions[s]) < resolutions[s],
               "physical maximum");
    }
}

static void check_samples(const exports *e, int handle)
{
    double buffer[37 * signals];
    int delivered = 0, got;
    while ((got = e->read_next_data(handle, buffer, (uint32_t)sizeof buffer)) > 0) {
        int j, s;
        for (j = 0; j < got && delivered + j < written_frames; ++j) {
            for (s = 0; s < signals; ++s) {
                double expected = digital_value(delivered + j, s) * (double)resolutions[s];
                double value = buffer[j * signals + s];
                /* the physical limits are rounded to the header's 8 characters */
                expect(fabs(value - expected) <= resolutions[s], "sample value");
            }
        }
        delivered += got;
    }
    expect(got == 0, "reading ends with 0");
    expect(delivered == written_frames, "every written frame reads back");
}

static void check_annotation(const exports *e, int handle, const edf_header *header)
{
    int found = 0, i;
    for (i = 0; i < (int)header->annotation_count; ++i) {
        double onset = -1.0, duration = -1.0;
        char text[64];
        memset(text, 0, sizeof text);
        expect(e->read_annotation(handle, i, &onset, &duration, text, sizeof text - 1) == 0,
               "tqEdfReadAnnotation");
        if (strcmp(text, annotation_text) == 0) {
            found = 1;
            expect(fabs(onset - 0.5) < 1e-9, "annotation onset");
            expect(duration == 0.0, "annotation duration");
        }
    }
    expect(found, "the annotation reads back");
}

/* The host's buffers are its own records, with room to spare that the library must not touch. */
static int untouched(const unsigned char *bytes, size_t count)
{
    size_t i;
    for (i = 0; i < count; ++i) {
        if (bytes[i] != 0xAB) return 0;
    }
    return 1;
}

static void read_back(const exports *e, const char *path)
{
    static unsigned char general[TQEDF_GENERAL_BYTES + 64];
    static edf_signal_info infos[signals + 1];
    static edf_header header; /* the general part, copied into the full record to read it */
    double frame[signals];
    int32_t handle;
    memset(general, 0xAB, sizeof general);
    memset(infos, 0xAB, sizeof infos);
    handle = e->open_read(path, general, infos);
    expect(handle == 0, "tqEdfOpenRead returns handle 0");
    if (handle < 0) return;
    expect(untouched(general + TQEDF_GENERAL_BYTES, 64), "837 bytes of general part");
    expect(untouched((const unsigned char *)&infos[signals], sizeof infos[0]),
           "one signal record per ordinary signal");
    memcpy(&header, general, TQEDF_GENERAL_BYTES);
    check_header(&header, infos);
    check_samples(e, handle);
    check_annotation(e, handle, &header);
    expect(e->close(handle) == 0, "tqEdfClose of the read handle");
    expect(e->read_next_data(handle, frame, (uint32_t)sizeof frame) == -1,
           "reading a closed file is refused");
}

int main(int argc, char **argv)
{
    HMODULE dll;
    exports e;
    if (argc != 2) {
        printf("usage: dll_host RECORDING\n");
        return 2;
    }
    dll = LoadLibraryA("tqedf.dll");
    if (dll == NULL) {
        printf("dll_host: cannot load tqedf.dll (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    if (!load(dll, &e)) return 1;
    record(&e, argv[1]);
    read_back(&e, argv[1]);
    expect(FreeLibrary(dll) != 0, "FreeLibrary");
    printf("dll_host: %s\n", failures == 0 ? "recording written and read back" : "FAILED");
    return failures == 0 ? 0 : 1;
}
