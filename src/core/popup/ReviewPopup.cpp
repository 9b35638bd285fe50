/*
 * Runs the two review popups and reports the player's path through them as numbered steps. A shown
 * request sends 0, then 2 when the player goes to the store or 1 when it is closed; closing it
 * queues the apology, which sends 3 when shown, then 4 for later or 5 for contact. The store and
 * contact choices also save the completed review state. Click handlers, apart from the stars, do
 * nothing while isTween is set.
 */
#include "core/popup/ReviewPopup.h"

#include <string>

#include "core/CustomerSupportManager.h"
#include "core/GameConstant.h"
#include "core/GameHooks.h"
#include "core/ui/ShortNote.h"
#include "core/LocalDataManager.h"
#include "core/ServerPicture.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"

namespace {

using D = POPUP_DEFINE;

// The step texts of the review funnel.
void SendStep(std::string_view step) {
    // The hook is optional; with none set, the step is dropped.
    if (GameHooks::reportReviewStep) GameHooks::reportReviewStep(step);
}

void StoreWritten() {
    if (LocalDataManager* local = LocalDataManager::Instance())
        local->SetWriteReviewState(GameConstant::REVIEW_STATE_WRITE_COMPLETE);
}

// A setting that reads as empty gives the fallback.
std::string SettingOr(const char* key, std::string_view fallback) {
    std::string value = engine::Settings::Get(key);
    return value.empty() ? std::string(fallback) : value;
}

} // namespace

// ---- popup 40 ----

std::string ReviewPopup::StorePageURL() {
    const std::string package = ServerPicture::EncodeForUrl(SettingOr("store.package-id", "com.example.dorvane"));
    const Version_PL* version = Version_PL::Instance();
    // With no Version_PL instance the web store link is built, as on a build that isn't for
    // Amazon.
    if (version && version->isAmazon) return SettingOr("store.amazon-link", "amzn://apps/android") + "?p=" + package;
    // Trailing slashes are cut because the path appended below begins with its own; the scheme is
    // added there too, so the setting is a bare host.
    std::string host = SettingOr("store.host", "play.example.com");
    while (!host.empty() && host.back() == '/') host.pop_back();
    return "https://" + host + "/store/apps/details?id=" + package;
}

void ReviewPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ReviewPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 640.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Review", {0.f, 240.f}, {500.f, 80.f}, 44);
    PopupLayout::AddLocaleText(body, "Desc", "Popup_Description_Review", {0.f, 120.f}, {480.f, 120.f}, 30);
    // The row stays inside the frame's inner panel.
    constexpr engine::Vector2 kStarSize{88.f, 88.f};
    for (int i = 0; i < kStars; ++i) {
        // Centres the row on the body: indexes 0 to 4 give x = -190, -95, 0, 95 and 190, so stars
        // 88 wide stand 7 apart. The 2 is the middle index for kStars = 5 and must follow it if
        // the count changes.
        const engine::Vector2 at{(static_cast<float>(i) - 2.f) * 95.f, -20.f};
        // The callback holds a Ref and not the raw pointer, so a click after the popup is gone
        // does nothing.
        PopupLayout::AddButton(body, "StarButton" + std::to_string(i), "review_star_off", at, kStarSize,
                               [ref = engine::Ref<ReviewPopup>(popup), i] {
                                   if (ReviewPopup* live = ref.get()) live->OnStarClick(i);
                               });
        // The lit star lies at the same place as its button and starts hidden; listStarts keeps
        // the stars in index order, which OnStarClick relies on.
        engine::GameObject* lit = PopupLayout::AddImage(body, "Star" + std::to_string(i), "review_star", at, kStarSize)
                                        ->gameObject();
        lit->SetActive(false);
        popup->listStarts.push_back(lit);
    }
    popup->finger = PopupLayout::AddImage(body, "Finger", "tuto_finger", {40.f, -90.f}, {80.f, 80.f})->gameObject();
    engine::Button* rateButton = PopupLayout::AddButton(body, "RateButton", "btn_ok", {0.f, -200.f}, {300.f, 96.f},
                                                        *popup, &ReviewPopup::OnRateItClick);
    PopupLayout::AddLocaleText(*rateButton->gameObject(), "Label", "Popup_Button_Review_Rate", {}, {280.f, 84.f});
    popup->buttonRate = rateButton->gameObject();
    popup->buttonRate->SetActive(false);
    // Wired while still inactive: PopIn only tests that the part exists, so the scale tween is set
    // up for the hidden button too.
    frame.tween->Button1 = popup->buttonRate.get();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 290.f}, {80.f, 80.f},
                                                      *popup, &ReviewPopup::OnCloseClick)
                                   ->gameObject();
}

