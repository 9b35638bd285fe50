#pragma once
// The only way out of the play scene (state 8). It covers the screen with a loading picture
// (one of the level's tips, the hard-level art or the treasure and crown art), may first show
// an interstitial after a clear, and then goes back to the lobby, or reports the start of the
// level to the server and reloads the play scene once that start has completed in any way
// (reply, failure or offline queueing). The popup queue is emptied on both ways out.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/GameInitRecords.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

class InGameLoadingPopup final : public PopupBase<InGameLoadingPopup> {
public:
    static constexpr int kTipPictures = 8; // a tip id t shows roading[t - 1]
    static constexpr int kTreasurePictures = 6;
    static constexpr double kLobbyDelay = 0.2;
    static constexpr double kPreviewSeconds = 4.0;
    static constexpr int kInterstitialAid = 8; // the ad rule row of the interstitial after a clear

    engine::Ref<engine::GameObject> goBGNormal;
    engine::Ref<engine::GameObject> goBGHard;
    engine::Ref<engine::GameObject> goBGCrown;
    std::vector<engine::Ref<engine::GameObject>> roading;             // the tips' pictures
    std::array<engine::Ref<engine::GameObject>, 3> hardLevelLoadings; // by HardLevelLoaderType 0..2
    engine::Ref<engine::GameObject> ChampLoading;
    engine::Ref<engine::GameObject> ChampNoInternetLoading;
    std::vector<int> albeList; // the tip ids that match the level, rebuilt at every choice
    bool isTest = false;       // the layout's preview: roading[loadIDx - 1] for 4 s, no scene change
    int loadIDx = 1;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(bool isRestart, bool isTreasure, bool isChampLeague);
    // The level start has completed: the queue emptied, the play scene loaded again.
    void StartCallback();
    void Close();

    // ---- the rules, readable on their own ----
    // The interstitial rule: the first ad row with aid 8 exists, the level reached is at its
    // unlock level or past it, its play count is not 0 and the clears counted are a whole
    // multiple of it.
    static bool InterstitialRuleApplies();
    // The interstitial shows now: it is loaded, a clear came before, and the rule applies.
    static bool ShouldShowInterstitial();
    // The tip ids of `level`: the tips of type 1 listing it, else those whose range holds it.
    // A level-list part that is not a whole number is skipped with a warning.
    static std::vector<int> MatchingTips(const std::vector<ToolTipInfo_Json>& tips, int level);
    // Splits a level list at "," and reads each part; unreadable parts are skipped.
    static std::vector<int> ChecktartGetLevel(std::string_view text);
    // The picture index for tip id t among `pictures`, or -1 for a random picture (an id
    // outside 1..pictures, logged).
    static int PictureOfTip(int tid, int pictures);
    // The start boosters sent with a restart: +3 moves (8), UFO (6), turtle (7) by slot, each
    // only when chosen, not free under its timed buff or a tutorial (`freeByTutorial`, by slot)
    // and owned; each sent one lowers its stock.
    static std::array<int, 3> TakeStartBoosters(std::array<bool, 3> freeByTutorial = {});
    // The loading art both loading popups share: a full-size picture with its caption, off.
    static engine::GameObject* BuildPicture(engine::GameObject& parent, std::string name, std::string sprite,
                                            std::string caption);
    // The caption of tip picture `index` (0 to kTipPictures - 1).
    static std::string_view TipLine(int index);
    // Which picture is on: an index into roading, or -1.
    int ShownTip() const;

    // The picture switches both loading popups share, over their `roading` and `hardLevelLoadings`.
    using Pictures = std::vector<engine::Ref<engine::GameObject>>;
    using HardPictures = std::array<engine::Ref<engine::GameObject>, 3>;
    static void HidePictures(const Pictures& tips, const HardPictures& hard);
    static void ShowOnlyPicture(const Pictures& tips, int tipIndex);
    static int ShownPicture(const Pictures& tips);

private:
    void implShowPopup(bool isRestart, bool isTreasure, bool isChampLeague);
    void InitPopup(bool isTreasure, bool isChampLeague);
    void ShowOnly(int tipIndex);
    void HideAllPictures();
    void TweenCompClose();
    engine::Routine GoToLobby();
    engine::Routine Testdd();
};
