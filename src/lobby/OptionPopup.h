#pragma once
// Popup 11: the lobby's options. Music, effects and hints switches (stored 0 on, 1 off), the
// build version and the player's ids, the social login and logout, the help desk, the language
// list (developer builds), the share button, and a hidden test button for staff accounts whose
// fifth tap toggles the lobby's cheat panel.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/locale/LocaleManager.h"
#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "social/UIShareButton.h"

namespace engine {
class GameObject;
}

class OptionPopup final : public PopupBase<OptionPopup> {
public:
    static constexpr std::string_view kOpenedStep = "0-1. Lobby Option Popup Opened";
    static constexpr std::string_view kLoginLocation = "Lobby_Option";
    static constexpr int kTestTouches = 5;

    // The faces of each switch: the …OffObject shows while the setting is on (a press turns
    // it off), the …OnObject while it is off.
    engine::Ref<engine::GameObject> SoundOnObject;
    engine::Ref<engine::GameObject> SoundOffObject;
    engine::Ref<engine::GameObject> EffectOnObject;
    engine::Ref<engine::GameObject> EffectOffObject;
    engine::Ref<engine::GameObject> HintOnObject;
    engine::Ref<engine::GameObject> HintOffObject;

    engine::Ref<engine::Text> VersionText;
    engine::Ref<engine::Text> HV_UidText;
    engine::Ref<engine::Text> FB_UidText;
    engine::Ref<engine::Text> FaceBookText;
    engine::Ref<engine::GameObject> presentObj;   // the invitation to log in, while logged out

    engine::Ref<engine::GameObject> languagePopup;
    // One row per language, the same index in all four lists.
    std::vector<engine::Ref<engine::Toggle>> langToggles;
    std::vector<LocaleManager::LOCALE_CODE> langCodes;
    std::vector<engine::Ref<engine::GameObject>> listLocks;
    std::vector<engine::Ref<engine::GameObject>> listCheck;

    std::string strID_FBLogin = "Popup_Button_FB_Login";
    std::string strID_FBLogout = "Popup_Button_FB_Logout";
    engine::Ref<engine::GameObject> txtComingSoon;
    engine::Ref<engine::GameObject> GoogleLoginObj;
    engine::Ref<engine::GameObject> GoogleLogOutObj;
    engine::Ref<UIShareButton> shareButtonScript;

    engine::Ref<engine::GameObject> TestButton;
    std::int32_t testTouchCount = 0;
    // Staff account ids that see the test button: the setting "options.staff-uids", ids
    // separated by commas. Empty by default, so no build shows the button unless configured.
    std::vector<std::string> GreyfenUID;

    engine::Ref<engine::GameObject> btnLanguage;
    engine::Ref<engine::Button> FBButton;

    static void BuildTemplate(engine::GameObject& root);
    // The staff list from the settings.
    static std::vector<std::string> StaffListSetting();

    void ShowPopup();
    void Close();
    void TweenComp() { isTween = false; }
    void TweenCompClose();

    void InitPopup();
    void UpdateLocaleText();
    void ToggleLanguageButton();
    void InitTestButton();
    bool isGreyfenMember(std::string_view uid) const;

    // Switches.
    void SoundOffButton();
    void SoundOnButton();
    void EffectOffButton();
    void EffectOnButton();
    void HintOffButton();
    void HintOnButton();

    // Network-dependent buttons: offline they close the popup and queue the connection popup,
    // then this popup again.
    void FacebookButton();
    void HelpMessageButton();
    void FAQMessageButton();
    void CreditButton();
    // Closes and asks whether to leave the game.
    void QuitButton();

    void OnLanguageButtonClick();
    void OnLanguagePopupClose();
    void OnLanguageSelect(int idx);
    void OnLangChange();
    bool LanguagePanelOpen() const;

    void ClickTestTouch();
    void OnAfterSharingAction(SharingResult result);

private:
    bool quitAsked_ = false;
    // Offline: closes and queues 11 under the connection popup (which shows first).
    bool StepAsideWhenOffline();
};