void ReviewPopup::ShowPopup() {
    if (isTween) return;
    if (!BeginShow(D::POPUP_REVIEW, PopupBlocker::Lobby, &ReviewPopup::OnShowCompleted)) return;
    SendStep("0");
}

// Lights the tapped star and those before it: index 2 gives rate 3, shows stars 0 to 2 and hides 3
// and 4. A lower tap later darkens stars again.
void ReviewPopup::OnStarClick(int index) {
    engine::SetActive(finger, false);
    engine::SetActive(buttonRate, true);
    rate = index + 1;
    for (std::size_t i = 0; i < listStarts.size(); ++i) engine::SetActive(listStarts[i], static_cast<int>(i) <= index);
}

void ReviewPopup::OnRateItClick() {
    if (isTween) return;
    isTween = true;
    OpenAppStore();
}

void ReviewPopup::OpenAppStore() {
    isTween = false;
    SendStep("2");
    // Saved before the URL opens, because opening it can send the app to the background.
    StoreWritten();
    engine::Application::OpenURL(StorePageURL());
    ClosePoup();
}

void ReviewPopup::OnCloseClick() {
    if (isTween) return;
    SendStep("1");
    OpenSorryPopup();
}

void ReviewPopup::OpenSorryPopup() {
    isTween = false;
    // Queued before the close starts, so the apology is already waiting when OnCloseCompleted
    // makes its queue check for the blocker.
    D::Add(D::POPUP_REVIEW_SORRY);
    ClosePoup();
}

void ReviewPopup::ClosePoup() { BeginClose(&ReviewPopup::OnCloseCompleted); }

void ReviewPopup::OnCloseCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

// ---- popup 41 ----

void ReviewSorryPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ReviewSorryPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 560.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Review_Sorry", {0.f, 200.f}, {500.f, 80.f}, 44);
    PopupLayout::AddLocaleText(body, "Desc", "Popup_Description_Review_Sorry", {0.f, 60.f}, {480.f, 160.f}, 30);
    engine::Button* later = PopupLayout::AddButton(body, "LaterButton", "btn_cancel", {-125.f, -160.f},
                                                   {220.f, 90.f}, *popup, &ReviewSorryPopup::OnLaterClick);
    PopupLayout::AddLocaleText(*later->gameObject(), "Label", "Popup_Button_Review_Later", {}, {200.f, 80.f}, 26);
    engine::Button* sure = PopupLayout::AddButton(body, "SureButton", "btn_ok", {125.f, -160.f}, {220.f, 90.f},
                                                  *popup, &ReviewSorryPopup::OnSureClick);
    PopupLayout::AddLocaleText(*sure->gameObject(), "Label", "Popup_Button_Review_Contact", {}, {200.f, 80.f}, 26);
    frame.tween->Button1 = later->gameObject();
    frame.tween->Button2 = sure->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 250.f}, {80.f, 80.f},
                                                      *popup, &ReviewSorryPopup::OnCloseClick)
                                   ->gameObject();
}

void ReviewSorryPopup::ShowPopup() {
    if (isTween) return;
    if (!BeginShow(D::POPUP_REVIEW_SORRY, PopupBlocker::Lobby, &ReviewSorryPopup::OnShowCompleted)) return;
    SendStep("3");
}

// Doesn't call StoreWritten, so putting it off leaves the saved review state as it was.
void ReviewSorryPopup::OnLaterClick() {
    if (isTween) return;
    SendStep("4");
    ClosePopup();
}

void ReviewSorryPopup::OnCloseClick() { OnLaterClick(); }

void ReviewSorryPopup::OnSureClick() {
    if (isTween) return;
    SendStep("5");
    // Saved whether or not the support request opens; when it doesn't, the player gets a short
    // note and the popup closes all the same.
    StoreWritten();
    if (!CustomerSupportManager::ShowSupportRequest()) ShortNote::ShowKey("Option_Note_No_Support_Address");
    ClosePopup();
}

void ReviewSorryPopup::ClosePopup() { BeginClose(&ReviewSorryPopup::OnCloseCompleted); }

void ReviewSorryPopup::OnCloseCompleted() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
