/*
 * Covers the screen with a loading picture and then leaves the scene for the lobby or for a fresh
 * start of a level. ShowPopup picks the background and may put an interstitial first;
 * implShowPopup then runs either directly or from the ad's callback, chooses the picture and takes
 * one of the two ways out. The lobby way is a coroutine with a short wait, while a restart takes
 * the chosen boosters from stock, sends the start and loads the scene in StartCallback. The look
 * depends on the shared GameGlobalData flags, which are read and changed in a fixed order along
 * this path.
 */
#include "session/InGameLoadingPopup.h"

#include <charconv>
#include <string>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "engine/Tween.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/HardLevelManager.h"
#include "session/IngameStateManager.h"

namespace {

using G = GameGlobalData;
// Scene name that GoToLobby loads once game data is present; without that data it loads the title
// scene instead.
constexpr std::string_view kLobbyScene = "Lobby";
// The title scene starts the session (login, game data) that the lobby is built from.
constexpr std::string_view kTitleScene = "Login";

// Builds a stretched image with an optional caption and returns it switched off, so a new picture
// stays hidden until one of the switching methods turns it on. An empty caption adds no text
// object, which is how the three backgrounds are made.
engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, std::string caption) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), &parent);
    PopupLayout::Stretch(*object);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    if (!caption.empty())
        PopupLayout::AddText(*object, "Caption", std::move(caption), {0.f, -40.f}, {640.f, 260.f}, 40);
    object->SetActive(false);
    return object;
}

// Each tip's own line over its picture.
constexpr const char* kTipLines[InGameLoadingPopup::kTipPictures] = {
    "Tip: pop five or more blocks\nto make a rocket",  "Tip: two specials side by side\nblast together",
    "Tip: moves left at the end\nturn into rockets",   "Tip: goals in the top bar\ncount down as you play",
    "Tip: break the ice by popping\nblocks beside it", "Tip: start boosters help\non hard levels",
    "Tip: lives come back\nevery twenty minutes",      "Tip: gold trophies need\nthe highest score",
};

// Gives 0 while the network manager or the user record is missing, so an ad row with an unlock
// level above 0 does not apply before the user is known.
int LevelReached() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

} // namespace

// Everything hangs under Switch, which is turned off at the end, so one object shows or hides the
// whole popup. The backgrounds are children of Switch itself and the tips, art and loading text
// are under Main, because Close slides Main alone.
void InGameLoadingPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<InGameLoadingPopup>();
    PopupLayout::Stretch(root);
    engine::GameObject* sw = engine::GameObject::CreateUI("Switch", &root);
    PopupLayout::Stretch(*sw);
    popup->Switch = sw;
    popup->goBGNormal = Picture(*sw, "goBGNormal", "loading_bg", "");
    popup->goBGHard = Picture(*sw, "goBGHard", "loading_bg_hard", "");
    popup->goBGCrown = Picture(*sw, "goBGCrown", "loading_bg_crown", "");
    // Past the screen's edges, so the stand-in art's soft border stays off screen.
    for (engine::GameObject* bg : {popup->goBGNormal.get(), popup->goBGHard.get(), popup->goBGCrown.get()})
        bg->transform().rectData().sizeDelta = {240.f, 400.f};

    engine::GameObject* main = engine::GameObject::CreateUI("Main", sw);
    PopupLayout::Stretch(*main);
    popup->Main = main;
    engine::GameObject* frame = engine::GameObject::CreateUI("Frame", main);
    engine::RectData& rect = frame->transform().rectData();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
    rect.sizeDelta = {640.f, 760.f};
    rect.anchoredPosition = {0.f, 60.f};
    // Object and sprite names count from 1 while the list counts from 0: i = 0 builds Loading_1
    // with loading_tip_1, the picture that PictureOfTip returns for tip id 1. Keep this order, or
    // tips will show under the wrong art.
    for (int i = 0; i < kTipPictures; ++i)
        popup->roading.push_back(Picture(*frame, "Loading_" + std::to_string(i + 1),
                                         "loading_tip_" + std::to_string(i + 1), kTipLines[i]));
    // The order here is a contract: implShowPopup turns on the entry whose index equals the
    // numeric value of the hard-level loader type.
    popup->hardLevelLoadings = {
        Picture(*frame, "HardLevel_Entering", "loading_hard_enter",
                "Hard level!\nGood luck"),
        Picture(*frame, "HardLevel_Successed", "loading_hard_success",
                "Hard level\ncleared!"),
        Picture(*frame, "HardLevel_Failed", "loading_hard_fail", "Hard level\ntry again"),
    };
    popup->ChampLoading = Picture(*frame, "ChampLoading", "loading_crown", "Crown league");
    popup->ChampNoInternetLoading = Picture(*frame, "ChampNoInternetLoading", "loading_crown_offline",
                                            "Crown league\nno connection");
    PopupLayout::AddText(*main, "Text_Loading", "Loading...", {0.f, -480.f}, {400.f, 60.f}, 40);
    sw->SetActive(false);
}

