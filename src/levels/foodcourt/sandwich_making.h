#pragma once
// Food court, sandwich making: light the fire with the lighter, put the pan over it, pour
// the oil, lay the kebab in the pan, season it from the salt and the pepper shakers, and
// when it has fried, lay it on the plate; then "Next" for the decoration.
#include <string_view>

#include "interaction/controller.h"
#include "interaction/drop_zone_drag.h"

namespace game {

class SandwichMaking : public Controller<SandwichMaking> {
public:
    static constexpr const char* kType = "SandwichMaking";

    void Start() override;
    void AddDragLighter();
    void PanCome();
    void AddDragPan();
    void AddDragOil();
    void OilRotate();
    void OilStart();
    void OilBack();
    void OilOut();
    void PlateCome();
    void AddDragkbab();
    void Salt1();
    void SaltR();
    void AddS();
    void SaltRB();
    void Paper1();
    void PaperR();
    void AddS2();
    void PaperRB();
    void KbabDrag();
    void NextCome();
    void clickNext();

    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

private:
    void lieDown(std::string_view shaker, const char* then);
    void shake(std::string_view shaker, std::string_view grains, const char* then);
    void standUp(std::string_view shaker, std::string_view grains, plat::Vec2 rest, const char* then);
};

// The kitchen's own drop-zone drag: the lighter, the pan, the oil, the kebab into the pan and
// the two shakers, each into a zone of this scene's own table (a `DropZones` with
// "drag": "TicketingDrag"), which gives "Lighter", "Pan" and "Oil" other zones than the
// burger kitchen's.
class TicketingDrag final : public DropZoneDragOf<TicketingDrag> {
public:
    static constexpr const char* kType = "TicketingDrag";
};

}  // namespace game
