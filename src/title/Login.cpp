/*
 * Shows the title and takes the player from it to the lobby or straight into level 1. Start asks
 * the age, whose answer starts the scroll, then the consent check, then OnGDPRAccepted, which
 * either shows the two login buttons or goes on by itself. Both ways meet in StartWaiting, which
 * polls until the game data is ready and leaves through StartGoToMain, GoToMain and LoadScene. The
 * server protocol's fallback joins at StartGoToMain with the stored state. The flags waiting_ and
 * goToMainStarted_ are never cleared, so the wait and the exit each start once per title.
 */
#include "title/Login.h"

#include "economy/AdManager.h"

#include <string>
#include <utility>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/LogInConnectionLostPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/popup/QuitPopup.h"
#include "economy/LifeManager.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "title/ForceUpdatePopup.h"

namespace {

// The scroll covers 1164 units, from -1834 up to -670, in the two seconds setTitle_v2 gives it.
constexpr float kTitleStartY = -1834.f;
constexpr float kTitleEndY = -670.f;
constexpr int kPopupSortingOrder = 500;

// Without a Version_PL instance this counts as a release build, so the DEV label stays hidden.
bool IsDevBuild() {
    const Version_PL* version = Version_PL::Instance();
    return version && version->isDevVersion;
}

// Gives 0 both for a stored 0 and when there is no LocalDataManager. Callers take 0 as a new
// device: the buttons are shown and moveToLobby does not go on by itself.
int FirstTitleShow() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetFirstTitleShow() : 0;
}

} // namespace

void Login::Build(engine::Scene& /*scene*/) {
    engine::GameObject* canvas = engine::GameObject::CreateUI("LoginCanvas");
    PopupLayout::Stretch(*canvas);
    canvas->AddComponent<engine::Canvas>();
    // Added before the children exist, because the buttons below need it as the target of their
    // clicks. Its object pointers stay null until the following lines fill them, so Awake must not
    // rely on them.
    auto* login = canvas->AddComponent<Login>();

    // The title picture, taller than the screen, scrolls up into place.
    login->LoginBg = PopupLayout::Place(*canvas, "LoginBg", {0.f, kTitleStartY}, {720.f, 2620.f});
    login->LoginBg->AddComponent<engine::Image>()->sprite = "title_bg";
    engine::GameObject* logo = PopupLayout::Place(*login->LoginBg, "Logo", {0.f, 900.f}, {640.f, 260.f});
    logo->AddComponent<engine::Image>()->sprite = "title_logo";
    PopupLayout::AddText(*logo, "LogoText", "Dorvane", {0.f, 0.f}, {600.f, 200.f}, 96);

    login->LoginButton = PopupLayout::AddButton(*canvas, "LoginButton", "btn_login", {0.f, -330.f},
                                                {520.f, 110.f}, *login, &Login::LoginWithFB)
                             ->gameObject();
    login->txtPlay = PopupLayout::AddLocaleText(*login->LoginButton, "txtPlay", "Title_Button_Login", {0.f, 0.f},
                                                {500.f, 100.f}, 38);
    login->GuestButton = PopupLayout::AddButton(*canvas, "GuestButton", "btn_guest", {0.f, -470.f},
                                                {520.f, 110.f}, *login, &Login::LoginWithGuest)
                             ->gameObject();
    login->txtGuest = PopupLayout::AddLocaleText(*login->GuestButton, "txtGuest", "Title_Button_Guest", {0.f, 0.f},
                                                 {500.f, 100.f}, 38);
    // Sits at -400, midway between the buttons at -330 and -470, since SetActiveButton shows
    // either the buttons or the spinner in that place.
    login->LoadingAnimation = PopupLayout::Place(*canvas, "LoadingAnimation", {0.f, -400.f}, {140.f, 140.f});
    login->LoadingAnimation->AddComponent<engine::Image>()->sprite = "loading_spinner";
    login->devObject = PopupLayout::Place(*canvas, "devObject", {-250.f, 590.f}, {240.f, 60.f});
    PopupLayout::AddText(*login->devObject, "Label", "DEV", {0.f, 0.f}, {240.f, 60.f}, 30);

    // Popups over the title, their blocker beneath them.
    engine::GameObject* popupCanvas = engine::GameObject::CreateUI("PopupCanvas", canvas);
    PopupLayout::Stretch(*popupCanvas);
    auto* sorting = popupCanvas->AddComponent<engine::Canvas>();
    sorting->overrideSorting = true;
    sorting->sortingOrder = kPopupSortingOrder;
    login->Blocker = engine::GameObject::CreateUI("Blocker", popupCanvas);
    PopupLayout::Stretch(*login->Blocker);
    login->Blocker->AddComponent<engine::Image>()->sprite = "popup_blocker";
    login->Blocker->SetActive(false);
    login->PopupTrans = engine::GameObject::CreateUI("PopupTrans", popupCanvas);
    PopupLayout::Stretch(*login->PopupTrans);
    // Registered under the same scene id that Start puts in CURRENT_SCENE; the two must stay
    // equal.
    PopupSceneRegistry::Register(GameGlobalData::MAIN_SCENE, login->PopupTrans, login->Blocker);

    // LoginWithFB and OnGDPRAccepted reach these two popups through their Instance(), not through
    // fields of the title.
    engine::GameObject* connection = engine::GameObject::CreateUI("LogInConnectionLostPopup", login->PopupTrans);
    LogInConnectionLostPopup::BuildTemplate(*connection);
    ForceUpdatePopup::BuildUnder(*login->PopupTrans, login->Blocker);
}

