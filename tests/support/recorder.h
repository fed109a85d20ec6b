#pragma once
// A stand-in scene controller for fixture scenes: it answers the steps listed in its
// "steps" field and writes "step NAME" (or "step NAME ARG") to the debug log when called.
#include <string>
#include <vector>

#include "platform/data/registry.h"
#include "platform/scene/steps.h"
#include "platform/scene/world.h"

namespace testing_support {

class StepRecorder : public plat::Behaviour<StepRecorder>, private plat::StepTableBase {
public:
    static constexpr const char* kType = "StepRecorder";
    std::vector<std::string> names;

    static void bind(plat::TypeBuilder<StepRecorder>& t);
    const plat::StepTableBase* steps() const override { return this; }

private:
    bool has(std::string_view n) const override;
    bool hasWithInt(std::string_view n) const override { return has(n); }
    bool call(plat::Component& c, std::string_view n) const override;
    bool callInt(plat::Component& c, std::string_view n, int arg) const override;
};

void registerRecorder(plat::Registry& r);

}  // namespace testing_support
