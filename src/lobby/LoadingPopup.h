#pragma once
// The lobby's way into a level (state 8). It covers the screen with a loading picture (one of
// the level's tips, or the hard-level art), takes the chosen start boosters out of the player's
// counts, reports the level start to the server and loads the play scene once that start has
// completed (reply, failure or offline queueing). It also covers the lobby's switch between the
// level map and the treasure map for 1.5 s. The play scene's twin is InGameLoadingPopup, whose
// tip rules and loading art this popup shares.
#include <array>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

class LoadingPopup final : public PopupBase<LoadingPopup> {
public:
    static constexpr double kMapSwitchDelay = 0.5; // the map changes under the cover after this
    static constexpr double kMapSwitchHold = 1.0;  // and the cover stays this much longer
    static constexpr double kPreviewSeconds = 5.0;
    static constexpr int kTreasurePictures = 6; // a treasure level shows one of the first six tips

    engine::Ref<engine::GameObject> goBGNormal;
    engine::Ref<engine::GameObject> goBGHard;
    std::vector<engine::Ref<engine::GameObject>> roading;             // the tips' pictures; tip t shows t - 1
    engine::Ref<engine::GameObject> TreausreLoading;                  // the map switch's picture
    std::array<engine::Ref<engine::GameObject>, 3> hardLevelLoadings; // by HardLevelLoaderType 0..2
    std::vector<int> albeList; // the tip ids that match the level, rebuilt at every choice
    bool isTest = false;       // developer preview: roading[testnum] for 5 s, no level start
    int testnum = 0;
    engine::Ref<engine::GameObject> loadingText;

    static void BuildTemplate(engine::GameObject& root);

    // isChamLeague selects nothing here (no crown level starts from the lobby); it is passed on.
    void ShowPopup(bool isTreasure, bool isTreasureMap, bool isChamLeague);
    void InitPopup(bool isTreasure, bool isChamLeague);
    // Splits a level list at "," and reads each part; a part that is no whole number is
    // skipped with a warning, so one bad server tip never stops a level start.
    static std::vector<int> ChecktartGetLevel(std::string_view tmpS);
    // The start boosters of a level start: +3 moves (8), UFO (6), turtle (7) by slot, each when
    // chosen, not free under its buff or the pre-level popup's tutorial, and owned; each one
    // sent lowers its count by one.
    static std::array<int, 3> TakeStartBoosters();
    // The level start has completed: no popup, the queue emptied, the play scene loaded.
    void CallBack();
    void Close();
    void TweenComp() { isTween = false; }
    void TweenCompClose();

    // Which tip picture is on: an index into roading, or -1.
    int ShownTip() const;

private:
    void ShowOnly(int tipIndex);
    void HideAllPictures();
    engine::Routine treausess();
    engine::Routine testloute();
};