void Login::Awake() {
    // A game-init that fails on the title lands here: the title starts from the stored state.
    NetworkManager::OnStartWithPreviousGameInitData.Add(this, &Login::StartWithPreviousGameInitData);
}

// Restores the stored settings and hides the buttons and the spinner until OnGDPRAccepted chooses
// between them. Two chains start here and run side by side: the age check with all that follows
// it, and the wait for the app link.
void Login::Start() {
    if (GameDataManager* data = GameDataManager::Instance()) data->SetGameLevelDataFromFile();
    // The answer may come after the title is gone; the Ref then yields null and the callback does
    // nothing. The other callbacks handed out in this class are guarded the same way.
    engine::Ref<Login> self(this);
    GoogleFamilyPolicyManager::CheckGoogleFamilyPolicy("gv", "1", [self](Enum_AgeGrade) {
        if (Login* live = self.get()) live->OnAgeChecked();
    });
    if (devObject) devObject->SetActive(IsDevBuild());
    GameGlobalData::CURRENT_SCENE = GameGlobalData::MAIN_SCENE;
    // The switches as the options popups stored them.
    if (LocalDataManager* stored = LocalDataManager::Instance()) {
        // The stored values are inverted: 0 means on, and any other value, such as 1, means off.
        GameGlobalData::isBGM = stored->GetBgmData() == 0;
        GameGlobalData::isEffect = stored->GetEffectData() == 0;
        GameGlobalData::isHint = stored->GetHintData() == 0;
    }
    // Local wall-clock time in whole seconds, widened to microseconds only to fit the field's
    // type, so the fraction is zero.
    GameGlobalData::AppLaunchTime = std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::local_time<std::chrono::seconds>(std::chrono::seconds(engine::Time::LocalNowSeconds())));
    GameGlobalData::localpush4HourFlag = true;
    if (LoginButton) LoginButton->SetActive(false);
    if (GuestButton) GuestButton->SetActive(false);
    if (LoadingAnimation) LoadingAnimation->SetActive(false);
    // Drawn once per title and kept in the global data: 0 plays the first lobby track, anything
    // else the second.
    GameGlobalData::lobbyBGMIDX = engine::Random::Range(0, 2);
    AudioManager::PlayBGM(GameGlobalData::lobbyBGMIDX == 0 ? SoundCommon::LOBBY_BGM : SoundCommon::LOBBY_BGM_2, true);
    StartCoroutine(AskAppLink());
}

