#pragma once
// The plain coloured block: joins clusters of its colour, shows the hint face of the special
// its cluster would make, wobbles when its cluster is too small, plays a landing effect and
// its crush effect when it pops.
#include <string>

#include "board/BlockBase.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"

class GenericBlock : public BlockBase {
public:
    // Its image table holds each colour's plain picture and then its three special-hint tiers.
    static constexpr int kTiersPerColor = 4;

    engine::Ref<engine::GameObject> fxBlock;  // animated child, set by the template
    engine::Ref<engine::Animator> animator;   // fxBlock's controller, looked up at start
    bool isClusterRandom = false;             // one colour is drawn for its whole cluster ("bcr")
    std::string fxName = "FX_BlockCrushR";    // crush effect of its colour
    bool needShowPangFX = true;               // the pop effect is still to show in this use
    bool doingDropFX = false;                 // the landing effect is running

    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool ClickBlock() override;
    void ChangeClusterImage(int count) override;
    bool isNeedClusterColorSet() override;
    void ShowAnimAfterDrop() override;
    void Pang() override;
    void PangFX() override;

    // Back to rest after a tap that made nothing, with the wobble.
    void FailMatch();
    // Marks the block after `interval` seconds (the UFO's sweep over its colour).
    void PangReadyFX(float interval);

protected:
    void OnEnable() override;
    void Start() override;

private:
    engine::Animator* Controller();
    void SetImage(int tier);
    engine::Routine DropFXRoutine();
    engine::Routine PangReadyRoutine(float interval);
};
