#include "title/GameStart.h"

#include <string>

#include "analytics/notifications/IosPushManager.h"
#include "analytics/notifications/LocalPushManager.h"
#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/events/FrameRateCounter.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "analytics/pipeline/AppEventManager.h"
#include "analytics/pipeline/TuneManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "lobby/LobbyScene.h"
#include "server/SRLogSendToJandi.h"
#include "social/FacebookManager.h"
#include "title/Login.h"

void GameStart::Build(engine::Scene& /*scene*/) { engine::GameObject::Create("GameStart")->AddComponent<GameStart>(); }

void GameStart::RegisterScenes() {
    engine::SceneManager::RegisterScene(std::string(kSceneName), &GameStart::Build);
    engine::SceneManager::RegisterScene(std::string(Login::kSceneName), &Login::Build);
    LobbyScene::Register();
}

void GameStart::Start() {
    if (const Version_PL* version = Version_PL::Instance(); version && version->isDevVersion)
        SRLogSendToJandi::StartDebugConsole();
    PerformanceChecker::Initialize();
    InitialLaunchFunnelManager::Initialize();
    // The analytics facade, the attribution manager and the frame-rate counter live from here on.
    AppEventManager::Instance();
    TuneManager::Instance();
    FrameRateCounter::Instance();
    // The social manager starts the social SDK at its first frame; a returning device
    // authenticates when that start ends.
    FacebookManager::Instance();
    // Focus changes reach the notifications and the level's pause menu from here on.
    LocalPushManager::Create();
    // The frame loop runs at kTargetFrameRate already.
    if (CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance()) gate->Initialize();
    IosPushManager::Initialize();
    if (GameGlobalData::CURRENT_SCENE == 0) StartCoroutine(MoveToScene());
}

engine::Routine GameStart::MoveToScene() {
    engine::Application::SetKeepScreenOn(true);
    co_await engine::WaitForSeconds(0.1);
    PerformanceChecker::SendAppEvent("02. Login Scene Loading");
    engine::SceneManager::LoadScene(Login::kSceneName);
    co_await engine::NextFrame{};
}