// ---- the rules ----

bool InGameLoadingPopup::InterstitialRuleApplies() {
    // A missing manager or a missing ad list means no rule, and therefore no ad.
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ADList_Json>* rows = network ? network->adList() : nullptr;
    if (!rows) return false;
    for (const ADList_Json& row : *rows) {
        if (row.aid != kInterstitialAid) continue;
        // The first matching row decides alone, as the loop returns here even when the answer is
        // no. The test for 0 has to stand before the remainder, which would otherwise divide by
        // zero. With a play count of 3, a counter of 6 gives 6 % 3 = 0 and passes, while 7 gives 1
        // and does not.
        return LevelReached() >= row.unlock_level && row.play_count != 0 && G::playCountForAd % row.play_count == 0;
    }
    return false;
}

// Has no side effects: the after-clear flag is cleared by ShowPopup, not here, so asking twice
// gives the same answer while nothing else changes.
bool InGameLoadingPopup::ShouldShowInterstitial() {
    const AdManager* ads = AdManager::Instance();
    return ads && ads->IsInterstitialReady() && G::isAfterClearLevel && InterstitialRuleApplies();
}

std::vector<int> InGameLoadingPopup::ChecktartGetLevel(std::string_view text) {
    std::vector<int> levels;
    std::size_t start = 0;
    // The bound is inclusive so that the part after the last comma is looked at too. An empty text
    // or a trailing comma, as in "5,", yields one empty part, which is dropped without a warning.
    while (start <= text.size()) {
        // With no comma left, find returns npos, and the minimum turns that into the end of the
        // text. For "12, 15" the first pass takes 0 to 2 and the second takes " 15", which is
        // trimmed to "15".
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view part = text.substr(start, comma - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        int level = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), level);
        // The end check refuses a part that only begins with a number: "12a" parses as 12 but
        // stops at the "a". A number too large for int arrives as an error and is refused as well.
        if (error == std::errc() && end == part.data() + part.size() && !part.empty()) {
            levels.push_back(level);
        } else if (!part.empty()) {
            engine::Debug::LogWarning("[InGameLoadingPopup] tip level \"" + std::string(part) +
                                      "\" is not a whole number; skipped");
        }
        start = comma + 1;
    }
    return levels;
}