// An age of 13 or less by this check leaves the Facebook button visible but dead; guest play stays
// open. The scroll starts only now, so nothing of the title moves while the age is still being
// asked.
void Login::OnAgeChecked() {
    const bool over13 = GoogleFamilyPolicyManager::IsOver13Age();
    if (LoginButton)
        if (auto* button = LoginButton->GetComponent<engine::Button>()) button->interactable = over13;
    StartCoroutine(setTitle_v2());
}

// The two waits add up to the tween's length, 0.15 + 1.85 = 2 s, so the consent check opens as the
// picture comes to rest. Change the tween's duration and the waits together.
engine::Routine Login::setTitle_v2() {
    PerformanceChecker::SendAppEvent("03. Title Screen Shown and Scroll Started");
    if (LoginBg) {
        LoginBg->transform().rectData().anchoredPosition = {0.f, kTitleStartY};
        engine::tween::DOAnchorPosY(LoginBg->transform(), kTitleEndY, 2.f);
    }
    co_await engine::WaitForSeconds(0.15);
    AudioManager::PlayEffect(SoundCommon::TITLE_MOVE, false);
    co_await engine::WaitForSeconds(1.85);
    engine::Ref<Login> self(this);
    // With a gate the title goes on only when its callback comes; without one the step is skipped,
    // as otherwise nothing would ever call OnGDPRAccepted.
    if (CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance())
        gate->CheckCoppaGDPR([self] {
            if (Login* live = self.get()) live->OnGDPRAccepted();
        });
    else
        OnGDPRAccepted();
}

// Ad mediation is started here, after consent, and must not move ahead of it. One that is already
// running is left alone.
void Login::OnGDPRAccepted() {
    if (CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance()) gate->DestroyPopups();
    if (AdManager* ads = AdManager::Instance(); ads && !ads->IsMediationStarted()) ads->InitAdMediation();
    if (FirstTitleShow() == 0) {
        PerformanceChecker::SendAppEvent("10. FB Login / Guest Button Appeared");
        SetActiveButton(true);
    } else {
        SetActiveButton(false);
    }
    if (FacebookManager* social = FacebookManager::Instance(); social && social->isLaunchFunnel) {
        // Cleared before sending, so a later title in the same run does not report the launch
        // again unless the flag is set anew.
        social->isLaunchFunnel = false;
        InitialLaunchFunnelManager::SendAppEvent("01. Title Screen is Disaplyed");
    }
    NetworkManager* network = NetworkManager::Instance();
    const Version_PL* version = Version_PL::Instance();
    // Needs a version check that succeeded and a demand newer than this build: an installed 12
    // against a demanded 13 shows the popup, 13 against 13 does not. The popup's callback then
    // continues to moveToLobby; if the popup does not exist, the title goes on as if no update
    // were asked.
    if (network && network->InitialVersionCheckSuccessed && network->forceUpdate && version &&
        version->versionAndroid < network->forceUpdate->version) {
        if (ForceUpdatePopup* popup = ForceUpdatePopup::Instance()) {
            engine::Ref<Login> self(this);
            popup->ShowPopup([self] {
                if (Login* live = self.get()) live->moveToLobby();
            });
            return;
        }
    }
    moveToLobby();
}

// Buttons and spinner are always opposite after this call. HandleBackKey reads that state to tell
// whether the title is waiting for a choice.
void Login::SetActiveButton(bool isActive) {
    if (LoginButton) LoginButton->SetActive(isActive);
    if (GuestButton) GuestButton->SetActive(isActive);
    if (LoadingAnimation) LoadingAnimation->SetActive(!isActive);
}

