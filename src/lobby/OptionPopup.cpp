/*
 * Builds the lobby's option popup and runs it from opening to closing. ShowPopup has InitPopup
 * copy the current settings, login state and ids into the widgets, then starts the show animation;
 * closing ends in TweenCompClose, which may hand over to the quit question. The switch handlers go
 * through Flip, so the shown face, the global flag and the stored value change together. isTween
 * is the shared lock: the press handlers, apart from Close and the staff test button, do nothing
 * while it is set, and a language change holds it until OnLangChange releases it.
 */
#include "lobby/OptionPopup.h"

#include <algorithm>
#include <cstddef>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/CustomerSupportManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/QuitPopup.h"
#include "core/ui/ShortNote.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using L = LocaleManager::LOCALE_CODE;

void Click() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

// Without a Facebook manager the player counts as logged out, so the popup offers the login and
// leaves the Facebook id blank.
bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}

// A missing version object counts as a release build: the language button stays hidden and only
// the release rows can be chosen.
bool DevBuild() {
    const Version_PL* version = Version_PL::Instance();
    return version && version->isDevVersion;
}

// Release builds offer English and Spanish only.
bool ReleaseRow(int idx) { return idx == 0 || idx == 6; }


void SendOptionEvent(std::string_view idStr) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventOptionPopup(idStr);
}

// Both faces of a switch lie in the same place, so one must be hidden whenever the other shows;
// deriving both states from one bool keeps them opposite.
void ShowFaces(const engine::Ref<engine::GameObject>& offFace, const engine::Ref<engine::GameObject>& onFace,
               bool settingOn) {
    engine::SetActive(offFace, settingOn);
    engine::SetActive(onFace, !settingOn);
}

// A switch set: its faces, its flag and its stored value (0 on, 1 off).
void Flip(const engine::Ref<engine::GameObject>& offFace, const engine::Ref<engine::GameObject>& onFace, bool& flag,
          void (LocalDataManager::*store)(int), bool on) {
    ShowFaces(offFace, onFace, on);
    flag = on;
    // The setter comes in as a member pointer, which lets the three switches share this function.
    // Without the data manager the face and the flag still change, but nothing is stored.
    if (LocalDataManager* local = LocalDataManager::Instance()) (local->*store)(on ? 0 : 1);
}

// One switch: both faces in one place, the press shows the face of what a press does next.
struct SwitchFaces {
    engine::Ref<engine::GameObject> off; // shown while the setting is on
    engine::Ref<engine::GameObject> on;  // shown while it is off
};
// The handlers sit crosswise to the faces. The off face, visible while the setting is on, gets
// turnOn; for music that is SoundOnButton, which switches the music off. The on face gets turnOff,
// here SoundOffButton, which switches it on. Swapping the two arguments would make each press set
// the state that already holds.
SwitchFaces AddSwitch(engine::GameObject& body, OptionPopup& popup, const std::string& name, engine::Vector2 at,
                      const std::string& sprite, void (OptionPopup::*turnOff)(), void (OptionPopup::*turnOn)()) {
    engine::GameObject* place = PopupLayout::Place(body, name, at, {170.f, 170.f});
    SwitchFaces faces;
    faces.off = PopupLayout::AddButton(*place, name + "OffButton", sprite + "_on", {}, {150.f, 150.f}, popup, turnOn)
                    ->gameObject();
    faces.on = PopupLayout::AddButton(*place, name + "OnButton", sprite + "_off", {}, {150.f, 150.f}, popup, turnOff)
                   ->gameObject();
    return faces;
}

engine::Button* AddLabelledButton(engine::GameObject& body, OptionPopup& popup, const std::string& name,
                                  const std::string& sprite, engine::Vector2 at, engine::Vector2 size,
                                  const std::string& key, void (OptionPopup::*onClick)()) {
    engine::Button* button = PopupLayout::AddButton(body, name, sprite, at, size, popup, onClick);
    // The label is inset by 20 in width and 12 in height, so a 270 x 90 button gets a 250 x 78
    // text area. Being a child of the button, it moves and hides with it.
    PopupLayout::AddLocaleText(*button->gameObject(), "Label", key, {}, {size.x - 20.f, size.y - 12.f}, 28);
    return button;
}