// Works in two stages: a tip that names the level outright beats all range tips, which are looked
// at only when the first stage found nothing. A tip listing the level twice is added twice, which
// doubles its chance in InitPopup's random choice.
std::vector<int> InGameLoadingPopup::MatchingTips(const std::vector<ToolTipInfo_Json>& tips, int level) {
    std::vector<int> ids;
    for (const ToolTipInfo_Json& tip : tips) {
        if (tip.type != 1) continue;
        for (const int listed : ChecktartGetLevel(tip.target_level))
            if (listed == level) ids.push_back(tip.tid);
    }
    if (!ids.empty()) return ids;
    // Both ends of a range belong to it, and a 0 at either end means the tip has no range. A tip
    // from 10 to 30 therefore matches levels 10, 20 and 30 but not 31.
    for (const ToolTipInfo_Json& tip : tips)
        if (tip.type == 1 && tip.more_level != 0 && tip.less_level != 0 && tip.more_level <= level &&
            level <= tip.less_level)
            ids.push_back(tip.tid);
    return ids;
}

// Tip ids count from 1 and pictures from 0: with 8 pictures, id 8 gives index 7, and id 9 gives
// -1. The caller has to replace -1 by a random index, as InitPopup does.
int InGameLoadingPopup::PictureOfTip(int tid, int pictures) {
    // Every picture from the first to the last belongs to its tip id.
    if (tid >= 1 && tid <= pictures) return tid - 1;
    engine::Debug::LogWarning(
        engine::Format("[InGameLoadingPopup] tip id {0} has no picture (1 to {1}); a random one", tid, pictures));
    return -1;
}

engine::GameObject* InGameLoadingPopup::BuildPicture(engine::GameObject& parent, std::string name, std::string sprite,
                                                     std::string caption) {
    return Picture(parent, std::move(name), std::move(sprite), std::move(caption));
}

// An index outside the table gives an empty view instead of reading past it, so the -1 of ShownTip
// can be passed in directly.
std::string_view InGameLoadingPopup::TipLine(int index) {
    return index >= 0 && index < kTipPictures ? kTipLines[index] : std::string_view{};
}

// Changes state as well as answering: it lowers the stock in the user record and clears the chosen
// flag of a booster that cannot be paid for. Call it once for each start, since a second call
// would spend again. A slot that sends nothing stays 0.
std::array<int, 3> InGameLoadingPopup::TakeStartBoosters(std::array<bool, 3> freeByTutorial) {
    std::array<int, 3> ids{0, 0, 0};
    const LifeManager* life = LifeManager::Instance();
    const NetworkManager* network = NetworkManager::Instance();
    UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // The chosen member is a reference to the global flag, so writing through it changes
    // GameGlobalData even though the array is const. The slot order is shared with freeByTutorial
    // and with the returned ids.
    struct Booster {
        bool& chosen;
        bool underBuff;
        int iid;
    };
    const Booster boosters[3] = {
        {G::use3Moves, life && life->isRocketBuff != 0, 8},
        {G::useUFO, life && life->isUFOBuff != 0, 6},
        {G::useTurtles, life && life->isTurtleBuff != 0, 7},
    };
    for (std::size_t slot = 0; slot < 3; ++slot) {
        const Booster& b = boosters[slot];
        // A booster under its buff or taught by a tutorial is free and not sent.
        if (!b.chosen || b.underBuff || freeByTutorial[slot]) continue;
        // Points into the user's own item list, so the decrement below lowers the real stock and
        // not a copy. It stays null without a user record or a matching row, and both cases count
        // as owning none.
        MyItem_Json* row = nullptr;
        if (user)
            for (MyItem_Json& item : user->myItemList)
                if (item.iid == b.iid) {
                    row = &item;
                    break;
                }
        // Nothing to spend: the booster is refused, neither sent nor placed on the board.
        if (!row || row->item_cnt <= 0) {
            engine::Debug::LogWarning(
                engine::Format("[InGameLoadingPopup] start booster {0} chosen but none owned; not sent", b.iid));
            b.chosen = false;
            continue;
        }
        // With the UFO chosen, no buff and 2 in stock, the result is {0, 6, 0} and the stock
        // becomes 1. The stock goes down here, before the start is sent.
        ids[slot] = b.iid;
        row->item_cnt -= 1;
    }
    return ids;
}

// ---- showing ----