void Login::moveToLobby() {
    if (FirstTitleShow() == 0) return; // a new device waits for a button
    PerformanceChecker::SendAppEvent("20. Loading Started by default");
    PerformanceChecker::SetEnterBy(PerformanceChecker::LobbyEnterBy::PREVIOUS_HISTORY);
    // The authentication and game initialisation started when the social SDK's start ended
    // (FacebookManager::OnFBInitCompleted); the title only waits for the game data.
    StartWaiting();
}

// Strictly more than LoginTimeout: a wait begun at 100 s has not run out at 120.0 s but has at
// 120.1 s. The start time is set by CoWaitingForMoveToLobby, so the answer means nothing before
// that.
bool Login::CheckStopWaitGameInit() const {
    return engine::Time::realtimeSinceStartup() - fStartWaitTime > LoginTimeout;
}

// Offline, it returns before any event is sent or button hidden, so the player can close the popup
// and try again or play as a guest.
void Login::LoginWithFB() {
    if (NetworkManager::IsOffLine()) {
        if (LogInConnectionLostPopup* popup = LogInConnectionLostPopup::Instance()) popup->ShowPopup();
        return;
    }
    PerformanceChecker::SendAppEvent("11-1. FB Login Button Clicked");
    PerformanceChecker::SetEnterBy(PerformanceChecker::LobbyEnterBy::LOGIN_BUTTON);
    InitialLaunchFunnelManager::SetParameter("Facebook");
    InitialLaunchFunnelManager::SendAppEvent("02. Game Start Button Clicked");
    SetActiveButton(false);
    FacebookManager* social = FacebookManager::Instance();
    if (!social) {
        // The buttons were just hidden; without this the player would be left with a spinner that
        // nothing ends.
        SetActiveButton(true);
        return;
    }
    social->SendAppEventFBLOGIN("Title", 1);
    engine::Ref<Login> self(this);
    // The callback carries no result, so FBCallBack goes on to loading whenever it is called.
    social->CallFBLoginByTitle([self] {
        if (Login* live = self.get()) live->FBCallBack();
    });
}

void Login::FBCallBack() {
    engine::Ref<Login> self(this);
    StartCoroutine(AfterDelay(0.3f, [self] {
        PerformanceChecker::SendAppEvent("12-1. Loading Started as FB User");
        if (Login* live = self.get()) live->gotoLogin_FB();
    }));
}

// Shared by Facebook and guest players. The wait starts before the request, so the time limit
// covers the authentication as well.
void Login::gotoLogin_FB() {
    if (LoadingAnimation) LoadingAnimation->SetActive(true);
    StartWaiting();
    if (NetworkManager* network = NetworkManager::Instance()) network->proxy->SetGameInitDataAfterSendAuth();
}

// Unlike LoginWithFB this has no offline check: without a connection the wait runs out and the
// stored state is used.
void Login::LoginWithGuest() {
    PerformanceChecker::SendAppEvent("11-2. Guest Button Clicked");
    PerformanceChecker::SetEnterBy(PerformanceChecker::LobbyEnterBy::GUEST_BUTTON);
    InitialLaunchFunnelManager::SetParameter("Guest");
    InitialLaunchFunnelManager::SendAppEvent("02. Game Start Button Clicked");
    SetActiveButton(false);
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFBLOGIN("Title", 2);
    engine::Ref<Login> self(this);
    StartCoroutine(AfterDelay(0.3f, [self] {
        PerformanceChecker::SendAppEvent("12-2. Loading Started as Guest");
        if (Login* live = self.get()) live->gotoLogin2();
    }));
}

void Login::gotoLogin2() { gotoLogin_FB(); }

// The action is taken by value so that it lives in the routine's own frame; a reference would
// dangle once the caller has returned, long before the delay ends.
engine::Routine Login::AfterDelay(float seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    action();
}

void Login::StartWaiting() {
    if (waiting_) return; // one wait at a time
    waiting_ = true;
    StartCoroutine(CoWaitingForMoveToLobby());
}

