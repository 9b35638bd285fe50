/*
 * Covers the lobby with a loading picture while a level starts or the two maps change places.
 * ShowPopup chooses the picture, then takes one of three ways: the map switch and the preview each
 * run a timed routine that ends in Close, while a level start spends the chosen boosters, sends
 * the request and leaves it to CallBack to load the play scene. Switch holds all the pictures, so
 * showing and hiding the popup means toggling that one object. The popup state is set on opening
 * and goes back to 0 in Close or CallBack.
 */
#include "lobby/LoadingPopup.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/InGameLoadingPopup.h"

namespace {

using G = GameGlobalData;

} // namespace

// Only Switch is turned off at the end; the root that carries the component is left as it is, so
// ShowPopup has an object to run its routines on.
void LoadingPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LoadingPopup>();
    PopupLayout::Stretch(root);
    engine::GameObject* sw = engine::GameObject::CreateUI("Switch", &root);
    PopupLayout::Stretch(*sw);
    popup->Switch = sw;
    popup->goBGNormal = InGameLoadingPopup::BuildPicture(*sw, "goBGNormal", "loading_bg", "");
    popup->goBGHard = InGameLoadingPopup::BuildPicture(*sw, "goBGHard", "loading_bg_hard", "");
    // Past the screen's edges, so the stand-in art's soft border stays off screen.
    for (engine::GameObject* bg : {popup->goBGNormal.get(), popup->goBGHard.get()})
        bg->transform().rectData().sizeDelta = {240.f, 400.f};

    engine::GameObject* main = engine::GameObject::CreateUI("Main", sw);
    PopupLayout::Stretch(*main);
    popup->Main = main;
    engine::GameObject* frame = PopupLayout::Place(*main, "Frame", {0.f, 60.f}, {640.f, 760.f});
    // Names and art count from 1 while roading counts from 0, so tip 1 sits at roading[0].
    for (int i = 0; i < InGameLoadingPopup::kTipPictures; ++i)
        popup->roading.push_back(InGameLoadingPopup::BuildPicture(*frame, "Loading_" + std::to_string(i + 1),
                                                                  "loading_tip_" + std::to_string(i + 1),
                                                                  std::string(InGameLoadingPopup::TipLine(i))));
    // The order must follow the HardLevelLoaderType values 0 to 2, since ShowPopup compares the
    // array index with the enum value to pick the picture.
    popup->hardLevelLoadings = {
        InGameLoadingPopup::BuildPicture(*frame, "HardLevel_Entering", "loading_hard_enter", "Hard level!\nGood luck"),
        InGameLoadingPopup::BuildPicture(*frame, "HardLevel_Successed", "loading_hard_success", "Hard level\ncleared!"),
        InGameLoadingPopup::BuildPicture(*frame, "HardLevel_Failed", "loading_hard_fail", "Hard level\ntry again"),
    };
    popup->TreausreLoading =
        InGameLoadingPopup::BuildPicture(*frame, "TreausreLoading", "loading_treasure", "Treasure map");
    popup->loadingText =
        PopupLayout::AddText(*main, "Text_Loading", "Loading...", {0.f, -480.f}, {400.f, 60.f}, 40)->gameObject();
    sw->SetActive(false);
}

// ---- the rules ----

std::vector<int> LoadingPopup::ChecktartGetLevel(std::string_view tmpS) {
    return InGameLoadingPopup::ChecktartGetLevel(tmpS);
}

std::array<int, 3> LoadingPopup::TakeStartBoosters() {
    // The booster the pre-level popup teaches is its gift, not the player's.
    std::array<bool, 3> taught{false, false, false};
    // Only a pre-level popup already in the scene can have taught one; none is made for asking.
    const auto popups = engine::FindObjectsOfType<LevelInfoPopup>();
    if (!popups.empty()) {
        const LevelInfoPopup& popup = *popups.front();
        // The slots follow the booster order of TakeStartBoosters: moves, UFO, turtle. A swapped
        // pair would spare the wrong booster.
        taught = {popup.IsMoveTutorial(), popup.IsUFOTutorial(), popup.IsTurtleTutorial()};
    }
    return InGameLoadingPopup::TakeStartBoosters(taught);
}

// ---- showing ----

void LoadingPopup::HideAllPictures() { InGameLoadingPopup::HidePictures(roading, hardLevelLoadings); }
void LoadingPopup::ShowOnly(int tipIndex) { InGameLoadingPopup::ShowOnlyPicture(roading, tipIndex); }
int LoadingPopup::ShownTip() const { return InGameLoadingPopup::ShownPicture(roading); }