// Builds the list of languages as a panel inside the popup's body. Which rows are locked, checked
// or pressable is not decided here: ToggleLanguageButton sets that on each opening and around each
// language change.
void BuildLanguagePanel(engine::GameObject& body, OptionPopup& popup) {
    engine::GameObject* panel = PopupLayout::Place(body, "LanguagePopup", {0.f, 0.f}, {600.f, 860.f});
    panel->AddComponent<engine::Image>()->sprite = "popup_bg";
    popup.languagePopup = panel;
    PopupLayout::AddLocaleText(*panel, "Title", "Popup_Title_Option_Language", {0.f, 360.f}, {500.f, 70.f}, 40);
    // The order matters: ReleaseRow knows its two languages only by index, 0 for en and 6 for es.
    // Inserting or moving a code here without changing ReleaseRow would offer the wrong languages.
    const L codes[] = {L::en, L::de, L::it, L::fr, L::pt, L::ru, L::es, L::ja, L::ko, L::zh};
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        const L code = codes[i];
        const float x = i % 2 == 0 ? -140.f : 140.f;
        // Two columns, filled left to right, with integer division giving the line. Index 6 is
        // even, so x is -140, and 6 / 2 = 3 lines down gives y = 250 - 315 = -65. The last row,
        // index 9, ends at y = -170, above the coming-soon text at -290.
        const float y = 250.f - static_cast<float>(i / 2) * 105.f;
        const std::string name = LocaleManager::LocaleCodeName(code);
        engine::GameObject* row = PopupLayout::Place(*panel, "Lang_" + name, {x, y}, {260.f, 90.f});
        auto* back = row->AddComponent<engine::Image>();
        back->sprite = "btn_language";
        auto* toggle = row->AddComponent<engine::Toggle>();
        toggle->targetGraphic = back;
        engine::GameObject* check = PopupLayout::Place(*row, "Check", {-95.f, 0.f}, {50.f, 50.f});
        auto* checkImage = check->AddComponent<engine::Image>();
        checkImage->sprite = "icon_check";
        // The mark lies over the row, so it must let presses through to the toggle beneath it.
        checkImage->raycastTarget = false;
        // As the toggle's graphic, the mark is drawn only while the toggle is on. The lock below
        // uses the same spot, and ToggleLanguageButton activates just one of the two objects.
        toggle->graphic = checkImage;
        engine::GameObject* lock = PopupLayout::Place(*row, "Lock", {-95.f, 0.f}, {50.f, 50.f});
        lock->AddComponent<engine::Image>()->sprite = "icon_lock";
        PopupLayout::AddLocaleText(*row, "Label", "Option_Language_" + name, {25.f, 0.f}, {190.f, 80.f}, 28);
        const int idx = static_cast<int>(i);
        // The listener holds a Ref instead of the bare pointer, so a call after the popup is gone
        // does nothing. A toggle also reports being switched off; only the switch to on counts as
        // a choice. idx is captured by value because the loop variable does not outlive the loop.
        toggle->onValueChanged.AddListener([ref = engine::Ref<OptionPopup>(&popup), idx](bool on) {
            if (OptionPopup* live = ref.get(); live && on) live->OnLanguageSelect(idx);
        });
        // The four lists are filled together, once per row, so that one index means the same
        // language in each of them.
        popup.langToggles.push_back(toggle);
        popup.langCodes.push_back(code);
        popup.listLocks.push_back(lock);
        popup.listCheck.push_back(check);
    }
    popup.txtComingSoon =
        PopupLayout::AddLocaleText(*panel, "ComingSoon", "Popup_Description_Option_Coming_Soon", {0.f, -290.f},
                                   {520.f, 60.f}, 26)
            ->gameObject();
    PopupLayout::AddButton(*panel, "LanguageCloseButton", "btn_close", {245.f, 345.f}, {80.f, 80.f}, popup,
                           &OptionPopup::OnLanguagePopupClose);
}

} // namespace

// Splits the setting at commas, strips spaces at both ends of each piece and drops empty pieces: "
// a1, b2,," gives "a1" and "b2". Each id is copied into its own string, so the result does not
// depend on the setting's text. Dropping empty pieces also keeps an account with an empty id from
// matching the list.
std::vector<std::string> OptionPopup::StaffListSetting() {
    std::vector<std::string> ids;
    const std::string text = engine::Settings::Get("options.staff-uids");
    for (std::string_view id : NumberText::Split(text, ',')) {
        while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
        if (!id.empty()) ids.emplace_back(id);
    }
    return ids;
}

