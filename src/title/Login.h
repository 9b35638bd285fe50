#pragma once
// The title scene "Login": decodes the level data, asks the age once, scrolls the title
// in, runs the consent checks, offers guest play to a new device, shows the update popup
// when the server demands a newer build, waits for the game state (falling back to the
// stored one after LoginTimeout) and moves on to the lobby, or into level 1.
#include <functional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Scene;
class Text;
} // namespace engine

class Login : public Singleton<Login> {
public:
    static constexpr std::string_view kSceneName = "Login";
    static constexpr std::string_view kLobbySceneName = "Lobby";
    static constexpr float LoginTimeout = 20.f;

    bool checkNetwork = true;
    engine::GameObject* devObject = nullptr;
    engine::GameObject* LoginButton = nullptr;
    engine::GameObject* GuestButton = nullptr;
    engine::GameObject* LoadingAnimation = nullptr;
    engine::GameObject* Blocker = nullptr;
    engine::GameObject* LoginBg = nullptr;
    engine::GameObject* PopupTrans = nullptr;
    engine::Text* txtPlay = nullptr;
    engine::Text* txtGuest = nullptr;
    float fStartWaitTime = 0.f;

    // Builds the scene's objects (the scene "Login").
    static void Build(engine::Scene& scene);

    void OnGDPRAccepted();
    void SetActiveButton(bool isActive);
    void moveToLobby();
    bool CheckStopWaitGameInit() const;
    void LoginWithFB();
    void LoginWithGuest();
    void FBCallBack();
    void gotoLogin_FB();
    void gotoLogin2();
    void LoadScene(std::string sceneName);
    void StartCallback();
    void gotoLogin();
    // Also the server protocol's fallback while the title runs.
    void StartWithPreviousGameInitData();
    void DeepLinkCallback(std::string_view url);

    // The routines have started (tests).
    bool IsWaiting() const { return waiting_; }
    int GoToMainCount() const { return goToMainCount_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnAgeChecked();
    void StartWaiting();
    void StartGoToMain();
    engine::Routine setTitle_v2();
    engine::Routine CoWaitingForMoveToLobby();
    engine::Routine GoToMain();
    engine::Routine waitForLocale(std::function<void()> OnLoadComplete);
    engine::Routine AfterDelay(float seconds, std::function<void()> action);
    engine::Routine AskAppLink(); // the deep link the app was opened with, once the SDK is up
    void HandleBackKey();

    bool waiting_ = false;
    bool offlineApplied_ = false;
    bool goToMainStarted_ = false;
    int goToMainCount_ = 0;
};
