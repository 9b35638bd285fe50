#pragma once
// The UFO: bound to one colour, which its blast sweeps off the board.
#include "board/SpecialBlock.h"

class UFOBlock : public SpecialBlock {
public:
    engine::Ref<engine::GameObject> fxUFO;       // the animated body
    engine::Ref<engine::SpriteRenderer> fxUFOSprite; // inside fxUFO: shows the bound colour
    engine::Ref<engine::Animator> animatorUFO;   // fxUFO's controller, looked up by SetData

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    // A colour 0..5 binds it; RANDOM binds a colour of the plain blocks on the board; NONE
    // keeps the colour it has. `level` is not used.
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool ClickBlock() override;
    void PangCombo() override;
    // Stays in view 1.5 s longer, while its effect finishes.
    void Pang() override;
    // Every UFO of a combination but the leading one leaves with `ufoRemove`.
    void CombineBlocks(int x, int y, bool ufoRemove) override;

    void ShowPangReadyFX();
    void ShowPangFX();
    void ShowUFOxUFOFX();
    // A blast reached it: the failed-tap shake, wider and slower.
    void ShakeUFO();

private:
    void SetColorImage();

    engine::RoutineHandle creation_;
};
