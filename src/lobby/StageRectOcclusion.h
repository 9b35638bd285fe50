#pragma once
// The geometry of the lobby's level map: where the page list stands for a stage and which
// stage a list position shows, the per-level offset that brings the player's ball into view,
// the jump and the smooth scroll. It sits on the same object as the page list.
//
// List positions are the content's vertical offset: stage 1 at _scrollStartPosition and each
// higher stage one page height further down (the pages grow upwards).
#include <array>

#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/Math.h"
#include "engine/Object.h"

class DynamicScrollRect;

class StageRectOcclusion : public engine::Component,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
public:
    // Pooled page objects; lowered to the stage count when there are fewer, never raised.
    static inline int MaxContentSize = 4;
    static void ResetForTest() { MaxContentSize = 4; }

    engine::Ref<DynamicScrollRect> _scrollRect;
    float transitionSpeed = 7.5f;
    float _stageMinHeight = 2048.f;
    float _stageHeight = 2048.f; // the last page offset computed
    float _scrollStartPosition = 0.f;
    bool _lerp = false;
    engine::Vector3 _lerpTarget;
    float lerpTime = 0.f;
    int CurrentStage = 0;

    // Rows by (stage - 1) mod 5, columns by the ball's group of three from ball 4 on.
    static constexpr std::array<std::array<int, 4>, 5> StageOffSetLevelY{{
        {-281, -621, -993, -1369},
        {-315, -612, -917, -1265},
        {-286, -686, -949, -1254},
        {-260, -560, -956, -1304},
        {-100, -454, -812, -1172},
    }};
    // The offset for a level's ball on a page of `stage`; 0 for balls 1 to 3.
    static int LevelOffsetY(int stage, int level);
    // 1 - round(v) with halves to even: the stage at scroll value v (in pages).
    static int StageFromPages(float v);

    engine::Vector3 GetPositionFromStage(int stage);
    int GetStageFromPosition(engine::Vector3 pos) const;
    void Init(int level);
    // Where a level ball's centre is brought, in units above the map's lower edge: in the free
    // band between the bottom buttons and the side buttons under the top bar.
    static constexpr float kFocusY = 520.f;
    // Scrolls (within the list's ends) so that `level`'s ball, when bound, stands at kFocusY;
    // false when the ball is not on a bound page.
    bool FocusLevel(int level);
    void JumpToStage(int stage, bool isHome);
    void ScrollToStage(int stage);
    void ScrollToClosestStage();
    void StopLerp();
    // The bound page showing the stage under the view, or none.
    engine::GameObject* GetCurrentStage() const;

    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // The content's position on the scroll axis; 0 without a list.
    engine::Vector3 ContentPosition() const;
    void SetContentPosition(engine::Vector3 position);

protected:
    void Update() override;

private:
    bool initialised_ = false; // the per-frame update runs once Init found the list
};
