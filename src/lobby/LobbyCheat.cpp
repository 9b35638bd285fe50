// The lobby's developer cheat panel: the handlers its buttons and toggles call.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "server/SRLogSendToJandi.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// 3600 is one hour, used by both buff handlers: the turtle one adds it to the time already there,
// the UFO one sets it.
constexpr int kCheatBuffSeconds = 3600;

// An empty reference and a panel that is switched off both count as not shown, so
// ToggleStaffCheatPanel goes to its opening branch in either case.
bool PanelShown(const engine::Ref<engine::GameObject>& panel) {
    const engine::GameObject* object = panel.get();
    return object && object->activeSelf();
}

// Over the lobby's bars, under its popups: a test button's popup shows above the panel.
constexpr int kCheatPanelSortingOrder = 90;

// One entry of a button table. The handler takes the lobby as an argument instead of capturing it,
// which lets AddButtonGrid make the check for a lobby that has gone in one place. The strings are
// bare pointers, so they must outlive the building of the grid; literals do.
struct CheatButton {
    const char* name;
    const char* label;
    std::function<void(Lobby&)> press;
};

// Buttons in rows of three, from the top of `parent`.
void AddButtonGrid(engine::GameObject& parent, Lobby& lobby, const std::vector<CheatButton>& buttons, float top) {
    // Three buttons of 176 and two gaps of 8 make a row 544 wide, which fits the 600 of the bar,
    // the list and the popup tests.
    constexpr float kWidth = 176.f, kHeight = 52.f, kGap = 8.f;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Columns 0, 1 and 2 become -1, 0 and 1, which centres the row on the parent at x -184, 0
        // and 184.
        const float x = (static_cast<float>(i % 3) - 1.f) * (kWidth + kGap);
        // The integer division must stay inside the cast, since it gives the row number. With top
        // 300, entry 4 is in row 1 and lands at y 300 - 60 = 240.
        const float y = top - static_cast<float>(i / 3) * (kHeight + kGap);
        // The button keeps its own copy of the handler and a reference to the lobby, because the
        // table is a temporary that is gone once the grid is built.
        engine::Button* button = PopupLayout::AddButton(
            parent, buttons[i].name, "btn_cheat", {x, y}, {kWidth, kHeight},
            [ref = engine::Ref<Lobby>(&lobby), press = buttons[i].press] {
                // A press that arrives after the lobby has gone does nothing.
                if (Lobby* live = ref.get()) press(*live);
            });
        PopupLayout::AddText(*button->gameObject(), "Label", buttons[i].label, {0.f, 0.f}, {kWidth, kHeight}, 18);
    }
}

// Builds the box, its tick as a child and the caption beside it. The toggle comes back without a
// listener, so the caller has to connect it to its flag.
engine::Toggle* AddToggle(engine::GameObject& parent, std::string name, const char* label, engine::Vector2 position) {
    engine::GameObject* box = PopupLayout::Place(parent, std::move(name), position, {48.f, 48.f});
    auto* boxImage = box->AddComponent<engine::Image>();
    boxImage->sprite = "toggle_box";
    auto* toggle = box->AddComponent<engine::Toggle>();
    toggle->targetGraphic = boxImage;
    engine::GameObject* tick = PopupLayout::Place(*box, "Checkmark", {0.f, 0.f}, {40.f, 40.f});
    auto* tickImage = tick->AddComponent<engine::Image>();
    tickImage->sprite = "icon_check";
    // The tick lies over the box and would otherwise catch the press meant for the toggle.
    tickImage->raycastTarget = false;
    toggle->graphic = tickImage;
    // The starting value is only a placeholder: ShowCheatList copies the real flags in before the
    // list is seen.
    toggle->SetIsOnWithoutNotify(false);
    engine::Text* caption = PopupLayout::AddText(*box, "Label", label, {120.f, 0.f}, {200.f, 40.f}, 18);
    caption->alignment = engine::TextAnchor::MiddleLeft;
    return toggle;
}

} // namespace