// Creates the widgets and wires their handlers, but leaves everything that depends on the player,
// the build or the language to InitPopup and UpdateLocaleText, which run on opening.
void OptionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<OptionPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 1000.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Option", {0.f, 430.f}, {460.f, 80.f}, 46);

    const SwitchFaces sound = AddSwitch(body, *popup, "Sound", {-200.f, 290.f}, "btn_option_music",
                                        &OptionPopup::SoundOffButton, &OptionPopup::SoundOnButton);
    popup->SoundOffObject = sound.off;
    popup->SoundOnObject = sound.on;
    const SwitchFaces effect = AddSwitch(body, *popup, "Effect", {0.f, 290.f}, "btn_option_effect",
                                         &OptionPopup::EffectOffButton, &OptionPopup::EffectOnButton);
    popup->EffectOffObject = effect.off;
    popup->EffectOnObject = effect.on;
    const SwitchFaces hint = AddSwitch(body, *popup, "Hint", {200.f, 290.f}, "btn_option_hint",
                                       &OptionPopup::HintOffButton, &OptionPopup::HintOnButton);
    popup->HintOffObject = hint.off;
    popup->HintOnObject = hint.on;

    engine::Button* fb = PopupLayout::AddButton(body, "FBButton", "btn_login", {0.f, 140.f}, {400.f, 96.f}, *popup,
                                                &OptionPopup::FacebookButton);
    popup->FBButton = fb;
    // Created without text because the wording depends on the login state; UpdateLocaleText fills
    // it on opening and again after a language change.
    popup->FaceBookText = PopupLayout::AddText(*fb->gameObject(), "Label", "", {}, {380.f, 84.f}, 32);
    popup->presentObj = PopupLayout::AddImage(*fb->gameObject(), "Present", "icon_present", {190.f, 35.f},
                                              {60.f, 60.f})->gameObject();
    // These two share the login button's position and size. InitPopup hides both on every opening,
    // which leaves the spot to FBButton.
    popup->GoogleLoginObj = PopupLayout::Place(body, "GoogleLogin", {0.f, 140.f}, {400.f, 96.f});
    popup->GoogleLogOutObj = PopupLayout::Place(body, "GoogleLogOut", {0.f, 140.f}, {400.f, 96.f});

    UIShareButton* share = UIShareButton::Build(body, {0.f, 30.f}, {400.f, 96.f});
    popup->shareButtonScript = share;

    AddLabelledButton(body, *popup, "HelpButton", "btn_option_menu", {-145.f, -85.f}, {270.f, 90.f},
                      "Popup_Button_Option_Help", &OptionPopup::HelpMessageButton);
    AddLabelledButton(body, *popup, "FAQButton", "btn_option_menu", {145.f, -85.f}, {270.f, 90.f},
                      "Popup_Button_Option_FAQ", &OptionPopup::FAQMessageButton);
    popup->btnLanguage = AddLabelledButton(body, *popup, "LanguageButton", "btn_option_menu", {-145.f, -190.f},
                                           {270.f, 90.f}, "Popup_Button_Option_Language",
                                           &OptionPopup::OnLanguageButtonClick)
                             ->gameObject();
    AddLabelledButton(body, *popup, "CreditButton", "btn_option_menu", {145.f, -190.f}, {270.f, 90.f},
                      "Popup_Button_Option_Credit", &OptionPopup::CreditButton);

    // The version and the two ids are blank until InitPopup writes them. It does so on every
    // opening, so a login or logout in between is picked up.
    popup->VersionText = PopupLayout::AddText(body, "VersionText", "", {0.f, -290.f}, {560.f, 44.f}, 26);
    popup->HV_UidText = PopupLayout::AddText(body, "HV_UidText", "", {0.f, -335.f}, {560.f, 44.f}, 26);
    popup->FB_UidText = PopupLayout::AddText(body, "FB_UidText", "", {0.f, -380.f}, {560.f, 44.f}, 26);

    AddLabelledButton(body, *popup, "QuitButton", "btn_option_menu", {0.f, -445.f}, {270.f, 80.f},
                      "Popup_Button_Option_Quit", &OptionPopup::QuitButton);

    // No sound and no animation guard: staff tap it quickly.
    popup->TestButton = PopupLayout::AddButton(body, "TestButton", "btn_dev", {-250.f, 430.f}, {90.f, 70.f}, *popup,
                                               &OptionPopup::ClickTestTouch)
                            ->gameObject();

    BuildLanguagePanel(body, *popup);
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 460.f}, {80.f, 80.f},
                                                      *popup, &OptionPopup::Close)
                                   ->gameObject();
    // The staff list is read once, while the template is built; a later change of the setting does
    // not reach a list that is already filled.
    popup->GreyfenUID = StaffListSetting();
    // The share sheet's answer closes the popup when the reward popup or the connection popup follows.
    share->SetAfterSharingAction([ref = engine::Ref<OptionPopup>(popup)](SharingResult result) {
        if (OptionPopup* live = ref.get()) live->OnAfterSharingAction(result);
    });
}