void LoadingPopup::ShowPopup(bool isTreasure, bool isTreasureMap, bool isChamLeague) {
    if (isTween) return;
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_LOADING);
    ShowBlocker(PopupBlocker::Lobby);
    const bool hard = G::hardLevelLoaderType != HardLevelLoaderType::NONE;
    SetActive(goBGNormal, !hard);
    SetActive(goBGHard, hard);
    SetActive(TreausreLoading, false);

    const int pictures = static_cast<int>(roading.size());
    if (isTest) {
        HideAllPictures();
        // An index outside roading only warns, so the preview then opens with no tip picture at
        // all.
        if (testnum >= 0 && testnum < pictures) {
            ShowOnly(testnum);
        } else {
            engine::Debug::LogWarning(
                engine::Format("[LoadingPopup] preview picture {0} does not exist (0 to {1})", testnum, pictures - 1));
        }
    } else if (!hard) {
        InitPopup(isTreasure, isChamLeague);
    } else {
        HideAllPictures();
        const int type = static_cast<int>(G::hardLevelLoaderType);
        for (int i = 0; i < static_cast<int>(hardLevelLoadings.size()); ++i)
            SetActive(hardLevelLoadings[static_cast<std::size_t>(i)], i == type);
        // A clear sets it to SUCCESSED, so the next retry shows what happened.
        G::SetHardLevelLoaderType(HardLevelLoaderType::FAILED);
    }
    if (Switch) Switch->SetActive(true);

    if (isTreasureMap) {
        // The map picture replaces whatever was chosen above, and the return comes before any
        // booster is taken or request sent.
        HideAllPictures();
        SetActive(TreausreLoading, true);
        StartCoroutine(treausess());
        return;
    }
    // The preview starts no level, so it spends no booster either.
    if (isTest) {
        isTest = false;
        StartCoroutine(testloute());
        return;
    }
    // This lowers the owned counts, so it stands after the returns of the map switch and the
    // preview, which start no level.
    const std::array<int, 3> boosters = TakeStartBoosters();
    const std::vector<int> ids(boosters.begin(), boosters.end());
    // The reply may arrive after the popup is gone; the reference then yields null and the
    // callback does nothing.
    auto onStarted = [popup = engine::Ref<LoadingPopup>(this)] {
        if (LoadingPopup* live = popup.get()) live->CallBack();
    };
    NetworkManager* network = NetworkManager::Instance();
    // With no network manager nobody would answer, so the level starts at once.
    if (!network) {
        CallBack();
        return;
    }
    if (isTreasure) {
        network->SendGameStarttBox(G::NowPlayTreasureLevel, ids, onStarted);
        return;
    }
    network->SendGameStart(G::NowPlayLevel, ids, onStarted);
}

// Picks one tip picture. A treasure level draws from the first pictures only; other levels draw
// among the tips that match NowPlayLevel and fall back to any picture when none matches, when
// there is no tip list, or when the chosen tip has no picture.
void LoadingPopup::InitPopup(bool isTreasure, bool /*isChamLeague*/) {
    albeList.clear();
    HideAllPictures();
    const int pictures = static_cast<int>(roading.size());
    if (pictures == 0) return;
    if (isTreasure) {
        // With four pictures loaded the bound is four, not six, so the index stays inside roading.
        ShowOnly(engine::Random::Range(0, std::min(kTreasurePictures, pictures)));
        return;
    }
    const NetworkManager* network = NetworkManager::Instance();
    if (const std::vector<ToolTipInfo_Json>* tips = network ? network->toolTipList() : nullptr)
        albeList = InGameLoadingPopup::MatchingTips(*tips, G::NowPlayLevel);
    if (albeList.empty()) {
        ShowOnly(engine::Random::Range(0, pictures));
        return;
    }
    const int tid =
        albeList.size() == 1
            ? albeList.front()
            : albeList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(albeList.size())))];
    const int picture = InGameLoadingPopup::PictureOfTip(tid, pictures);
    ShowOnly(picture >= 0 ? picture : engine::Random::Range(0, pictures));
}

void LoadingPopup::CallBack() {
    // State and queue are static and would outlive the lobby scene, so popups still waiting here
    // are dropped before the play scene loads.
    POPUP_DEFINE::POPUP_STATE(0);
    POPUP_DEFINE::Clear();
    engine::Debug::Log(engine::Format("[LoadingPopup] level {0} starts: loading the play scene", G::NowPlayLevel));
    engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
}

engine::Routine LoadingPopup::treausess() {
    co_await engine::WaitForSeconds(kMapSwitchDelay);
    if (Lobby* lobby = Lobby::Existing()) {
        // The direction is read from the map now showing, not passed in, so the same routine
        // serves both ways.
        if (lobby->treasureMap && lobby->treasureMap->activeSelf()) {
            lobby->ActiveTreasureMap(false);
            // The marker is switched off and on again so that it shows itself afresh.
            if (StageManager* map = StageManager::Existing())
                if (engine::GameObject* marker = map->myPicture.get()) {
                    marker->SetActive(false);
                    marker->SetActive(true);
                }
        } else {
            lobby->ActiveTreasureMap(true);
        }
    }
    co_await engine::WaitForSeconds(kMapSwitchHold);
    Close();
}

engine::Routine LoadingPopup::testloute() {
    co_await engine::WaitForSeconds(kPreviewSeconds);
    Close();
}

void LoadingPopup::Close() {
    if (isTween) return;
    // The blocker looked up is the lobby's, so another scene leaves it alone.
    if (G::CURRENT_SCENE == G::LOBBY_SCENE)
        if (engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE)) blocker->SetActive(false);
    POPUP_DEFINE::POPUP_STATE(0);
    isTween = false;
    if (Switch) Switch->SetActive(false);
}

void LoadingPopup::TweenCompClose() {
    if (Switch) Switch->SetActive(false);
    isTween = false;
}