// Builds three nested layers: the panel with its bar, the cheat list inside the panel, and the
// popup tests inside the list. Each layer is kept in a member, through which the show and close
// handlers below reach it.
void Lobby::BuildCheatPanel(engine::GameObject& canvas) {
    engine::GameObject* panel = PopupLayout::Place(canvas, "CheatPanel", {0.f, 40.f}, {600.f, 860.f});
    auto* own = panel->AddComponent<engine::Canvas>();
    // The nested canvas follows its own sorting order only with this override; without it the
    // value set next would not lift the panel over the bars.
    own->overrideSorting = true;
    own->sortingOrder = kCheatPanelSortingOrder;
    CheatGameObj = panel;
    engine::GameObject* bar = PopupLayout::Place(*panel, "CheatBar", {0.f, 400.f}, {600.f, 60.f});
    bar->AddComponent<engine::Image>()->color = engine::Color(0.1f, 0.1f, 0.15f, 0.85f);
    // These two buttons hang on the bar and not on the list, so they stay in reach while the list
    // is closed or covered by the popup tests.
    AddButtonGrid(*bar, *this,
                  {{"CheatListButton", "Cheat list", [](Lobby& l) { l.ShowCheatList(); }},
                   {"CheatCloseButton", "Close", [](Lobby& l) { l.CloseAll(); }}},
                  0.f);

    // The list is 800 high and centred at -30, so its top is at 370, just where the bar (400 with
    // half of 60 below it) ends. Moving one means moving the other.
    engine::GameObject* list = PopupLayout::Place(*panel, "CheatList", {0.f, -30.f}, {600.f, 800.f});
    list->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.1f, 0.85f);
    CheatListObj = list;
    toggleQuestReward2 = AddToggle(*list, "toggleQuestReward2", "Quest reward x2", {-250.f, 370.f});
    toggleForcePurchaseFail = AddToggle(*list, "toggleForcePurchaseFail", "Purchase fails", {50.f, 370.f});
    // The listener holds a reference and tests it on each change, as the grid's buttons do, so a
    // toggle that outlives the lobby calls nothing.
    toggleQuestReward2->onValueChanged.AddListener([ref = engine::Ref<Lobby>(this)](bool on) {
        if (Lobby* live = ref.get()) live->CheatOnValueChangeQuestX2(on);
    });
    toggleForcePurchaseFail->onValueChanged.AddListener([ref = engine::Ref<Lobby>(this)](bool on) {
        if (Lobby* live = ref.get()) live->CheatOnValueChangePurchaseFail(on);
    });
    // The order of the entries is the order on screen. These 21 fill seven rows, from y 300 down
    // to -60; an entry put in the middle shifts all that follow it.
    AddButtonGrid(*list, *this,
                  {{"HeartButtonTest", "Lives full", [](Lobby& l) { l.HeartButtonTest(); }},
                   {"minusLife", "Life -1", [](Lobby& l) { l.minusLife(); }},
                   {"failneeew", "Fail count +1", [](Lobby& l) { l.failneeew(); }},
                   {"ClictMirelTurtle", "Turtle buff", [](Lobby& l) { l.ClictMirelTurtle(); }},
                   {"ClictUFO", "UFO buff", [](Lobby& l) { l.ClictUFO(); }},
                   {"ClickTestRocket", "Ad rocket", [](Lobby& l) { l.ClickTestRocket(); }},
                   {"ClickTestTNT", "Ad TNT", [](Lobby& l) { l.ClickTestTNT(); }},
                   {"ClickTestboomerang", "Ad boomerang", [](Lobby& l) { l.ClickTestboomerang(); }},
                   {"SetCoinRVSetting", "Coin shop ad", [](Lobby& l) { l.SetCoinRVSetting(); }},
                   {"SetLifeRVSetting", "Life shop ad", [](Lobby& l) { l.SetLifeRVSetting(); }},
                   {"SetItemRVSetting", "Booster ad", [](Lobby& l) { l.SetItemRVSetting(); }},
                   {"SetInterstitialSetting", "Next interstitial", [](Lobby& l) { l.SetInterstitialSetting(); }},
                   {"ClickTestAD", "Interstitial", [](Lobby& l) { l.ClickTestAD(); }},
                   {"ClickTestVideo", "Rewarded video", [](Lobby& l) { l.ClickTestVideo(); }},
                   {"RefreshQuestButton", "Quest test", [](Lobby& l) { l.RefreshQuestButton(); }},
                   {"refreshButton", "Game init", [](Lobby& l) { l.refreshButton(0); }},
                   {"ClickResetFanPage", "Fan page reset", [](Lobby& l) { l.ClickResetFanPage(); }},
                   {"TestClickLevel", "Level popup", [](Lobby& l) { l.TestClickLevel(); }},
                   {"testLevel", "Play level 1", [](Lobby& l) { l.testLevel(1); }},
                   {"ShowPopupTest", "Popup tests", [](Lobby& l) { l.ShowPopupTest(); }},
                   {"pureButton", "Reset account", [](Lobby& l) { l.pureButton(); }}},
                  300.f);

    // The popup tests are a child of the list and are placed after its buttons, so they cover
    // them. Closing the list hides them too but keeps their own active flag: if they were open,
    // they are there again when the list reopens.
    engine::GameObject* popups = PopupLayout::Place(*list, "popupTestObj", {0.f, 0.f}, {600.f, 800.f});
    popups->AddComponent<engine::Image>()->color = engine::Color(0.08f, 0.05f, 0.12f, 0.95f);
    popupTestObj = popups;
    // Here 20 entries fill six rows and two places of a seventh, from y 360 down to 0. The first
    // four share one handler and differ only in the number they pass.
    AddButtonGrid(*popups, *this,
                  {{"ClickUnlockPopupTest1", "Unlock punch", [](Lobby& l) { l.ClickUnlockPopupTest(1); }},
                   {"ClickUnlockPopupTest2", "Unlock shovel", [](Lobby& l) { l.ClickUnlockPopupTest(2); }},
                   {"ClickUnlockPopupTest3", "Unlock darts", [](Lobby& l) { l.ClickUnlockPopupTest(3); }},
                   {"ClickUnlockPopupTest4", "Unlock net", [](Lobby& l) { l.ClickUnlockPopupTest(4); }},
                   {"TestClickItemShop", "Item shop", [](Lobby& l) { l.TestClickItemShop(0); }},
                   {"TestClickADRewardItem", "Ad reward item", [](Lobby& l) { l.TestClickADRewardItem(); }},
                   {"TestClickAdRewardHeart", "Ad reward heart", [](Lobby& l) { l.TestClickAdRewardHeart(); }},
                   {"TestClickStarterPack", "Starter pack", [](Lobby& l) { l.TestClickStarterPack(); }},
                   {"TestClickConnetionLost", "Connection lost", [](Lobby& l) { l.TestClickConnetionLost(); }},
                   {"TestClickFacebookLogin", "Social login", [](Lobby& l) { l.TestClickFacebookLogin(); }},
                   {"TestClickSuccessLogin", "Login success", [](Lobby& l) { l.TestClickSuccessLogin(); }},
                   {"TestClickLeagueStart", "League rejoin", [](Lobby& l) { l.TestClickLeagueStart(); }},
                   {"TestClickLeagueReward", "League result", [](Lobby& l) { l.TestClickLeagueReward(); }},
                   {"TestClickLeagueInfo", "League start", [](Lobby& l) { l.TestClickLeagueInfo(); }},
                   {"TestClickFreeLife", "Free life", [](Lobby& l) { l.TestClickFreeLife(); }},
                   {"TestClickMessageAlert", "Lives full", [](Lobby& l) { l.TestClickMessageAlert(); }},
                   {"TestClickReview", "Review", [](Lobby& l) { l.TestClickReview(); }},
                   {"TestClickAdExhaust", "Ads exhausted", [](Lobby& l) { l.TestClickAdExhaust(); }},
                   {"TestClickLoading", "Loading picture", [](Lobby& l) { l.TestClickLoading(0); }},
                   {"ClosePopupTest", "Back", [](Lobby& l) { l.ClosePopupTest(); }}},
                  360.f);
    // Each layer gets its own off state, not just the panel. When the panel is switched on for the
    // first time it therefore shows the bar alone, and the list waits for its button.
    popups->SetActive(false);
    list->SetActive(false);
    panel->SetActive(false);
}