// ---- opening and closing ----

void OptionPopup::ShowPopup() {
    // A second request during an animation is dropped before it can send events or reset the
    // widgets.
    if (isTween) return;
    if (FacebookManager* social = FacebookManager::Instance()) social->HardwareShareAppEvent(kOpenedStep);
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(1);
    // The widgets are brought up to date before the show begins, so the popup does not appear with
    // the faces, ids or open language panel of its last use.
    InitPopup();
    // When the show is refused, neither the hint event is sent nor the login label updated.
    // Otherwise TweenComp releases isTween once the animation has ended.
    if (!BeginShow(D::POPUP_LOBBYOPTION, PopupBlocker::Lobby, &OptionPopup::TweenComp)) return;
    SendOptionEvent(G::isHint ? "KEEP-ON" : "KEEP-OFF");
    UpdateLocaleText();
}

void OptionPopup::Close() { BeginClose(&OptionPopup::TweenCompClose); }

void OptionPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    if (quitAsked_) {
        // Cleared before the question is shown, so that the next ordinary close does not ask it
        // again.
        quitAsked_ = false;
        if (QuitPopup* quit = QuitPopup::Instance()) quit->ShowPopup();
    }
}

void OptionPopup::QuitButton() {
    if (isTween) return;
    Click();
    quitAsked_ = true; // the quit question follows once this popup is gone
    Close();
}

// Resets the popup to the current state: language panel closed, language rows and staff button
// re-evaluated, faces taken from the global flags, ids and login extras refreshed. It only reads
// the settings; nothing is stored here.
void OptionPopup::InitPopup() {
    engine::SetActive(languagePopup, false);
    ToggleLanguageButton();
    InitTestButton();

    ShowFaces(SoundOffObject, SoundOnObject, G::isBGM);
    ShowFaces(EffectOffObject, EffectOnObject, G::isEffect);
    ShowFaces(HintOffObject, HintOnObject, G::isHint);

    const bool loggedIn = LoggedIn();
    engine::SetActive(presentObj, !loggedIn);
    // The same event is sent with 0 when the login offer is merely displayed and with 1 when
    // FacebookButton starts a login.
    if (!loggedIn)
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFBLOGIN(kLoginLocation, 0);

    const Version_PL* version = Version_PL::Instance();
    if (engine::Text* text = VersionText.get()) text->text = version ? version->versionString : std::string();
    const LocalDataManager* local = LocalDataManager::Instance();
    if (engine::Text* text = HV_UidText.get()) text->text = "HV UID : " + (local ? local->GetHVUID() : std::string());
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // The id appears only when a user record exists, it carries a Facebook id and the player is
    // logged in now; an id left in the record after a logout stays hidden.
    if (engine::Text* text = FB_UidText.get())
        text->text = user && !user->fb_uid.empty() && loggedIn ? "FB UID : " + user->fb_uid : std::string();

    engine::SetActive(GoogleLoginObj, false);
    engine::SetActive(GoogleLogOutObj, false);
    engine::SetActive(btnLanguage, DevBuild());
    // The login button stays visible for players who fail the age check but takes no presses.
    if (engine::Button* button = FBButton.get()) button->interactable = GoogleFamilyPolicyManager::IsOver13Age();
}

void OptionPopup::UpdateLocaleText() {
    engine::Text* label = FaceBookText.get();
    if (!label) return;
    if (const LocaleManager* locale = LocaleManager::Instance())
        locale->SetString(label, LoggedIn() ? strID_FBLogout : strID_FBLogin);
}

// ---- switches ----