void InGameLoadingPopup::ShowPopup(bool isRestart, bool isTreasure, bool isChampLeague) {
    // A request that arrives during the closing slide is dropped, not queued.
    if (isTween) return;
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_LOADING);
    GameUtils::ShowPopupBlocker(true);
    // Has to be read before implShowPopup, which overwrites the loader type after choosing the
    // art. Read later, the background could stop matching the picture.
    const bool hard = G::hardLevelLoaderType != HardLevelLoaderType::NONE;
    SetActive(goBGNormal, !hard);
    SetActive(goBGHard, hard);

    if (!ShouldShowInterstitial()) {
        implShowPopup(isRestart, isTreasure, isChampLeague);
        return;
    }
    // Cleared before the ad starts, so one clear cannot bring a second interstitial when the popup
    // is shown again.
    G::isAfterClearLevel = false;
    using ADType = GameConstant::ADType;
    using ADActionType = GameConstant::ADActionType;
    NetworkManager* network = NetworkManager::Instance();
    if (network) network->Statistics_WatchingAD(ADType::I_CONTINUE_SUCCESS, ADActionType::IMPRESSION, G::NowPlayLevel);
    if (AppEventManager* events = AppEventManager::Instance()) {
        platform::TextParameters parameters;
        parameters.Set("hv_scene", std::string("continue_success"));
        events->LogAdTrackerEvent("hv_ad_interstitial_requested", parameters, true, true);
    }
    if (network) {
        network->SendOurServerCount(engine::Format("AD_INTERSTITIAL_0_REQUEST - {0}", "continue_success"), "0");
        network->Statistics_WatchingAD(ADType::I_CONTINUE_SUCCESS, ADActionType::START, G::NowPlayLevel);
    }
    engine::Debug::Log("[PL_AD] Show Interstitial I_CONTINUE_SUCCESS");
    engine::Ref<InGameLoadingPopup> self(this);
    // Carries the three arguments across the ad and continues the exit that ShowPopup began. The
    // popup is looked up again through its reference because it may be gone when the ad ends; the
    // watched ad is still reported in that case.
    auto afterAd = [self, isRestart, isTreasure, isChampLeague] {
        if (NetworkManager* n = NetworkManager::Instance()) n->WatchingInterstitial("game_continue_success_view_ad");
        if (InGameLoadingPopup* popup = self.get()) popup->implShowPopup(isRestart, isTreasure, isChampLeague);
    };
    if (AdManager* ads = AdManager::Instance())
        ads->ShowInterstitial(ADType::I_CONTINUE_SUCCESS, "continue_success", afterAd);
    else
        afterAd();
}

void InGameLoadingPopup::HidePictures(const Pictures& tips, const HardPictures& hard) {
    for (const auto& picture : tips) SetActive(picture, false);
    for (const auto& picture : hard) SetActive(picture, false);
}

// Turns one picture on and all others off in a single pass. An index that fits no picture, such as
// -1, leaves them all off.
void InGameLoadingPopup::ShowOnlyPicture(const Pictures& tips, int tipIndex) {
    for (std::size_t i = 0; i < tips.size(); ++i) SetActive(tips[i], static_cast<int>(i) == tipIndex);
}

// Looks at each picture's own switch, not its parents', so the answer holds even while the popup
// as a whole is hidden.
int InGameLoadingPopup::ShownPicture(const Pictures& tips) {
    for (std::size_t i = 0; i < tips.size(); ++i)
        if (tips[i] && tips[i]->activeSelf()) return static_cast<int>(i);
    return -1;
}

void InGameLoadingPopup::HideAllPictures() { HidePictures(roading, hardLevelLoadings); }
void InGameLoadingPopup::ShowOnly(int tipIndex) { ShowOnlyPicture(roading, tipIndex); }
int InGameLoadingPopup::ShownTip() const { return ShownPicture(roading); }