// Flips the list. The toggles are brought up to date just before it opens, because the flags are
// global and may have changed since it was last seen.
void Lobby::ShowCheatList() {
    engine::GameObject* list = CheatListObj.get();
    if (!list) return;
    const bool open = !list->activeSelf();
    if (open) UpdateCheatToggles();
    list->SetActive(open);
}

// Copies the flags into the toggles without notifying. A notifying write would run the listeners,
// which would store the same value again and, for the quest toggle, log a change nobody made.
void Lobby::UpdateCheatToggles() {
    if (engine::Toggle* toggle = toggleQuestReward2.get()) toggle->SetIsOnWithoutNotify(G::bCheatQuestRewardX2);
    if (engine::Toggle* toggle = toggleForcePurchaseFail.get()) toggle->SetIsOnWithoutNotify(G::bCheatPurchaseFail);
}

// Hides the panel and clears both cheat flags, whichever way it was opened. Cheats already set,
// such as bCheatQuestRewardX2, stay in force.
void Lobby::CloseAll() {
    engine::SetActive(CheatGameObj, false);
    G::isCheat = false;
    G::isRealServerCheat = false;
}

// What is on screen decides the direction, not a flag of its own, so after CloseAll has hidden the
// panel the next call opens it again. Only isRealServerCheat is changed here; isCheat is left
// alone.
void Lobby::ToggleStaffCheatPanel() {
    if (!PanelShown(CheatGameObj)) {
        SRLogSendToJandi::StartDebugConsole();
        engine::SetActive(CheatGameObj, true);
        G::isRealServerCheat = true;
    } else {
        engine::SetActive(CheatGameObj, false);
        G::isRealServerCheat = false;
    }
}

