/*
 * Collects frame times scene by scene and reports them as JSON. frame() files each sample in
 * milliseconds, json() reduces the lists to a rate and percentiles, and write() saves that text.
 * All samples are kept, so memory grows with the length of the run.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>

#include <nlohmann/json.hpp>

namespace app {

void FrameStats::frame(int scene, const std::string& name, double seconds, double workSeconds, bool presented) {
    // A scene entered again adds to its first entry, so the report lists scenes in the order they
    // were first seen.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](const Scene& s) { return s.index == scene; });
    if (it == scenes_.end()) {
        scenes_.push_back({scene, name, {}, {}, 0});
        it = scenes_.end() - 1;
    }
    it->ms.push_back(static_cast<float>(seconds * 1000.0));
    it->workMs.push_back(static_cast<float>(workSeconds * 1000.0));
    it->presented += presented;
}

// Takes a copy because nth_element reorders it; the caller's samples stay in frame order.
double percentile(std::vector<float> values, double p) {
    if (values.empty()) return 0;
    // Nearest rank: the smallest value with at least p percent of them at or below it.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    // For 10 values, p 99 gives rank ceil(9.9) = 10, so index 9; p 0 gives rank 0, which the clamp
    // lifts to 1 so the index cannot wrap.
    const size_t k = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

std::string FrameStats::json() const {
    auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
    nlohmann::json scenes = nlohmann::json::array();
    for (const Scene& s : scenes_) {
        const double seconds = std::accumulate(s.ms.begin(), s.ms.end(), 0.0) / 1000.0;
        // The mean rate over the scene's whole time: 4 frames of 25 ms make 0.1 s, so 40.
        const double fps = seconds > 0 ? static_cast<double>(s.ms.size()) / seconds : 0;
        scenes.push_back({{"scene", s.index},
                          {"name", s.name},
                          {"frames", s.ms.size()},
                          {"seconds", round2(seconds)},
                          {"fps", round2(fps)},
                          {"medianMs", round2(percentile(s.ms, 50))},
                          {"p99Ms", round2(percentile(s.ms, 99))},
                          {"worstMs", round2(percentile(s.ms, 100))},
                          {"workMedianMs", round2(percentile(s.workMs, 50))},
                          {"workP99Ms", round2(percentile(s.workMs, 99))},
                          {"workWorstMs", round2(percentile(s.workMs, 100))},
                          {"presented", s.presented}});
    }
    return nlohmann::json{{"scenes", scenes}}.dump(2) + "\n";
}

bool FrameStats::write(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << json();
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below.
    if (out) out.close();
    if (!out) {
        error = "cannot write the frame statistics to " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace app