// Chooses the picture for treasure, crown league or a normal level, in that order; a treasure
// request wins if both flags are set. Everything is switched off first, since the last showing
// leaves its pictures on.
void InGameLoadingPopup::InitPopup(bool isTreasure, bool isChampLeague) {
    albeList.clear();
    HideAllPictures();
    SetActive(ChampLoading, false);
    SetActive(ChampNoInternetLoading, false);
    SetActive(goBGCrown, false);
    const int pictures = static_cast<int>(roading.size());
    if (isTreasure) {
        // The upper bound of Range is exclusive, so this draws from the first six pictures, or
        // from fewer if the list is shorter.
        ShowOnly(engine::Random::Range(0, std::min(kTreasurePictures, pictures)));
        return;
    }
    if (isChampLeague) {
        const bool online = !NetworkManager::IsOffLine();
        SetActive(ChampLoading, online);
        SetActive(ChampNoInternetLoading, !online);
        SetActive(goBGCrown, true);
        return;
    }
    const NetworkManager* network = NetworkManager::Instance();
    if (const std::vector<ToolTipInfo_Json>* tips = network ? network->toolTipList() : nullptr)
        albeList = MatchingTips(*tips, G::NowPlayLevel);
    // No tip fits the level, or no tip list has been loaded: any picture will do. With no pictures
    // at all nothing is shown and the loading goes on.
    if (albeList.empty() || pictures == 0) {
        if (pictures > 0) ShowOnly(engine::Random::Range(0, pictures));
        return;
    }
    // Several matching tips are drawn with equal weight per entry of albeList; a lone match is
    // taken without using a random number.
    const int tid =
        albeList.size() == 1
            ? albeList.front()
            : albeList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(albeList.size())))];
    const int picture = PictureOfTip(tid, pictures);
    ShowOnly(picture >= 0 ? picture : engine::Random::Range(0, pictures));
}

// The common path after the optional ad. The picture has to be settled first, because the steps
// below change the loader type for later showings.
void InGameLoadingPopup::implShowPopup(bool isRestart, bool isTreasure, bool isChampLeague) {
    if (isTest) {
        HideAllPictures();
        ShowOnly(loadIDx - 1);
    } else if (isChampLeague) {
        InitPopup(isTreasure, true);
    } else if (G::hardLevelLoaderType == HardLevelLoaderType::NONE) {
        InitPopup(isTreasure, false);
    } else {
        HideAllPictures();
        const int type = static_cast<int>(G::hardLevelLoaderType);
        for (int i = 0; i < static_cast<int>(hardLevelLoadings.size()); ++i)
            SetActive(hardLevelLoadings[static_cast<std::size_t>(i)], i == type);
        // Set after the art is on, so this showing keeps its own picture. A later loading shows
        // the failed art unless the type is set again in between, as happens below when the level
        // changes.
        G::SetHardLevelLoaderType(HardLevelLoaderType::FAILED);
    }
    // A play scene reloaded for another level than the one just played takes that level's
    // look: a retry keeps the hard-level look, a next level is judged on its own.
    const IngameStateManager* state = IngameStateManager::Instance();
    // After level 20 was played, a restart into level 21 takes its type from HardLevelManager,
    // while a restart into 20 leaves it alone. The current picture is already chosen, so this
    // affects what is read next time.
    if (isRestart && !isTreasure && state && state->playedLevel > 0 && G::NowPlayLevel != state->playedLevel) {
        const HardLevelManager* hard = HardLevelManager::Instance();
        G::SetHardLevelLoaderType(hard && hard->IsHardLevel(G::NowPlayLevel) ? HardLevelLoaderType::FAILED
                                                                             : HardLevelLoaderType::NONE);
    }
    if (Switch) Switch->SetActive(true);

    // Leaving for the lobby ends here, before any booster is taken from stock. The preview also
    // branches off here, so it needs isRestart to be false.
    if (!isRestart) {
        StartCoroutine(isTest ? Testdd() : GoToLobby());
        return;
    }
    const std::array<int, 3> boosters = TakeStartBoosters();
    const std::vector<int> ids(boosters.begin(), boosters.end());
    NetworkManager* network = NetworkManager::Instance();
    // The reply may come after this popup is gone, so the callback holds a reference that it
    // checks before use.
    auto onStarted = [popup = engine::Ref<InGameLoadingPopup>(this)] {
        if (InGameLoadingPopup* live = popup.get()) live->StartCallback();
    };
    if (isTreasure) {
        if (network) network->SendGameStarttBox(G::NowPlayTreasureLevel, ids, onStarted);
        return;
    }
    if (isChampLeague) {
        // Nothing in the game opens a crown-league level; its start has no command yet.
        engine::Debug::LogWarning("[InGameLoadingPopup] a crown-league level sends no level start");
        return;
    }
    // Without a network manager nobody would call back, so the level starts at once instead of
    // leaving the loading picture up.
    if (network)
        network->SendGameStart(G::NowPlayLevel, ids, onStarted);
    else
        StartCallback();
}