// Polls every 0.1 s and leaves once the game data is initialised, whether it came from the server
// or from the store.
engine::Routine Login::CoWaitingForMoveToLobby() {
    fStartWaitTime = engine::Time::realtimeSinceStartup();
    for (;;) {
        const NetworkManager* network = NetworkManager::Instance();
        // The timeout counts only until authentication succeeds. After that the loop waits for the
        // data however long it takes.
        const bool authed = network && network->CheckAuthSuccessed;
        // The stored state is applied once, not again on every pass while the level data decodes.
        if (!authed && !offlineApplied_ && CheckStopWaitGameInit()) {
            engine::Debug::Log("Time out!! Star with offline data");
            offlineApplied_ = true;
            if (GameDataManager* data = GameDataManager::Instance()) data->SetOfflineGameData();
        }
        if (GameDataManager::IsDataInitialized()) {
            StartGoToMain();
            co_return;
        }
        co_await engine::WaitForSeconds(0.1);
    }
}

void Login::StartGoToMain() {
    // The polling loop and the protocol's fallback can both arrive here; the second is dropped, so
    // the scene is not loaded twice.
    if (goToMainStarted_) return; // one way out of the title
    goToMainStarted_ = true;
    StartCoroutine(GoToMain());
}

engine::Routine Login::GoToMain() {
    // The protocol's fallback can come before the level data is decoded.
    while (!GameDataManager::IsDataInitialized()) co_await engine::NextFrame{};
    ++goToMainCount_;
    InitialLaunchFunnelManager::SendAppEvent("03. Loading Resources Finished");
    // The cached level file is touched only when the server sent levels in at least one of the two
    // lists.
    if (UserGameDataContainer* game = GameDataManager::GameData();
        game && (!game->newLevelsInfo.game.empty() || !game->newLevelsInfo.game_sub.empty()))
        if (GameDataManager* data = GameDataManager::Instance())
            data->CompareAndUpdateCachedLevelDataFile(game->newLevelsInfo);
    // An offline session does not count as a Facebook login, even if one was noted earlier.
    if (NetworkManager::IsOffLine())
        if (FacebookManager* social = FacebookManager::Instance()) social->isFBLogin = false;
    if (LifeManager* lives = LifeManager::Instance()) lives->StartLifeManager();
    co_await engine::NextFrame{};
    std::string scene(kLobbySceneName);
    NetworkManager* network = NetworkManager::Instance();
    // A player still on level 1 skips the lobby and starts playing. Without a network manager or
    // user info the lobby is loaded. A non-null user implies a non-null network, which is why
    // network is used unchecked inside.
    if (const UserInfo_Jons* user = network ? network->userInfo() : nullptr; user && user->game_level == 1) {
        if (LocalDataManager* local = LocalDataManager::Instance(); local && local->GetFirstPlayData() == 0)
            local->SetFirstPlayData();
        GameGlobalData::NowPlayLevel = 1;
        network->SendGameStart(1, {0, 0, 0}, {});
        scene = std::string(GamePlayScene::kSceneName);
    }
    LoadScene(std::move(scene));
}

// Does nothing once the exit has begun, so the stored state cannot replace data the next scene is
// already being started with. Setting offlineApplied_ keeps a polling loop that is still running
// from applying the stored state again.
void Login::StartWithPreviousGameInitData() {
    if (goToMainStarted_) return;
    if (GameDataManager* data = GameDataManager::Instance()) data->SetOfflineGameData();
    offlineApplied_ = true;
    StartGoToMain();
}

void Login::gotoLogin() { StartWithPreviousGameInitData(); }

// Goes to the play scene directly, without GoToMain's wait for data, its start of the lives or its
// choice of scene.
void Login::StartCallback() { LoadScene(std::string(GamePlayScene::kSceneName)); }