void OptionPopup::SoundOffButton() {
    if (isTween) return;
    // The flag is switched on before the music is requested, so the request already runs under the
    // new setting. A lobbyBGMIDX of 0 picks LOBBY_BGM, any other value LOBBY_BGM_2.
    Flip(SoundOffObject, SoundOnObject, G::isBGM, &LocalDataManager::SetBgmData, true);
    AudioManager::PlayBGM(G::lobbyBGMIDX != 0 ? SoundCommon::LOBBY_BGM_2 : SoundCommon::LOBBY_BGM, true);
    Click();
}

void OptionPopup::SoundOnButton() {
    if (isTween) return;
    Click();
    Flip(SoundOffObject, SoundOnObject, G::isBGM, &LocalDataManager::SetBgmData, false);
    AudioManager::StopAll();
}

void OptionPopup::EffectOffButton() {
    if (isTween) return;
    Click(); // still off: silent
    Flip(EffectOffObject, EffectOnObject, G::isEffect, &LocalDataManager::SetEffectData, true);
}

void OptionPopup::EffectOnButton() {
    if (isTween) return;
    Click();
    // The click comes before the flip, while effects are still on, so switching them off is itself
    // still heard.
    Flip(EffectOffObject, EffectOnObject, G::isEffect, &LocalDataManager::SetEffectData, false);
}

void OptionPopup::HintOffButton() {
    if (isTween) return;
    Click();
    SendOptionEvent("ON");
    Flip(HintOffObject, HintOnObject, G::isHint, &LocalDataManager::SetHintData, true);
}

void OptionPopup::HintOnButton() {
    if (isTween) return;
    Click();
    SendOptionEvent("OFF");
    Flip(HintOffObject, HintOnObject, G::isHint, &LocalDataManager::SetHintData, false);
}

// ---- buttons that need the network ----

bool OptionPopup::StepAsideWhenOffline() {
    // Returns true when the press has been dealt with here, in which case the caller must stop.
    // Both popups are queued only after Close has been called: this one so that the player comes
    // back to the options, the connection popup so that it is seen first.
    if (!NetworkManager::IsOffLine()) return false;
    Close();
    D::Add(D::POPUP_LOBBYOPTION);
    D::Add(D::POPUP_CONNECTION);
    return true;
}

void OptionPopup::FacebookButton() {
    if (isTween) return;
    Click();
    if (StepAsideWhenOffline()) return;
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    if (social->isFBLogin) {
        NetworkManager* network = NetworkManager::Instance();
        // Set before the logout call, so whatever the logout triggers already finds the flag
        // raised.
        if (network) network->fbLogoutFlag = true;
        social->CallFBLogout();
        if (network) network->ShowLoadingAnimation(false, false);
        // The label still says logout at this point; closing avoids showing it, and the next
        // ShowPopup writes the login text.
        Close();
        return;
    }
    social->SendAppEventFBLOGIN(kLoginLocation, 1);
    social->CallFBLogin();
}

void OptionPopup::HelpMessageButton() {
    if (isTween) return;
    Click();
    if (StepAsideWhenOffline()) return;
    // When no support request could be opened, the player gets a short note, so the press does not
    // end in silence. FAQMessageButton handles the help centre the same way.
    if (!CustomerSupportManager::ShowSupportRequest()) ShortNote::ShowKey("Option_Note_No_Support_Address");
}

void OptionPopup::FAQMessageButton() {
    if (isTween) return;
    Click();
    if (StepAsideWhenOffline()) return;
    if (!CustomerSupportManager::ShowHelpCenter()) ShortNote::ShowKey("Option_Note_No_Help_Center");
}

// Only shows a note, so unlike the buttons above it works offline and skips StepAsideWhenOffline.
void OptionPopup::CreditButton() {
    if (isTween) return;
    Click();
    ShortNote::ShowKey("Option_Note_Credits");
}

// ---- the language list ----

void OptionPopup::OnLanguageButtonClick() {
    if (isTween) return;
    Click();
    engine::SetActive(languagePopup, true);
}

void OptionPopup::OnLanguagePopupClose() {
    if (isTween) return;
    engine::SetActive(languagePopup, false);
}

// Reads the panel's own active flag, which says nothing about whether the popup around it is
// visible.
bool OptionPopup::LanguagePanelOpen() const {
    const engine::GameObject* panel = languagePopup.get();
    return panel && panel->activeSelf();
}