// The queue is emptied before the load so that popups meant for the old scene do not wait in it
// when the play scene comes back.
void InGameLoadingPopup::StartCallback() {
    POPUP_DEFINE::Clear();
    engine::Debug::Log(
        engine::Format("[InGameLoadingPopup] level {0} starts: loading the play scene", G::NowPlayLevel));
    engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
}

engine::Routine InGameLoadingPopup::GoToLobby() {
    if (GoodsEarnManager* goods = GoodsEarnManager::Instance()) goods->CancelEarnEffect();
    POPUP_DEFINE::Clear();
    // The state and the blocker are let go after this wait and not before, just ahead of the scene
    // change.
    co_await engine::WaitForSeconds(kLobbyDelay);
    POPUP_DEFINE::POPUP_STATE(0);
    GameUtils::ShowPopupBlocker(false);
    G::isUseInGameItem = false;
    const GameDataManager* data = GameDataManager::Instance();
    if (!data || !data->gameDataContainer) {
        // A developer's --level run skipped the session start: the lobby would have no map to show.
        engine::Debug::Log("[InGameLoadingPopup] no game data yet: to the lobby through the title");
        engine::SceneManager::LoadScene(kTitleScene);
        co_return;
    }
    engine::SceneManager::LoadScene(kLobbyScene);
}

// Begins like GoToLobby but stays in the scene: after the wait it hides the popup and undoes what
// ShowPopup set. isTest is cleared last, so each preview has to be asked for anew.
engine::Routine InGameLoadingPopup::Testdd() {
    if (GoodsEarnManager* goods = GoodsEarnManager::Instance()) goods->CancelEarnEffect();
    POPUP_DEFINE::Clear();
    co_await engine::WaitForSeconds(kPreviewSeconds);
    POPUP_DEFINE::POPUP_STATE(0);
    isTween = false;
    if (Switch) Switch->SetActive(false);
    GameUtils::ShowPopupBlocker(false);
    G::isUseInGameItem = false;
    isTest = false;
}

// Slides Main up for half a second while isTween keeps ShowPopup out. The backgrounds do not
// slide; they vanish with Switch in TweenCompClose, which runs directly when there is no Main.
void InGameLoadingPopup::Close() {
    GameUtils::ShowPopupBlocker(false);
    isTween = true;
    if (!Main) {
        TweenCompClose();
        return;
    }
    engine::tween::DOLocalMoveY(Main->transform(), 900.f, 0.5f)
        .OnComplete([popup = engine::Ref<InGameLoadingPopup>(this)] {
            if (InGameLoadingPopup* live = popup.get()) live->TweenCompClose();
        });
}

void InGameLoadingPopup::TweenCompClose() {
    if (Switch) Switch->SetActive(false);
    isTween = false;
}