// The flag is global, so the choice outlasts the list, and UpdateCheatToggles shows it again at
// the next opening.
void Lobby::CheatOnValueChangeQuestX2(bool value) {
    G::bCheatQuestRewardX2 = value;
    engine::Debug::Log(std::string("[CHEAT] bCheatQuestRewardX2 : ") + (value ? "True" : "False"));
}

void Lobby::CheatOnValueChangePurchaseFail(bool value) { G::bCheatPurchaseFail = value; }

// These four only raise a flag and show nothing themselves. A second press changes nothing, and
// closing the panel does not lower them.
void Lobby::SetCoinRVSetting() { G::isShowCoinRV = true; }
void Lobby::SetLifeRVSetting() { G::isShowLifeRV = true; }
void Lobby::SetItemRVSetting() { G::isShowItemRV = true; }
void Lobby::SetInterstitialSetting() { G::isShowInterStitial = true; }

// The three flags are independent: pressing several buttons leaves several set.
void Lobby::ClickTestTNT() { G::useTNT = true; }
void Lobby::ClickTestboomerang() { G::useBoomerang = true; }
void Lobby::ClickTestRocket() { G::useRocket = true; }

// Works as a switch. Turning the buff off clears the flag and leaves TurtleBuffTime untouched;
// turning it on adds an hour to that time instead of replacing it.
void Lobby::ClictMirelTurtle() {
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    if (lives->isTurtleBuff == 1) {
        lives->isTurtleBuff = 0;
        return;
    }
    // The tick is set up first, so the flag and time written after it are the ones that stand.
    lives->InitTurtleTick();
    lives->isTurtleBuff = 1;
    lives->TurtleBuffTime += kCheatBuffSeconds;
}

