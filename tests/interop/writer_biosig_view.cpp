/*
 * Opens a recording with BioSig and copies what it finds into a plain biosig_view, so that callers
 * need no BioSig types. One header handle carries the whole state: it is opened, checked for
 * errors, queried, read and then released. Labels, samples and events are copied before that
 * release.
 */
#include "interop/writer_biosig_view.h"

#include <gtest/gtest.h>

#include <biosig.h>

#include <cstdint>
#include <cstdlib>

biosig_view read_with_biosig(const std::string& path)
{
    biosig_view view;
    HDRTYPE* hdr = constructHDR(0, 0);
    hdr = sopen(path.c_str(), "r", hdr);
    if (hdr == nullptr) return view;
    if (biosig_check_error(hdr) != 0) {
        // The message is a heap string for the caller to free, and may be null, hence the test
        // before it is streamed.
        char* message = biosig_get_errormsg(hdr);
        ADD_FAILURE() << "BioSig refuses " << path << ": " << (message != nullptr ? message : "");
        std::free(message);
        sclose(hdr);
        destructHDR(hdr);
        return view;
    }
    view.opened = true;
    view.sample_rate = biosig_get_samplerate(hdr);
    // Set before sread, which applies the scaling while it loads the samples.
    biosig_set_flag(hdr, BIOSIG_FLAG_UCAL);  // digital values, unscaled
    const long channels = biosig_get_number_of_channels(hdr);
    for (long c = 0; c < channels; ++c) view.labels.push_back(biosig_channel_get_label(biosig_get_channel(hdr, static_cast<int>(c))));

    const size_t records = biosig_get_number_of_records(hdr);
    hdr->AS.first = 0;
    hdr->AS.length = 0;
    sread(nullptr, 0, records, hdr);
    biosig_data_type* block = nullptr;
    size_t rows = 0;
    size_t columns = 0;
    biosig_get_datablock(hdr, &block, &rows, &columns);
    view.digital.assign(columns, std::vector<double>(rows));
    for (size_t c = 0; c < columns; ++c) {
        // The block holds one channel after another: with 200 rows, sample 5 of channel 1 is
        // block[205].
        for (size_t r = 0; r < rows; ++r) view.digital[c][r] = block[c * rows + r];
    }

    const double event_rate = biosig_get_eventtable_samplerate(hdr);
    for (size_t n = 0; n < biosig_get_number_of_events(hdr); ++n) {
        uint16_t type = 0;
        uint32_t position = 0;
        uint16_t channel = 0;
        uint32_t duration = 0;
        gdf_time timestamp = 0;
        const char* description = nullptr;
        biosig_get_nth_event(hdr, n, &type, &position, &channel, &duration, &timestamp, &description);
        // Positions and durations count event-table samples: position 25 at a rate of 50 gives 0.5
        // s.
        view.events.push_back(biosig_annotation{position / event_rate, duration / event_rate, description != nullptr ? description : ""});
    }
    sclose(hdr);
    destructHDR(hdr);
    return view;
}
