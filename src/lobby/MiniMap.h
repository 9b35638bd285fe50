#pragma once
// The lobby's stage overview: a panel sliding in from the right that lists every stage as a
// row, the highest at the top, with its gold and crystal counts. Tapping a row jumps the level
// map to that stage and closes the panel. The lobby's map button opens it; the trophy
// contest opens it through popup 47 in contest mode, where the chosen stage is handed to the
// pre-level popup (GameGlobalData::crystalMiniMapStage).
//
// One per lobby scene (Lobby::map). Counts are taken once, at the scene start: a walk to a
// new stage during the visit leaves them as they were.
#include <utility>
#include <vector>

#include "core/Singleton.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

class MiniMapSlot;

class MiniMap : public Singleton<MiniMap>, public IEventDynamicScrollRect {
public:
    // A panel position over time: linear between keys, held before the first and after the last.
    struct Curve {
        std::vector<std::pair<float, float>> keys; // (time, value), by time
        float Evaluate(float time) const;
        float LastKeyTime() const { return keys.empty() ? 0.f : keys.back().first; }
    };

    static constexpr int kMaxSlots = 9;
    static constexpr float kHiddenX = 400.f; // the panel's place while closed, beyond the right edge

    // Builds the panel under the lobby's canvas (hidden) and returns its component.
    static MiniMap* Build(engine::GameObject& canvas);

    engine::Ref<engine::GameObject> switch_; // the whole panel (`switch` is a keyword)
    engine::Ref<engine::GameObject> map;     // the sliding panel
    engine::Ref<engine::GameObject> blocker; // a tap on it closes the panel
    engine::Ref<engine::GameObject> goHomeButton;
    Curve curveShow{{{0.f, kHiddenX}, {0.25f, 0.f}}};
    Curve curveHide{{{0.f, 0.f}, {0.25f, kHiddenX}}};
    engine::Ref<DynamicScrollRectVertical> dynamicScrollRect;
    bool isPlayingAnim = false;
    std::vector<engine::Ref<MiniMapSlot>> listSlots;
    float height = 96.f;
    float heightSpacing = 0.f;
    std::vector<int> arrayGoldTrophies;
    std::vector<int> arrayCrystalTrophies;
    int totalStage = 0;
    int playerLastStage = 0;
    float scrollToTime = 0.5f;
    float scrollToSpeed = 1.f;
    bool firstScrolled = false;
    bool bOpenByContest = false;

    // Counts and rows, once per lobby scene start.
    void Initialize();
    void ShowMap(bool crystalContest);
    void HideMap();
    // Stage `stage` (bounded to 1..totalStage) in the top row: at once, or by a smooth scroll.
    void JumpToStage(int stage);
    void ScrollToStage(int stage);
    bool IsScrolling() const { return scrollRoutine_.IsRunning(); }

    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;

    void OnBlockerClick();
    void OnCloseButtonClick();
    void OnHomeButtonClick();
    void OnSlotMoveToClick(int targetStage, bool isOnHome);

    // The stage of a level reached: (game_level - 1) div 15 + 1.
    static int PlayerStage();

protected:
    void Awake() override;

private:
    engine::Routine Slide(const Curve* curve, bool hideAtEnd);
    engine::Routine SmoothScroll(float target);
    float RowsTopFor(int stage) const;
    void SetRowsTop(float y);
    float RowsTop() const;
    void SendEvent(const char* action, int target) const;
    // The level map's stage in view (its positioner's CurrentStage).
    int LevelMapStage() const;

    engine::RoutineHandle scrollRoutine_;
};
