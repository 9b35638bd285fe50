/*
 * Grants a spell of unlimited lives and shows the popup announcing it, with one set of template
 * bodies serving both the lobby and the in-level class. ShowPopup raises the blocker, applies the
 * grant through InitPopup and starts the opening tween, which ends in TweenComp. Close starts the
 * closing tween, which ends in TweenCompClose. ShowPopup and Close both return early while isTween
 * is set, and T::kInLevel picks the blocker, the way time is added and what is reported.
 */
#include "economy/FreeLifePopup.h"

#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

constexpr PopupBlocker BlockerOf(bool inLevel) { return inLevel ? PopupBlocker::Scene : PopupBlocker::Lobby; }

// Falls back to "0" when there is no network manager or no user info yet, so the report can still
// be sent.
std::string LevelReachedText() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return std::to_string(user ? user->game_level : 0);
}

bool DevBuild() {
    const Version_PL* version = Version_PL::Instance();
    return version && version->isDevVersion;
}

template <class T>
void BuildFreeLifeTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 460.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Title", "Popup_Title_Free_Life", {0.f, 170.f}, {520.f, 70.f}, 40);
    engine::GameObject* heart = PopupLayout::Place(*frame.MainBG, "InfiniteLife", {0.f, 70.f}, {110.f, 110.f});
    heart->AddComponent<engine::Image>()->sprite = "icon_heart";
    PopupLayout::AddText(*heart, "Infinite", "∞", {0.f, 0.f}, {100.f, 100.f}, 48);
    PopupLayout::AddLocaleText(*frame.MainBG, "Desc", "Popup_Description_Free_Life", {0.f, -40.f}, {520.f, 110.f});
    // The OK and close buttons both run Close; neither affects the grant, which was made on
    // opening.
    frame.tween->Button1 =
        PopupLayout::AddOKButton<T>(*frame.MainBG, {0.f, -160.f}, {240.f, 90.f}, *popup, &T::Close)->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton<T>(*frame.MainBG, "CloseButton", "btn_close", {270.f, 200.f},
                                                      {80.f, 80.f}, *popup, &T::Close)
                                   ->gameObject();
}

} // namespace

template <class T>
void FreeLifeBase<T>::ShowPopup() {
    // This test must stay ahead of InitPopup, because each run of InitPopup adds free time again.
    if (this->isTween) return;
    PopupParts::ShowBlocker(BlockerOf(T::kInLevel));
    // The hour is given when the popup opens, not when it closes.
    InitPopup();
    this->BeginShow(POPUP_DEFINE::POPUP_FREELIFE, BlockerOf(T::kInLevel), &T::TweenComp);
}

template <class T>
void FreeLifeBase<T>::InitPopup() {
    LifeManager* lives = LifeManager::Instance();
    const bool dev = DevBuild();
    if (lives) {
        // The tick is initialised only when no free time is flagged as running. The time below is
        // added either way, so 600 seconds left become 600 + 3600 = 4200 outside a dev build.
        if (lives->isFreeLife != 1) {
            lives->InitLifeTick();
            lives->isFreeLife = 1;
        }
        if constexpr (T::kInLevel) {
            lives->freeFeedTime += kFreeSeconds;
            if (dev) lives->freeFeedTime = GameConstant::INFINITY_LIFE_DEV;
        } else {
            lives->freeFeedTime += dev ? GameConstant::INFINITY_LIFE_DEV : kFreeSeconds;
        }
    }
    // The server is told but not waited for: the hour stands even if the command fails.
    if (NetworkManager* network = NetworkManager::Instance()) network->SetEarnFreeLifeForFirstZeroLife();

    int location = 0;
    if constexpr (T::kInLevel) {
        // lifeLocation exists only in the in-level class, hence the cast inside the constexpr
        // branch. The report gets 3 for kFromLevelInfo, 1 for another in-level origin such as
        // kFromLevelFail, and 0 from the lobby.
        location = static_cast<T*>(this)->lifeLocation == InGameFreeLifePopup::kFromLevelInfo ? 3 : 1;
    } else {
        // The launch report names a running free hour; the hour's end clears the flag.
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFreeLifeUp(1);
    }
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventFreeLife(location, LevelReachedText(), "NULL");
    engine::Debug::Log("[LIFE] the free hour of unlimited lives is granted");
}

template <class T>
void FreeLifeBase<T>::TweenComp() {
    this->isTween = false;
}

template <class T>
void FreeLifeBase<T>::Close() {
    if (this->isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    this->BeginClose(&T::TweenCompClose);
}

template <class T>
void FreeLifeBase<T>::TweenCompClose() {
    this->FinishClose();
    PopupParts::HideBlockerWhenQueueEmpty(BlockerOf(T::kInLevel));
}

// The header declares both instantiations extern, so the member bodies other files link against
// come from here.
template class FreeLifeBase<FreeLifePopup>;
template class FreeLifeBase<InGameFreeLifePopup>;

void FreeLifePopup::BuildTemplate(engine::GameObject& root) { BuildFreeLifeTemplate<FreeLifePopup>(root); }

void InGameFreeLifePopup::BuildTemplate(engine::GameObject& root) {
    BuildFreeLifeTemplate<InGameFreeLifePopup>(root);
}

void InGameFreeLifePopup::SetLifeLocation(int location) {
    // Without an instance the call does nothing. A stored value stays until the next call, so each
    // opener has to set its own.
    if (InGameFreeLifePopup* popup = Instance()) popup->lifeLocation = location;
}
