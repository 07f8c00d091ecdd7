// The set-up of a recording created through the interface: the two sample families, the
// record-duration choice and each channel's samples per data record.
#pragma once

#include <cstdint>

#include "engine/format/file_type.h"
#include "engine/format/sample_format.h"
#include "tqedf.h"

struct RecorderFamily {
    int32_t fileType;         // engine file type: EDF+ or BDF+
    int32_t digitalMax;
    int32_t digitalMin;
    float bytesPerSample;     // as counted for the record size limit (4 for 24-bit samples)
    int32_t recordByteLimit;  // bytes of all recorded channels in one data record
};

inline constexpr RecorderFamily recorder16{edf_type_edf_plus, edf_digital_high, edf_digital_low, 2.0f, 61440};
inline constexpr RecorderFamily recorder24{edf_type_bdf_plus, bdf_digital_high, bdf_digital_low, 4.0f,
                                           static_cast<int32_t>(bdf_record_bytes_limit)};

// Only the lowest byte of the host's flag counts.
const RecorderFamily& recorderFamily(int32_t bdf24);

// The rate as the integer conversions can take it: NaN, infinite, negative rates and rates whose
// byte count per second would not fit an int32 count as 0.
float usableSampleRate(float sampleRate, const RecorderFamily& family);

// The bytes per second of the enabled channels, each truncated to an int32, saturating.
int32_t bytesPerSecond(const ChannelDescriptor* channels, uint32_t count,
                       const RecorderFamily& family);

// How often 1 s is halved for the record duration: until the halved byte count no longer
// exceeds the family's limit.
int32_t recordHalvings(int32_t bytesPerSecond, const RecorderFamily& family);
// The duration after that many halvings, in seconds and in ticks of 100 ns; 0 ticks when it is
// no whole number of ticks (8 halvings and more).
double recordSeconds(int32_t halvings);
int64_t recordTicks(int32_t halvings);

// sampleRate x recordSeconds truncated: a signal's samples per data record (0 when unusable).
int32_t samplesPerRecord(float sampleRate, double seconds, const RecorderFamily& family);

// The frames are the recorder's sampling instants at channel 0's rate, `depth` of them per
// data record. A signal with fewer samples per record takes as its sample i the value of frame
// floor(i x depth / samples) of the record: 1000 and 300 samples give frames 0, 3, 6, 10, ...
uint32_t frameOfSample(uint32_t sample, uint32_t depth, uint32_t samples);

// Number of enabled channels.
uint32_t enabledCount(const ChannelDescriptor* channels, uint32_t count);

// The physical limit of a digital limit: their single-precision product, widened.
double physicalLimit(int32_t digitalLimit, float resolution);
