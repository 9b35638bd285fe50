#pragma once
// A cover lies over one cell, on top of whatever block stands there. It belongs to the
// tile, not to the block: blocks fall out of and into a covered cell beneath it.
#include "board/BlockTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class BlockCoverBase : public engine::Component {
public:
    static constexpr int baseSortOrder = -33;

    engine::Ref<engine::SpriteRenderer> idleSprite; // set by the template
    int col = 0;
    int row = 0;
    bool isNeedPangFX = true;     // the break effect has not been shown yet
    int originalSortingOrder = 0;

    virtual void SetBlockCoverOrderUp();
    virtual void SetBlockCoverOrderOriginal();
    // The break effect, at most once per use.
    virtual void PangBlockCoverFX();
    virtual OBSTACLE_BLOCK_TYPE GetObstacle();
    virtual bool IsHardCover();
    virtual void SetSortingOrder(int y);

    // The break every breaker runs: the effect, then, while the cover is still out of the
    // pool, its 200 points and goal and the way back. A second break of the same cover does
    // nothing. The breaker takes the cover off its tile itself.
    void Break();

    int GetSortingOrder() const;

protected:
    BlockCoverBase() = default;

    // Every use, the first included, starts whole and visible.
    void OnEnable() override;
    void SetSpriteOrder(int order);
    void ShowSprite(bool show);
    // The shared break effect of both kinds.
    void PlayBreakEffect();
};