// Changes scene only once the locale is loaded, or at once when there is no locale manager. The
// popup state is reset first, so that no title popup is still noted as open in the next scene.
void Login::LoadScene(std::string sceneName) {
    POPUP_DEFINE::POPUP_STATE(0);
    LocaleManager* locale = LocaleManager::Instance();
    // Captures the name by copy, because waitForLocale may call this after LoadScene has returned.
    const auto load = [sceneName] {
        engine::Debug::Log("[Login] loading scene " + sceneName);
        engine::SceneManager::LoadScene(sceneName);
    };
    if (!locale || locale->Loaded()) {
        load();
        return;
    }
    // Offline with no load under way, nothing else here would have started one yet, so it is
    // started before the wait.
    if (NetworkManager::IsOffLine() && !locale->InProgress()) {
        engine::Debug::Log("Locale Offline Init");
        locale->Initialize(nullptr);
    }
    StartCoroutine(waitForLocale(load));
}

// Looks once a frame and ends when the locale is loaded or its manager is gone.
engine::Routine Login::waitForLocale(std::function<void()> OnLoadComplete) {
    engine::Debug::Log("[PL_LOCALE] : wait for load");
    bool initialised = false;
    for (;;) {
        LocaleManager* locale = LocaleManager::Instance();
        if (!locale || locale->Loaded()) break;
        const NetworkManager* network = NetworkManager::Instance();
        // While the version check has not succeeded, the load is started from here; initialised
        // limits that to one call per wait, not one per frame.
        if (!initialised && !(network && network->InitialVersionCheckSuccessed)) {
            engine::Debug::Log("[PL_LOCALE] : network lost when wait for load...");
            locale->Initialize(nullptr);
            initialised = true;
        }
        co_await engine::NextFrame{};
    }
    OnLoadComplete();
}

void Login::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) HandleBackKey();
}

// The first match takes the key: an open popup, then the age prompt, then the quit popup. A popup
// state not listed in the switch swallows the key without closing anything.
void Login::HandleBackKey() {
    if (POPUP_DEFINE::IsDisplayed()) {
        switch (POPUP_DEFINE::POPUP_STATE()) {
        case POPUP_DEFINE::POPUP_CONNECTION:
            if (LogInConnectionLostPopup* popup = LogInConnectionLostPopup::Instance()) popup->Close();
            break;
        case POPUP_DEFINE::POPUP_FORCEUPDATE:
            // Back closes the update popup only while its close object is active, so an update
            // shown without one cannot be dismissed this way.
            if (ForceUpdatePopup* popup = ForceUpdatePopup::Instance();
                popup && popup->CloseObject && popup->CloseObject->activeSelf())
                popup->Close();
            break;
        case POPUP_DEFINE::POPUP_QUIT:
            if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(POPUP_DEFINE::POPUP_QUIT);
            break;
        default: break;
        }
        return;
    }
    // The age prompt holds the title until answered; nothing is played yet, so back leaves the game.
    if (!engine::FindObjectsOfType<GoogleFamilyPolicyPopup>().empty()) {
        engine::Debug::Log("[Login] back on the age prompt: the game closes");
        engine::Application::Quit();
        return;
    }
    // Offers to quit only while the title waits for a button. During the scroll the buttons are
    // still hidden, and during loading the spinner shows, so back does nothing in either.
    if (LoadingAnimation && !LoadingAnimation->activeSelf() && LoginButton && LoginButton->activeSelf())
        if (QuitPopup* quit = QuitPopup::Instance()) quit->ShowPopup();
}

void Login::DeepLinkCallback(std::string_view url) {
    if (url.empty()) return;
    // The address may carry a campaign's token: it goes to the webhook, not to the log.
    NetworkManager::SendAppEventToJandi("AppLink", url);
}

// Holds up none of the title's other steps: if the SDK never comes up, only this routine keeps
// waiting.
engine::Routine Login::AskAppLink() {
    // The SDK answers for the link only once it is up; a device without a profile never asks.
    co_await engine::WaitUntil([] { return platform::SocialNetwork::Current().IsInitialized(); });
    engine::Ref<Login> self(this);
    platform::SocialNetwork::Current().GetAppLink([self](const std::string& url) {
        if (Login* live = self.get()) live->DeepLinkCallback(url);
    });
}
