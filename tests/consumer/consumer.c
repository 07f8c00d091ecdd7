/*
 * A host built apart from the library, against an installed tqedf only (its header and its
 * shared library, found through CMake or pkg-config): it records a session through the exports,
 * opens the file again and reads it back.
 *   consumer RECORDING
 * Prints each mismatch and exits with 1 when there was one.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <tqedf.h>

/* Takes one recording through the exports in both directions: record fills an interleaved sample
   array, hands it over in small blocks and closes the file, then read_back opens the same path and
   compares header, samples and annotation. Both sides take their values from digital_value,
   resolutions and annotation_text, so the expected data is computed again rather than kept. A
   mismatch does not stop the run but adds to failures, which main turns into the exit code. */
enum {
    signals = 2,
    rate = 50,          /* one-second data records of 50 samples */
    frames = 150,       /* three data records */
    block_frames = 11   /* the host hands over odd blocks */
};

static const float resolutions[signals] = {0.05f, 0.001f};
static const char annotation_text[] = "Cuff inflated";

static int failures = 0;

static void expect(int ok, const char *what)
{
    if (!ok) {
        printf("consumer: FAILED: %s\n", what);
        ++failures;
    }
}

/* The result stays within -750 to 750: frame 29 of channel 0 gives 1537 % 1501 - 750 = -714.
   Neighbouring frames of a channel differ by at least 53 steps, far more than the one step
   read_back tolerates, so a lost or shifted frame shows up. */
static int32_t digital_value(int f, int s)
{
    return (int32_t)((f * 53 + s * 700) % 1501) - 750;
}

static void record(const char *path)
{
    ChannelDescriptor channels[signals];
    static int32_t samples[frames * signals];
    int s, f;
    memset(channels, 0, sizeof channels);
    for (s = 0; s < signals; ++s) {
        channels[s].enabled = 1;
        channels[s].sampleRate = (float)rate;
        channels[s].resolution = resolutions[s];
    }
    for (f = 0; f < frames; ++f) {
        for (s = 0; s < signals; ++s) samples[f * signals + s] = digital_value(f, s);
    }
    expect(tqEdfOpenWrite(path, 0, signals, channels) == 0, "tqEdfOpenWrite returns 0");
    for (f = 0; f < frames; f += block_frames) {
        /* 13 blocks of 11 frames and a last one of 7 make up the 150. The fifth block covers
           frames 44 to 54, so it completes the first data record part-way and begins the second. */
        int count = frames - f < block_frames ? frames - f : block_frames;
        expect(tqEdfWriteData(0, samples + f * signals, (uint32_t)(count * signals * sizeof(int32_t))) == 0,
               "tqEdfWriteData returns 0");
    }
    expect(tqEdfWriteAnnotation(0, 1.5, -1.0, annotation_text) == 0, "tqEdfWriteAnnotation returns 0");
    expect(tqEdfClose(0) == 0, "tqEdfClose of the recording");
}

static void read_back(const char *path)
{
    static unsigned char general[TQEDF_GENERAL_BYTES];
    static unsigned char signal_records[TQEDF_SIGNAL_BUFFER_BYTES];
    static edf_header header;
    static edf_signal_info info;
    /* Room for 17 frames, which divides neither the 50 of a data record nor the 150 of the file. */
    double buffer[17 * signals];
    char text[64];
    double onset = -1.0, duration = -1.0;
    int delivered = 0, got, s;
    int32_t handle = tqEdfOpenRead(path, general, signal_records);
    expect(handle == 0, "tqEdfOpenRead returns handle 0");
    if (handle < 0) return;
    memcpy(&header, general, TQEDF_GENERAL_BYTES);
    expect(header.file_kind == 1 && header.signal_count == signals, "an EDF+ file of two signals");
    expect(header.record_count == frames / rate, "three data records");
    memcpy(&info, signal_records, sizeof info);
    expect(strncmp(info.signal_label, "Pressure ", 9) == 0, "the first signal is the pressure");

    while ((got = tqEdfReadNextData(handle, buffer, (uint32_t)sizeof buffer)) > 0) {
        int j;
        for (j = 0; j < got && delivered + j < frames; ++j) {
            for (s = 0; s < signals; ++s) {
                double expected = digital_value(delivered + j, s) * (double)resolutions[s];
                /* the physical limits are rounded to the header's 8 characters */
                expect(fabs(buffer[j * signals + s] - expected) <= resolutions[s], "sample value");
            }
        }
        delivered += got;
    }
    /* A negative result ends the loop just as 0 does, so got is checked as well as the total. */
    expect(got == 0 && delivered == frames, "every frame reads back, then 0");

    /* The call below is told of one byte less than text holds, so the last zero set here stays as
       the terminator strcmp needs. */
    memset(text, 0, sizeof text);
    expect(header.annotation_count >= 1, "an annotation");
    expect(tqEdfReadAnnotation(handle, (int32_t)header.annotation_count - 1, &onset, &duration, text,
                               sizeof text - 1) == 0, "tqEdfReadAnnotation returns 0");
    expect(strcmp(text, annotation_text) == 0 && fabs(onset - 1.5) < 1e-9, "the annotation reads back");
    expect(tqEdfClose(handle) == 0, "tqEdfClose of the read handle");
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        printf("usage: consumer RECORDING\n");
        return 2;
    }
    record(argv[1]);
    read_back(argv[1]);
    printf("consumer: %s\n", failures == 0 ? "recorded and read back through the installed library" : "FAILED");
    return failures == 0 ? 0 : 1;
}