void OptionPopup::ToggleLanguageButton() {
    engine::SetActive(txtComingSoon, false);
    const LocaleManager* locale = LocaleManager::Instance();
    const bool dev = DevBuild();
    // The smallest of the four sizes bounds the loop, so lists of unequal length cannot be read
    // past their end.
    const std::size_t rows = std::min({langCodes.size(), langToggles.size(), listLocks.size(), listCheck.size()});
    for (std::size_t i = 0; i < rows; ++i) {
        bool available = false;
        if (dev) {
            // In developer builds a row is available when the server reports a nonzero version for
            // its language. Without a locale manager every row is locked, and a single locked row
            // is enough to show the coming-soon text.
            available = locale && locale->GetServerLanguageVersion(langCodes[i]) != 0;
            if (!available) engine::SetActive(txtComingSoon, true);
        } else {
            available = ReleaseRow(static_cast<int>(i));
        }
        engine::SetActive(listLocks[i], !available);
        engine::SetActive(listCheck[i], available);
        if (engine::Toggle* toggle = langToggles[i].get()) {
            toggle->interactable = available;
            // Set without notifying: an ordinary change would call OnLanguageSelect from inside
            // this refresh. A row is switched on only if it is available and is the current
            // language.
            toggle->SetIsOnWithoutNotify(available && locale && langCodes[i] == locale->LocaleCode());
        }
    }
}

void OptionPopup::OnLanguageSelect(int idx) {
    if (!DevBuild() && !ReleaseRow(idx)) return;
    if (isTween) return;
    // A row index from a script or a stale binding: no such language.
    if (idx < 0 || static_cast<std::size_t>(idx) >= langCodes.size()) {
        engine::Debug::LogWarning(engine::Format("[OPTION] no language row {0}", idx));
        return;
    }
    LocaleManager* locale = LocaleManager::Instance();
    if (!locale) return;
    // From here the popup takes no presses until OnLangChange clears the flag. The missing-manager
    // case has returned above, so it cannot leave the lock set.
    isTween = true;
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(true, true);
    // The locale has not changed yet, so this moves the mark from the pressed row back to the
    // current language until the change is complete.
    ToggleLanguageButton();
    // Subscribed before the change is requested, so the notice is received even if it comes during
    // ChangeLocale itself.
    locale->SubscribeLocaleChange(this, &OptionPopup::OnLangChange);
    locale->ChangeLocale(langCodes[static_cast<std::size_t>(idx)], false);
}

void OptionPopup::OnLangChange() {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
    // Must be cleared before OnLanguagePopupClose at the end, which returns early while isTween is
    // set and would leave the panel open.
    isTween = false;
    // The subscription serves one change only; if it stayed, a locale change made elsewhere would
    // run this handler too.
    if (LocaleManager* locale = LocaleManager::Instance()) locale->UnsubscribeLocaleChange(this, &OptionPopup::OnLangChange);
    ToggleLanguageButton();
    UpdateLocaleText();
    OnLanguagePopupClose();
}

// ---- the staff test button ----

bool OptionPopup::isGreyfenMember(std::string_view uid) const {
    return std::find(GreyfenUID.begin(), GreyfenUID.end(), uid) != GreyfenUID.end();
}

void OptionPopup::InitTestButton() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    if (user && isGreyfenMember(user->hv_uid)) {
        // The count starts over on each opening, so taps from an earlier visit do not add up.
        testTouchCount = 0;
        engine::SetActive(TestButton, true);
        return;
    }
    engine::SetActive(TestButton, false);
}

void OptionPopup::ClickTestTouch() {
    // Counts before comparing: taps one to four give 1 to 4, all below 5, and return. The fifth
    // gives 5, resets the count and toggles the panel, so five more taps toggle it back.
    if (++testTouchCount < kTestTouches) return;
    testTouchCount = 0;
    // The panel on (with the debug console started) or off again.
    if (Lobby* lobby = Lobby::Existing()) lobby->ToggleStaffCheatPanel();
    else engine::Debug::LogWarning("[OPTION] no lobby for the cheat panel");
}

void OptionPopup::OnAfterSharingAction(SharingResult result) {
    engine::Debug::Log(engine::Format("호출 결과 : {0}", SharingResultName(result)));
    // For the other results the popup stays open, since no further popup takes its place.
    if (result == SharingResult::SuccessWithReward || result == SharingResult::NotwrkNotReachable) Close();
}
