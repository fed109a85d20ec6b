#pragma once
// Scene 8, the pasta kitchen. Boiling: light the stove, set the pot on it, pour in the water,
// tip in the dry pasta and, once it is cooked, tip the pot over a plate. Frying: on the
// second kitchen set the frying pan on the stove, pour the oil, tip in the first bowl of
// vegetables, the plate of pasta and four more bowls. Then ketchup, stirring with the spoon
// until it is one dish, the dish onto the serving plate, and "Next" to the sandwiches.
#include "interaction/controller.h"

namespace game {

class PastaMaking : public Controller<PastaMaking> {
public:
    static constexpr const char* kType = "PastaMaking";

    plat::ObjectHandle BG2;  // the frying kitchen, switched on by CookingStart

    void Start() override;

    // Boiling.
    void AddDragLighter();
    void PanCome();
    void AddDragPan();
    void JugCome();
    void AddDragJug();
    void JugRotate();
    void pouring();
    void JugBack();
    void BowlCome();
    void AddDragP();
    void BRotate();
    void PMove();
    void BRotateBack();
    void plateCome();
    void AddDragPan2();
    void PRotate();
    void PMove2();
    void BoiledPasta();
    void CookingStart();

    // Frying and the ingredients.
    void FryPanCome();
    void AddDragFry1();
    void OilCome();
    void AddDragOil();
    void OilRotate();
    void OilStart();
    void OilBack();
    void OilOut();
    void AddDragOnIngre();
    void MRotate();
    void ColorOfM();
    void MBackRotate();
    void PastaPut();
    void plateRotate();
    void PMove3();
    void PlateBack();
    void AddDragOnIngre2();
    void M2Rotate();
    void ColorOfM2();
    void M2BackRotate();
    void AddDragOnIngre3();
    void M3Rotate();
    void ColorOfM3();
    void M3BackRotate();
    void AddDragOnIngre4();
    void M4Rotate();
    void ColorOfM4();
    void M4BackRotate();
    void AddDragOnIngre5();
    void M5Rotate();
    void ColorOfM5();
    void M5BackRotate();

    // Ketchup, stirring and serving.
    void KatupCome();
    void AddDragOnIngre6();
    void KRotate();
    void StartKatchup();
    void KRotateBack();
    void SpoonCome();
    void AddDragSpoon();
    void SpoonOut();
    void AddDragLast();
    void LastRotate();
    void LastOn();
    void RotateBackF();
    void NextCome();
    void clickNext();

    static void bind(plat::TypeBuilder<PastaMaking>& t);
    const plat::StepTableBase* steps() const override;

    static const plat::Cast& sceneCast();

    struct Bowl;

private:
    void tweenLinear(std::string_view name, plat::TweenCommand cmd, const char* step = nullptr);
    void bowlAttach(const Bowl& b);
    void bowlTilt(const Bowl& b);
    void bowlColour(const Bowl& b);
    void bowlBack(const Bowl& b);
};

}  // namespace game
