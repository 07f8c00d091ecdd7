// edftool view as the page meets it: the server's answers for a recording built in the test,
// its refusals, and Ctrl-C ending it cleanly. What the page draws of them is checked in a
// browser by tests/browser/view_test.py.
#include <httplib.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "support/edf_builder.h"
#include "tools/tool_process.h"

namespace {

// 40 records of 1 s, "Wave" at 100 Hz rising 0, 1, ... 99 in every record, and 3 annotations.
void write_wave_file(const std::string& path)
{
    edf_test::file_builder builder(edf_test::file_kind::edf_plus);
    edf_test::signal_fields wave;
    wave.label = "Wave";
    wave.unit = "mmHg";
    wave.physical_min = "-1000";
    wave.physical_max = "1000";
    wave.digital_min = "-1000";
    wave.digital_max = "1000";
    wave.samples_per_record = 100;
    builder.signals({wave, builder.annotation_signal()}).records(40);
    builder.samples(0, [](int64_t k) { return static_cast<int32_t>(k % 100); });
    builder.annotate(2, edf_test::tal("+2", {"Fast-flush test"}, "0.5"));
    builder.annotate(20, edf_test::tal("+20.25", {"Ectopic beat"}));
    builder.annotate(30, edf_test::tal("+30", {"Ectopic beat"}));
    const std::vector<uint8_t> bytes = builder.bytes();
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// An EDF+D file: three runs of 3 records of 1 s, at 0, 5 and 12 s (gaps of 2 and 4 s), "Wave" at
// 1000 Hz whose sample k is k, and an annotation in the second run.
struct gapped_run {
    int64_t first_record;
    int64_t start_second;
};
const gapped_run gapped_runs[] = {{0, 0}, {3, 5}, {6, 12}};
constexpr int64_t gapped_rate = 1000;
constexpr int64_t gapped_run_samples = 3 * gapped_rate;

void write_gapped_file(const std::string& path)
{
    edf_test::file_builder builder(edf_test::file_kind::edf_plus);
    edf_test::signal_fields wave;
    wave.label = "Wave";
    wave.physical_min = "-32768";
    wave.physical_max = "32767";
    wave.samples_per_record = gapped_rate;
    builder.signals({wave, builder.annotation_signal()}).records(9).reserved("EDF+D");
    builder.samples(0, [](int64_t k) { return static_cast<int32_t>(k); });
    for (const gapped_run& run : gapped_runs) {
        for (int64_t r = 0; r < 3; ++r) {
            std::string stamp = "+" + std::to_string(run.start_second + r) + "\x14\x14" + std::string(1, '\0');
            if (run.first_record + r == 4) stamp += edf_test::tal("+6.5", {"Arousal"});
            builder.annotation_bytes(run.first_record + r, stamp);
        }
    }
    const std::vector<uint8_t> bytes = builder.bytes();
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

class View : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_wave_file(folder.path("wave.edf"));
        start_viewer(folder.path("wave.edf"));
    }

    void start_viewer(const std::string& path)
    {
        viewer = std::make_unique<running_program>(EDFTOOL_PATH, std::vector<std::string>{"view", path, "--no-browser"});
        const std::regex address(R"(http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/)");
        std::smatch found;
        for (int i = 0; i < 2000; ++i) {
            const std::string out = viewer->output_so_far();
            if (std::regex_search(out, found, address)) {
                port = std::stoi(found[1]);
                token = found[2];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "no address printed";
    }

    httplib::Result get(const std::string& path, const std::string& host = "")
    {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers;
        if (!host.empty()) headers.emplace("Host", host);
        return client.Get(path, headers);
    }

    nlohmann::json answer(const std::string& question)
    {
        httplib::Result result = get("/" + token + "/api/" + question);
        EXPECT_TRUE(result) << question;
        if (!result) return nullptr;
        EXPECT_EQ(result->status, 200) << question << ": " << result->body;
        return nlohmann::json::parse(result->body, nullptr, false);
    }

    scratch_dir folder;
    std::unique_ptr<running_program> viewer;
    int port = 0;
    std::string token;
};

TEST_F(View, DescribesTheRecording)
{
    nlohmann::json recording = answer("recording");
    EXPECT_EQ(recording["end_seconds"], 40.0);
    EXPECT_EQ(recording["annotation_count"], 3);
    ASSERT_EQ(recording["signals"].size(), 1u);
    EXPECT_EQ(recording["signals"][0]["label"], "Wave");
    EXPECT_EQ(recording["signals"][0]["unit"], "mmHg");
    EXPECT_EQ(recording["signals"][0]["rate"], 100.0);
    EXPECT_EQ(recording["signals"][0]["runs"], nlohmann::json::parse("[[0.0, 40.0]]"));
}

// Every pixel column holds the lowest and highest sample of its stretch, from the summary when
// columns are long and from the samples when they are short; zoomed in, the samples themselves.
TEST_F(View, GivesEachColumnItsExtremesAndZoomedInTheSamples)
{
    nlohmann::json whole = answer("view?from=0&to=40&width=10");  // 400 samples a column: the summary
    ASSERT_EQ(whole["lanes"][0]["mode"], "columns");
    EXPECT_EQ(whole["lanes"][0]["min"], nlohmann::json(std::vector<double>(10, 0.0)));
    EXPECT_EQ(whole["lanes"][0]["max"], nlohmann::json(std::vector<double>(10, 99.0)));

    nlohmann::json near = answer("view?from=0&to=40&width=100");  // 40 samples a column
    ASSERT_EQ(near["lanes"][0]["mode"], "columns");
    for (int c = 0; c < 100; ++c) {
        double low = 1e9, high = -1e9;
        for (int k = 40 * c; k < 40 * c + 40; ++k) {
            low = std::min(low, double(k % 100));
            high = std::max(high, double(k % 100));
        }
        EXPECT_EQ(near["lanes"][0]["min"][c], low) << c;
        EXPECT_EQ(near["lanes"][0]["max"][c], high) << c;
    }

    nlohmann::json samples = answer("view?from=10.5&to=10.6&width=100");
    ASSERT_EQ(samples["lanes"][0]["mode"], "samples");
    ASSERT_EQ(samples["lanes"][0]["segments"].size(), 1u);
    const nlohmann::json& segment = samples["lanes"][0]["segments"][0];
    EXPECT_DOUBLE_EQ(segment["t0"].get<double>(), 10.5);
    EXPECT_DOUBLE_EQ(segment["dt"].get<double>(), 0.01);
    EXPECT_EQ(segment["values"], nlohmann::json::parse("[50, 51, 52, 53, 54, 55, 56, 57, 58, 59]"));

    // Beyond the recording there is nothing to draw.
    nlohmann::json after = answer("view?from=40&to=50&width=5");
    EXPECT_EQ(after["lanes"][0]["segments"], nlohmann::json::array());
}

TEST_F(View, FindsAnnotationsByTextAndByTime)
{
    nlohmann::json flush = answer("annotations?q=FLUSH");
    EXPECT_EQ(flush["total"], 1);
    EXPECT_EQ(flush["items"][0]["text"], "Fast-flush test");
    EXPECT_EQ(flush["items"][0]["onset"], 2.0);
    EXPECT_EQ(flush["items"][0]["duration"], 0.5);

    nlohmann::json second = answer("annotations?q=beat&offset=1&limit=1");
    EXPECT_EQ(second["total"], 2);
    ASSERT_EQ(second["items"].size(), 1u);
    EXPECT_EQ(second["items"][0]["onset"], 30.0);

    // In a stretch: those that begin in it, and those that began before and still last.
    nlohmann::json stretch = answer("annotations?from=2.25&to=21");
    ASSERT_EQ(stretch["total"], 2);
    EXPECT_EQ(stretch["items"][0]["onset"], 2.0);
    EXPECT_EQ(stretch["items"][1]["onset"], 20.25);

    nlohmann::json spread = answer("annotations?from=0&to=40&limit=2&spread=1");
    EXPECT_EQ(spread["total"], 3);
    EXPECT_EQ(spread["items"].size(), 2u);
}

TEST_F(View, ServesThePageAndThePlotOfTheView)
{
    httplib::Result page = get("/" + token + "/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<script type=\"module\" src=\"main.js\">"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Security-Policy").rfind("default-src 'self'", 0), 0u);
    EXPECT_EQ(get("/" + token + "/main.js")->status, 200);
    EXPECT_EQ(get("/" + token + "/nothing.js")->status, 404);
    httplib::Result svg = get("/" + token + "/api/svg?from=2&to=4&width=600");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->status, 200);
    EXPECT_EQ(svg->body.rfind("<svg", 0), 0u);
    EXPECT_NE(svg->body.find("Fast-flush test"), std::string::npos);
}

TEST_F(View, RefusesWhatItDoesNotServe)
{
    const std::string here = "127.0.0.1:" + std::to_string(port);
    struct refused {
        std::string path;
        std::string host;
        int status;
    };
    const std::string t = "/" + token;
    for (const refused& r : {refused{"/", here, 403}, refused{"/api/recording", here, 403},
                             refused{"/" + std::string(32, '0') + "/api/recording", here, 403},
                             refused{t, here, 403},  // the token is a directory: only what lies in it
                             refused{t + "/api/recording", "evil.example:" + std::to_string(port), 403},
                             refused{t + "/api/recording", "127.0.0.1", 403},
                             refused{t + "/api/view?from=2&to=1&width=10", here, 400},
                             refused{t + "/api/view?from=0&to=1&width=0", here, 400},
                             refused{t + "/api/view?from=x&to=1&width=10", here, 400},
                             refused{t + "/api/view?from=nan&to=1&width=10", here, 400}}) {
        httplib::Result result = get(r.path, r.host);
        ASSERT_TRUE(result) << r.path;
        EXPECT_EQ(result->status, r.status) << r.path << " for " << r.host;
    }
    EXPECT_EQ(get(t + "/api/recording", "localhost:" + std::to_string(port))->status, 200);
}

TEST_F(View, CtrlCEndsIt)
{
    ASSERT_EQ(kill(viewer->pid(), SIGINT), 0);
    process_result result = viewer->wait();
    EXPECT_EQ(result.status, 0) << result.err;
}

class GappedView : public View {
protected:
    void SetUp() override
    {
        write_gapped_file(folder.path("gapped.edf"));
        start_viewer(folder.path("gapped.edf"));
    }
};

TEST_F(GappedView, SpansTheRunsAndTheirGaps)
{
    nlohmann::json recording = answer("recording");
    EXPECT_EQ(recording["start_seconds"], 0.0);
    EXPECT_EQ(recording["end_seconds"], 15.0);
    EXPECT_EQ(recording["signals"][0]["runs"], nlohmann::json::parse("[[0.0, 3.0], [5.0, 8.0], [12.0, 15.0]]"));
    nlohmann::json arousal = answer("annotations?q=arousal");
    ASSERT_EQ(arousal["total"], 1);
    EXPECT_EQ(arousal["items"][0]["onset"], 6.5);  // from the file's start, as in EDF+C
    // The saved picture puts each sample at its time: within a gap there is none to draw.
    httplib::Result svg = get("/" + token + "/api/svg?from=3.2&to=4.8&width=600");
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->status, 200);
    EXPECT_EQ(svg->body.find("<polyline"), std::string::npos);
    EXPECT_NE(get("/" + token + "/api/svg?from=4.8&to=5.2&width=600")->body.find("<polyline"), std::string::npos);
}

// Columns over 0..15 s: with few samples a column each one holds exactly the samples taken in
// it; with many, whole summary blocks, never one that reaches across a gap. Columns in a gap
// hold nothing.
TEST_F(GappedView, LeavesTheGapsEmptyAndKeepsEachSideToItsSamples)
{
    // The run and the sample taken at millisecond `ms`, if any.
    auto sample_at = [](int64_t ms) -> int64_t {
        for (const gapped_run& run : gapped_runs) {
            const int64_t into = ms - run.start_second * 1000;
            if (into >= 0 && into < gapped_run_samples) return run.first_record * gapped_rate + into;
        }
        return -1;
    };
    for (int width : {150, 15}) {  // 100 samples a column from the file, 1000 from the summary
        SCOPED_TRACE(width);
        nlohmann::json view = answer("view?from=0&to=15&width=" + std::to_string(width));
        const nlohmann::json& lane = view["lanes"][0];
        ASSERT_EQ(lane["mode"], "columns");
        const int64_t ms_per_column = 15000 / width;
        for (int c = 0; c < width; ++c) {
            int64_t low = -1, high = -1, run_low = -1, run_high = -1;
            for (int64_t ms = c * ms_per_column; ms < (c + 1) * ms_per_column; ++ms) {
                const int64_t k = sample_at(ms);
                if (k < 0) continue;
                if (low < 0) low = k;
                high = k;
                run_low = k / gapped_run_samples * gapped_run_samples;
                run_high = run_low + gapped_run_samples - 1;
            }
            if (low < 0) {
                EXPECT_TRUE(lane["min"][c].is_null() && lane["max"][c].is_null()) << c;
            } else if (width == 150) {
                EXPECT_EQ(lane["min"][c], low) << c;
                EXPECT_EQ(lane["max"][c], high) << c;
            } else {
                // Blocks of 256 samples: within the column's run, and a run's ends where they lie.
                ASSERT_FALSE(lane["min"][c].is_null()) << c;
                EXPECT_GE(lane["min"][c].get<double>(), run_low) << c;
                EXPECT_LE(lane["max"][c].get<double>(), run_high) << c;
                if (low == run_low) {
                    EXPECT_EQ(lane["min"][c], low) << c;
                }
                if (high == run_high) {
                    EXPECT_EQ(lane["max"][c], high) << c;
                }
            }
        }
    }

    // Zoomed in across the first gap: a segment of samples on each side, each at its time.
    nlohmann::json samples = answer("view?from=2.99&to=5.01&width=2000");
    ASSERT_EQ(samples["lanes"][0]["mode"], "samples");
    const nlohmann::json& segments = samples["lanes"][0]["segments"];
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_NEAR(segments[0]["t0"].get<double>(), 2.99, 1e-9);
    EXPECT_NEAR(segments[1]["t0"].get<double>(), 5.0, 1e-9);
    EXPECT_DOUBLE_EQ(segments[1]["dt"].get<double>(), 0.001);
    EXPECT_EQ(segments[0]["values"].front(), 2990);
    EXPECT_EQ(segments[0]["values"].back(), 2999);
    EXPECT_EQ(segments[0]["values"].size(), 10u);
    EXPECT_EQ(segments[1]["values"].front(), 3000);
    EXPECT_EQ(segments[1]["values"].back(), 3009);
    EXPECT_EQ(segments[1]["values"].size(), 10u);
}

TEST(ViewRefusal, ARefusedFileOrAWildcardAddressStartsNoServer)
{
    scratch_dir folder;
    write_file(folder.path("bad.edf"), "not a recording");
    process_result result = run_edftool({"view", folder.path("bad.edf"), "--no-browser"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("bad.edf"), std::string::npos);
    // A browser names no wildcard as the host it asks, so no request could be answered.
    write_wave_file(folder.path("wave.edf"));
    result = run_edftool({"view", folder.path("wave.edf"), "--no-browser", "--listen", "0.0.0.0"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
}

}  // namespace