// The same switch as the turtle buff, except that the time is set and not added to: with 600
// seconds left, switching on gives 3600 here, where the turtle buff would have 4200.
void Lobby::ClictUFO() {
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    if (lives->isUFOBuff == 1) {
        lives->isUFOBuff = 0;
        return;
    }
    lives->InitUFOTick();
    lives->isUFOBuff = 1;
    lives->UFOBuffTime = kCheatBuffSeconds;
}

void Lobby::minusLife() {
    if (LifeManager* lives = LifeManager::Instance()) lives->DecreaseLife();
}

void Lobby::HeartButtonTest() {
    if (LifeManager* lives = LifeManager::Instance()) lives->AddLifeMax();
}

// Both counters move together, so one press counts as one more failure for whatever reads either
// of them.
void Lobby::failneeew() {
    ++G::recommed_retry_count;
    ++G::lastFailedCount;
}

void Lobby::RefreshQuestButton() {
    if (NetworkManager* network = NetworkManager::Instance()) network->TestQuestNetwork();
}

// Marks the life manager, asks the server for the reset and clears the local store at once,
// without waiting for the answer. Quitting does wait: it starts from the reply, through
// CehcekUser.
void Lobby::pureButton() {
    if (LifeManager* lives = LifeManager::Instance()) lives->isPure = true;
    if (NetworkManager* network = NetworkManager::Instance()) {
        // The reply may come after the lobby has gone, and the quit routine runs on the lobby, so
        // the callback tests the reference first.
        engine::Ref<Lobby> self(this);
        network->SendMakePureUser([self] {
            if (Lobby* live = self.get()) live->CehcekUser();
        });
    }
    // This empties the whole preference store, not just keys the panel wrote, so the beginner
    // league's end level and the fan-page record go too.
    engine::Prefs::DeleteAll();
}

void Lobby::CehcekUser() { StartCoroutine(StartQuit()); }

void Lobby::refreshButton(int idx) {
    // The blocker goes up before the request, so that nothing in the lobby is pressed while the
    // game data is being fetched again.
    engine::SetActive(LoadingBlocker, true);
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    const FacebookManager* social = FacebookManager::Instance();
    // True only when there is a social manager, which is why the token can be read from it below
    // without a second test.
    const bool loggedIn = social && social->isFBLogin;
    network->SendGameInit(loggedIn ? social->fbAccessToken : std::string(), false, idx);
}

// Undoes what a press on the fan-page button leaves behind: the stored mark goes back to 0 and the
// hidden button returns.
void Lobby::ClickResetFanPage() {
    engine::Prefs::SetInt("FanPageClickInfo", 0);
    engine::SetActive(fanPageButton, true);
}

void Lobby::ShowPopupTest() { engine::SetActive(popupTestObj, true); }
void Lobby::ClosePopupTest() { engine::SetActive(popupTestObj, false); }

// The popup id is the same for all four items, so the tutorial flag is what tells them apart and
// has to be raised before the popup is queued.
void Lobby::ClickUnlockPopupTest(int idx) {
    switch (idx) {
    case 1: G::isPunchGunTutorial = true; break;
    case 2: G::isSandShovelGunTutorial = true; break;
    case 3: G::isCrossDartTutorial = true; break;
    case 4: G::isNetGunTutorial = true; break;
    // A number outside 1 to 4 leaves before the queue is touched, so no popup appears without an
    // item chosen.
    default: return;
    }
    D::Add(D::POPUP_ITEMUNLOCK);
}

// Takes the player's level, or 1 without a user record, so the popup always has a level to show.
// InitLeague reads a non-zero NowPlayLevel as a return from a level.
void Lobby::TestClickLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    G::NowPlayLevel = user ? user->game_level : 1;
    D::Add(D::POPUP_LEVELINFO);
}

// The item is chosen before the popup is queued. Without a shop instance the choice is skipped,
// but the popup is still queued.
void Lobby::TestClickItemShop(int idx) {
    if (LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance()) shop->CurrentItem = idx;
    D::Add(D::POPUP_LOBBYITEMSHOP);
}

