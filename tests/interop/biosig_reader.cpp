/*
 * Reads a whole recording through libbiosig into plain vectors, so that a test can compare them
 * with another reader's results. biosig_read opens the file, notes which channels are switched on,
 * then reads one record at a time and appends its samples channel by channel, and last converts
 * the events from steps to seconds. A guard object closes the library's header on every way out.
 */
#include "interop/biosig_reader.h"

// clang-format off
#include <biosig.h>
#include <biosig-dev.h>
// clang-format on

namespace interop {

namespace {

struct biosig_handle {
    HDRTYPE* hdr;
    ~biosig_handle()
    {
        if (hdr == nullptr) return;
        sclose(hdr);
        destructHDR(hdr);
    }
};

std::string trimmed(const char* text)
{
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

biosig_recording biosig_read(const std::string& path)
{
    biosig_recording out;
    biosig_handle handle{constructHDR(0, 0)};
    handle.hdr->FLAG.OVERFLOWDETECTION = 0;  // the extremes of the digital range are values here
    handle.hdr->FLAG.UCAL = 0;
    // The result goes back into the guard, so that its destructor closes what sopen returned.
    handle.hdr = sopen(path.c_str(), "r", handle.hdr);
    HDRTYPE* hdr = handle.hdr;
    if (serror2(hdr)) {
        out.error = biosig_get_errormsg(hdr) != nullptr ? biosig_get_errormsg(hdr) : "error";
        return out;
    }
    out.opened = true;

    std::vector<int> channels;
    for (int k = 0; k < hdr->NS; ++k) {
        if (hdr->CHANNEL[k].OnOff == 0) continue;
        channels.push_back(k);
        out.labels.push_back(trimmed(hdr->CHANNEL[k].Label));
        const char* unit = PhysDim3(hdr->CHANNEL[k].PhysDimCode);
        out.units.push_back(unit != nullptr ? unit : "");
        out.sample_rates.push_back(hdr->SampleRate * hdr->CHANNEL[k].SPR / hdr->SPR);
    }
    out.record_seconds = hdr->SPR / hdr->SampleRate;
    out.samples.resize(channels.size());
    for (size_t record = 0; record < static_cast<size_t>(hdr->NRec); ++record) {
        // Without this, a read that starts past record 0 returns wrong values.
        hdr->AS.first = record;
        hdr->AS.length = 0;
        if (sread(nullptr, record, 1, hdr) != 1) {
            // opened stays true and the samples of earlier records stay in place, so a caller has
            // to look at error too.
            out.error = "sread failed at record " + std::to_string(record);
            return out;
        }
        const size_t rows = hdr->data.size[0];  // samples of one record at the common rate
        for (size_t c = 0; c < channels.size(); ++c) {
            const size_t per_record = hdr->CHANNEL[channels[c]].SPR;
            const size_t step = rows / per_record;  // slower channels are repeated to the common rate
            // The block holds one channel after another, with c counting just the channels
            // switched on. With 10 rows and 5 samples per record, step is 2 and rows 0, 2, 4, 6
            // and 8 are taken.
            for (size_t i = 0; i < per_record; ++i) out.samples[c].push_back(hdr->data.block[c * rows + i * step]);
        }
    }
    out.event_rate = hdr->EVENT.SampleRate;
    for (size_t i = 0; i < hdr->EVENT.N; ++i) {
        uint16_t type = 0, channel = 0;
        uint32_t position = 0, duration = 0;
        gdf_time time = 0;
        const char* text = nullptr;
        biosig_get_nth_event(hdr, i, &type, &position, &channel, &duration, &time, &text);
        out.events.push_back({position / out.event_rate, duration / out.event_rate, text != nullptr ? text : ""});
    }
    return out;
}

}  // namespace interop
