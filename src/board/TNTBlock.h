#pragma once
// The TNT: an area blast that goes off twice. Between its blasts it stays on the board,
// falls with the refill and blows the second time where it has come to rest.
#include <functional>

#include "board/SpecialBlock.h"

class TNTBlock : public SpecialBlock {
public:
    engine::Ref<engine::GameObject> fxTNT;         // the animated body: creation, blast, drop
    engine::Ref<engine::GameObject> fxTNTxRocket;  // the TNT-with-rocket effect
    engine::Ref<engine::Animator> animator;        // fxTNT's controller, looked up by SetData
    engine::Ref<engine::Animator> animator2;       // fxTNTxRocket's controller
    // How it was set off: 0 not by a tap or a chain, 1 alone (two 3×3 blasts), 2 the centre
    // of a TNT×TNT.
    int clickResult = 0;

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool ClickBlock() override;
    void PangCombo() override;
    void Pang() override;
    void CombineCenter(std::function<void()> onComplete) override;
    void CombineBlocks(int x, int y, bool ufoRemove) override;
    void ShowTNTxRocketPangFX() override;

    void ShowPangFX(bool isFirst);
    void ShowTNTxTNTPangFX(bool isFirst);
    // Makes this TNT the centre of a TNT×TNT, just before its first blast.
    void AsClickTNTxTNT();

protected:
    // The base fall's motion, landing MATCHED between blasts and IDLE otherwise, without a
    // landing effect.
    void FixedUpdate() override;

private:
    void Boom();
    engine::Routine SecondBlast();
    engine::Routine CombineCenterRoutine(std::function<void()> onComplete);

    engine::RoutineHandle creation_;
};
