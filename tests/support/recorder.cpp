/*
 * Fills a list of step names from loaded data and checks every call against it: a listed step is
 * logged and returns true, any other returns false with nothing logged.
 */
#include "support/recorder.h"

#include <nlohmann/json.hpp>

namespace testing_support {

bool StepRecorder::has(std::string_view n) const {
    for (auto& s : names)
        if (s == n) return true;
    return false;
}

bool StepRecorder::call(plat::Component& c, std::string_view n) const {
    if (!has(n)) return false;
    c.world().log().debug("step " + std::string(n));
    return true;
}

bool StepRecorder::callInt(plat::Component& c, std::string_view n, int arg) const {
    if (!has(n)) return false;
    // Step "open" with 3 logs "step open 3".
    c.world().log().debug("step " + std::string(n) + " " + std::to_string(arg));
    return true;
}

void StepRecorder::bind(plat::TypeBuilder<StepRecorder>& t) {
    t.custom("steps", [](StepRecorder& s, const nlohmann::json& v, plat::LoadContext& ctx) {
        if (!v.is_array()) ctx.fail("steps: a list of step names");
        // Appends, so repeated names stay in the list; has() stops at its first match, so they
        // change nothing.
        for (auto& n : v) s.names.push_back(plat::readString(n, ctx, "steps"));
    });
}

void registerRecorder(plat::Registry& r) { r.add<StepRecorder>(StepRecorder::kType); }

}  // namespace testing_support
