/*
 * Writes two fixed recordings through the exports, an EDF+ and a BDF+ file, the same on every
 * platform except for the start date and time the writer takes from the clock. The Windows
 * build compares what its DLL writes under Wine with what the Linux library writes.
 *   fixed_recording OUT     writes OUT.edf and OUT.bdf
 */
#include <stdio.h>
#include <string.h>

#include "tqedf.h"

enum { max_channels = 40, max_values = 200000 };

static int32_t samples[max_values];

/* Reproducible pseudo-random digital values from -span to span; a span a little beyond the
 * digital range makes the writer's clamping part of the comparison. */
static int32_t next_value(uint32_t *state, int32_t span)
{
    *state = *state * 1664525u + 1013904223u;
    return (int32_t)((*state >> 7) % (2u * (uint32_t)span + 1u)) - span;
}

typedef struct recording {
    const char *suffix;
    int32_t bdf24;
    uint32_t channels;
    float rate;
    uint32_t frames;
    uint32_t block_frames;
} recording;

static int write_recording(const char *out, const recording *r)
{
    ChannelDescriptor descriptors[max_channels];
    char path[1024];
    uint32_t state = 12345u, c, f;
    int32_t result = 0;
    if (snprintf(path, sizeof path, "%s%s", out, r->suffix) >= (int)sizeof path) return 1;
    memset(descriptors, 0, sizeof descriptors);
    for (c = 0; c < r->channels; ++c) {
        descriptors[c].enabled = c != r->channels - 1; /* the last channel is not recorded */
        descriptors[c].sampleRate = r->rate;
        descriptors[c].resolution = 0.001f + 0.37f * (float)c; /* physical limits of all sorts */
    }
    for (f = 0; f < r->frames * r->channels; ++f) {
        samples[f] = next_value(&state, r->bdf24 ? 8500000 : 33000);
    }
    /* No other file is open, so the recording takes handle 0. */
    result |= tqEdfOpenWrite(path, r->bdf24, r->channels, descriptors);
    for (f = 0; f < r->frames; f += r->block_frames) {
        uint32_t count = r->frames - f < r->block_frames ? r->frames - f : r->block_frames;
        result |= tqEdfWriteData(0, samples + f * r->channels,
                                 count * r->channels * (uint32_t)sizeof(int32_t));
    }
    result |= tqEdfWriteAnnotation(0, 0.3, -1.0, "Cuff inflated");
    result |= tqEdfWriteAnnotation(0, 1.25, 0.75, "Bolus: 1.5 ml, longer than forty bytes of text");
    result |= tqEdfWriteAnnotation(0, 1.4999, 0.0, "Marker");
    result |= tqEdfClose(0);
    return result != 0;
}

int main(int argc, char **argv)
{
    /* 33 channels at 1000 per second overrun the 16-bit record limit: half-second records. */
    static const recording recordings[] = {
        {".edf", 0, 33, 1000.0f, 1750, 333},
        {".bdf", 1, 3, 250.0f, 1010, 7},
    };
    size_t i;
    if (argc != 2) {
        fprintf(stderr, "usage: fixed_recording OUT\n");
        return 2;
    }
    for (i = 0; i < sizeof recordings / sizeof recordings[0]; ++i) {
        if (recordings[i].frames * recordings[i].channels > max_values ||
            write_recording(argv[1], &recordings[i]) != 0) {
            fprintf(stderr, "fixed_recording: writing %s%s failed\n", argv[1],
                    recordings[i].suffix);
            return 1;
        }
    }
    printf("\n");
    return 0;
}
