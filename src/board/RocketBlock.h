#pragma once
// The rocket: clears a row or a column when it fires. It turns a quarter after every move,
// so its direction alternates, unless it was placed to skip its first turn.
#include "board/SpecialBlock.h"
#include "engine/Tween.h"

class RocketBlock : public SpecialBlock {
public:
    engine::Ref<engine::GameObject> fxRocket;      // creation effect, shown while the rocket is new
    engine::Ref<engine::GameObject> fxTNTxRocket;  // rocket with TNT, rocket with rocket
    engine::Ref<engine::Animator> animatorRocket;  // looked up by SetData
    engine::Ref<engine::Animator> animatorTNTxRocket;
    bool needChangeDirection = true; // false: the next end-of-move turn is skipped once
    bool isStart = false;            // the creation animation starts on the next frame
    float rotateDegree = 0.f;        // the sprite's angle: 0, −90, −180 or −270

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    // `level` sets direction and first turn: −1 horizontal, −2 vertical, −3 either (all three
    // skip the first turn), 0 either, 1 horizontal, 2 vertical. The colour is not used.
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool ClickBlock() override;
    void PangCombo() override;
    void Pang() override;
    void CombineBlocks(int x, int y, bool ufoRemove) override;
    void ShowTNTxRocketPangFX() override;

    // The end-of-move turn.
    void ChangeDirection();
    void ShowPangFX(int type);
    void ShowRocketxRocketPangFX();

    bool IsHorizontal() const { return specialType == SPECIAL_BLOCK_TYPE::ROCKET_HOR; }

protected:
    void Update() override;

private:
    void SetDirectionImage(bool horizontal);

    bool createdHorizontal_ = true; // the creation's face, even if a turn comes before its first frame
    engine::RoutineHandle creation_;
    engine::Tween turn_;
};
