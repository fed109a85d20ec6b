#include "levels/airport/register.h"

#include "levels/airport/checkin.h"
#include "levels/airport/desk_voice.h"
#include "levels/airport/keyboard.h"
#include "levels/airport/mop.h"
#include "levels/airport/packing.h"
#include "levels/airport/ticketing.h"
#include "levels/airport/waiting_hall.h"

#include <nlohmann/json.hpp>

namespace game {

// One block per level so levels land independently.
void registerAirportComponents(plat::Registry& r) {
    r.add<Packing>("Packing");

    // Check-in and ticketing counter.
    r.add<CheckIn>("CheckIn");
    r.add<TicketingCounter>("TicketingCounter")
        .field("Character", &TicketingCounter::Character)
        .field("Character2", &TicketingCounter::Character2)
        .field("LS", &TicketingCounter::LS)
        .field("Keyboard", &TicketingCounter::Keyboard)
        .field("Word", &TicketingCounter::Word)
        .field("RightArrow", &TicketingCounter::RightArrow)
        .field("LeftArrow", &TicketingCounter::LeftArrow);
    r.add<keyboard>("keyboard");
    // A list of words; the place in the message names the field.
    auto words = [](const nlohmann::json& v, plat::LoadContext& ctx) {
        if (!v.is_array() || v.empty()) ctx.fail("expected a list of words");
        std::vector<std::string> out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string() || v[i].get<std::string>().empty()) ctx.fail("[" + std::to_string(i) + "] is not a word");
            out.push_back(v[i].get<std::string>());
        }
        return out;
    };
    r.add<DeskVoice>(DeskVoice::kType)
        .custom("prompts", [words](DeskVoice& d, const nlohmann::json& v, plat::LoadContext& ctx) { d.prompts = words(v, ctx); })
        .custom("praise", [words](DeskVoice& d, const nlohmann::json& v, plat::LoadContext& ctx) { d.praise = words(v, ctx); })
        .check([](DeskVoice& d, plat::LoadContext& ctx) {
            // One word for each line of the document.
            const plat::GameObject* lines = ctx.object("words");
            if (lines && int(d.prompts.size()) != lines->childCount())
                ctx.fail("prompts: " + std::to_string(d.prompts.size()) + " words for the " +
                         std::to_string(lines->childCount()) + " lines of \"words\"");
        });

    // Waiting hall.
    r.add<WaitingHall>(WaitingHall::kType);
    r.add<WaitingDrag>(WaitingDrag::kType);
    r.add<MopDrag>(MopDrag::kType);
    r.add<MopCollider>(MopCollider::kType);
    r.add<MopSuds>(MopSuds::kType);
}

}  // namespace game