// This test and the next queue the same popup; the reward set beforehand is the only difference
// between them.
void Lobby::TestClickADRewardItem() {
    if (AdRewardPopup* popup = AdRewardPopup::Instance()) popup->reward = AdRewardPopup::ROCKET;
    D::Add(D::POPUP_AD_REWARD);
}

void Lobby::TestClickAdRewardHeart() {
    if (AdRewardPopup* popup = AdRewardPopup::Instance()) popup->reward = AdRewardPopup::HEART;
    D::Add(D::POPUP_AD_REWARD);
}

// The handlers from here to TestClickAdExhaust prepare no state, so each popup appears with
// whatever data the game holds at that moment.
void Lobby::TestClickStarterPack() { D::Add(D::POPUP_STARTERPACK); }
void Lobby::TestClickConnetionLost() { D::Add(D::POPUP_CONNECTION); }
void Lobby::TestClickFacebookLogin() { D::Add(D::POPUP_FACEBOOKLOGIN); }
void Lobby::TestClickSuccessLogin() { D::Add(D::POPUP_FACEBOOKSUCCESS); }
void Lobby::TestClickLeagueStart() { D::Add(D::POPUP_LEAGUEREJOIN); }
void Lobby::TestClickLeagueReward() { D::Add(D::POPUP_LEAGUERESULT); }
void Lobby::TestClickLeagueInfo() { D::Add(D::POPUP_LEAGUESTARTINFORM); }
void Lobby::TestClickFreeLife() { D::Add(D::POPUP_FREELIFE); }
void Lobby::TestClickMessageAlert() { D::Add(D::POPUP_FULLLIFE); }
void Lobby::TestClickReview() { D::Add(D::POPUP_REVIEW); }
void Lobby::TestClickAdExhaust() { D::Add(D::POPUP_AD_EXHAUSTED); }

// Unlike the popup tests above, this one bypasses the queue and calls the popup itself. The test
// mark and the number are set first, because ShowPopup runs straight away.
void Lobby::TestClickLoading(int idx) {
    LoadingPopup* popup = LoadingPopup::Instance();
    if (!popup) return;
    popup->isTest = true;
    popup->testnum = idx;
    popup->ShowPopup(false, false, false);
}

// The callback captures nothing, so it may run after the lobby has gone.
void Lobby::ClickTestAD() {
    if (AdManager* ads = AdManager::Instance())
        ads->ShowInterstitial(GameConstant::ADType::NONE, "", [] { engine::Debug::Log("Interstitial Finished"); });
}

// The listener is added before the ad starts, so a result that arrives at once is not missed.
// RewardVideoResult takes it off again.
void Lobby::ClickTestVideo() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    ads->OnAdResult.Add(this, &Lobby::RewardVideoResult);
    ads->ShowAd();
}

void Lobby::TestFBAD() { ClickTestVideo(); }

void Lobby::RewardVideoResult(bool result) {
    // One press adds one listener and one result removes it. If it stayed, the next ad's result
    // could be reported twice.
    if (AdManager* ads = AdManager::Instance()) ads->OnAdResult.Remove(this, &Lobby::RewardVideoResult);
    engine::Debug::Log(result ? "success ad" : "fail ad");
}

void Lobby::testBuuton() { engine::Debug::Log("cscdscaa"); }

// The level is stored before the scene load is asked for, so the play scene finds it already set.
void Lobby::testLevel(int idx) {
    G::NowPlayLevel = idx;
    // The play scene's registered name; a bare "GamePlay" names no scene and would load nothing.
    engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
}

// Goes through the same check as a real claim: if this reward is already recorded as given, no
// request is sent.
void Lobby::awsTest() { GetChallengeRewardURL(MOMENT_TYPE::level150); }

void Lobby::ClictAdTest1() {}
void Lobby::ClictAdTest2() {}
void Lobby::ClictAdTest3() {}
void Lobby::ClictAdTest4() {}
void Lobby::TestClickResetMirel() {}
