#include "session/LevelFailPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/FreeLifePopup.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "economy/StartItemAdvice.h"
#include "engine/Animator.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Observable.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "session/InGameLoadingPopup.h"
#include "social/FacebookManager.h"
#include "social/ScrollFriendRankView.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

engine::GameObject* AddImage(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                             engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = false;
    return object;
}

// A retry button's pulse: idle until the hat fall is over, then the pulse loops.
engine::Animator* AddRetryPulse(engine::GameObject& button) {
    auto* animator = button.AddComponent<engine::Animator>();
    animator->AddState("Idle", 1.f, true);
    animator->AddState(std::string(LevelFailPopup::kRetryPulseState), 1.f, true);
    return animator;
}

// A hat's fall: one clip per streak step, started by its bool.
engine::Animator* AddHatFall(engine::GameObject& fx) {
    auto* animator = fx.AddComponent<engine::Animator>();
    animator->AddState("Idle", 1.f, true);
    for (int step = 1; step <= 3; ++step) {
        const std::string flag = std::string(LevelFailPopup::kHatFallBool) + std::to_string(step);
        animator->AddParameter(flag, engine::Animator::ParamType::Bool);
        animator->AddState(flag, 1.f);
        animator->AddTransition("Idle", flag, {engine::Animator::Condition::BoolIs(flag, true)});
    }
    return animator;
}

// One frame of the popup: the frame with medals or the one without. Each has its own retry
// button and the place where the hats fall.
struct FailFrame {
    engine::GameObject* root = nullptr;
    engine::GameObject* hatPivot = nullptr;
    engine::GameObject* retryButton = nullptr;
    engine::Animator* retryPulse = nullptr;
};

FailFrame BuildFailFrame(engine::GameObject& body, LevelFailPopup& popup, const char* name) {
    FailFrame frame;
    frame.root = engine::GameObject::CreateUI(name, &body);
    PopupLayout::Stretch(*frame.root);
    engine::Button* retry = PopupLayout::AddButton(*frame.root, "RetryButton", "btn_retry", {0.f, -275.f},
                                                   {300.f, 100.f}, popup, &LevelFailPopup::RetryButton);
    PopupLayout::AddLocaleText(*retry->gameObject(), "Label", "Popup_Button_Level_Fail_Retry", {0.f, 0.f},
                               {280.f, 90.f}, 40);
    frame.retryButton = retry->gameObject();
    frame.retryPulse = AddRetryPulse(*retry->gameObject());
    frame.hatPivot = PopupLayout::Place(*frame.root, "HatPivot", {0.f, 150.f}, {0.f, 0.f});
    return frame;
}

} // namespace

void LevelFailPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LevelFailPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 800.f});
    engine::GameObject& body = *frame.MainBG;
    popup->friendStrip = ScrollFriendRankView::Build(body, {0.f, -512.f}, {600.f, 216.f});
    popup->levelText = PopupLayout::AddText(body, "LevelText", "", {0.f, 315.f}, {480.f, 70.f}, 48);
    PopupLayout::AddLocaleText(body, "FailText", "Popup_Description_Level_Fail", {0.f, 245.f}, {520.f, 60.f}, 34);

    // Without medals: the broken heart of the life this play cost.
    const FailFrame noMedal = BuildFailFrame(body, *popup, "NoMedalFrame");
    AddImage(*noMedal.root, "BrokenHeart", "icon_heart_broken", {0.f, -10.f}, {170.f, 170.f});
    PopupLayout::AddLocaleText(*noMedal.root, "LifeText", "Popup_Description_Level_Fail_Life", {0.f, -145.f},
                               {520.f, 60.f}, 30);
    popup->noMedalFrame = noMedal.root;
    popup->goPivotHatNoMedal = noMedal.hatPivot;
    popup->animatorNoMedalRetryBtn = noMedal.retryPulse;

    // With medals: the consolation of a failed frontier play.
    const FailFrame medal = BuildFailFrame(body, *popup, "MedalFrame");
    PopupLayout::AddLocaleText(*medal.root, "MedalTitle", "Popup_Description_Level_Fail_Medal", {0.f, 70.f},
                               {520.f, 50.f}, 30);
    engine::GameObject* medalRow = PopupLayout::Place(*medal.root, "MedalRow", {0.f, -50.f}, {400.f, 120.f});
    AddImage(*medalRow, "MedalIcon", "icon_medal", {-90.f, 0.f}, {100.f, 100.f});
    popup->medalNumText = PopupLayout::AddText(*medalRow, "MedalNumText", "", {20.f, 0.f}, {120.f, 80.f}, 48);
    popup->MedalTagObject = AddImage(*medalRow, "MedalTag", "medal_tag", {115.f, 38.f}, {84.f, 38.f});
    popup->medalBuffNumText =
        PopupLayout::AddText(*medalRow, "MedalBuffNumText", "", {110.f, -16.f}, {110.f, 50.f}, 30);
    popup->ItemBuff = AddImage(*medalRow, "ItemBuff", "icon_medal_buff", {-160.f, 40.f}, {56.f, 56.f});
    popup->MedalAni_A = AddImage(*medal.root, "MedalAni_A", "fx_medal", {-200.f, -50.f}, {60.f, 60.f});
    popup->MedalAni_B = AddImage(*medal.root, "MedalAni_B", "fx_medal", {200.f, -50.f}, {60.f, 60.f});
    popup->medalFrame = medal.root;
    popup->goPivotHatMedal = medal.hatPivot;
    popup->animatorMedalRetryBtn = medal.retryPulse;

    // The streak's hats, moved under the frame shown when a streak step was lost.
    engine::GameObject* hats = PopupLayout::Place(*noMedal.hatPivot, "HatFX", {0.f, 0.f}, {0.f, 0.f});
    popup->goPivotHatFX = hats;
    for (std::size_t i = 0; i < 2; ++i) {
        const float x = i == 0 ? -70.f : 70.f;
        popup->goHatCover[i] =
            AddImage(*hats, "HatCover" + std::to_string(i + 1), "fail_hat", {x, 0.f}, {110.f, 110.f});
        engine::GameObject* fx = PopupLayout::Place(*hats, "HatFX" + std::to_string(i + 1), {x, 0.f}, {0.f, 0.f});
        AddHatFall(*fx);
        popup->goHatFXs[i] = fx;
    }

    frame.tween->Button1 = medal.retryButton;
    frame.tween->Button2 = noMedal.retryButton;
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 370.f}, {80.f, 80.f},
                                                      *popup, &LevelFailPopup::Close)
                                   ->gameObject();
}

// ---- opening ----

void LevelFailPopup::ShowPopup() {
    if (isTween) return;
    G::recommed_retry_count += 1;
    InitPopup();
    if (!BeginShow(D::POPUP_LEVELFAIL, PopupBlocker::Scene, &LevelFailPopup::TweenComp)) return;
    if (ScrollFriendRankView* strip = friendStrip.get()) strip->SetLevel(G::NowPlayLevel);
    CountRepeatedFailure();
    AudioManager::PlayBGM(SoundCommon::INGAME_FAIL_POPUP, true);
    engine::Debug::Log(
        engine::Format("[LevelFailPopup] level {0} failed, {1} time(s) in a row", G::NowPlayLevel, G::lastFailedCount));
}

void LevelFailPopup::CountRepeatedFailure() {
    if (G::lastFailedLevel != G::NowPlayLevel) {
        G::lastFailedLevel = G::NowPlayLevel;
        G::lastFailedCount = 1;
        // This play's failure is counted: the popup back from the life shop adds nothing.
        counted = true;
    } else if (!counted) {
        G::lastFailedCount += 1;
        counted = true;
    }
}

void LevelFailPopup::InitPopup() {
    SetActive(MedalAni_A, false);
    SetActive(MedalAni_B, false);
    SetActive(MedalTagObject, false);
    for (const engine::Ref<engine::GameObject>& hat : goHatCover) SetActive(hat, false);
    const LifeManager* lives = LifeManager::Instance();
    SetActive(ItemBuff, lives && lives->isMedalBuff == 1);

    const MedalPoint::FailMedals medals = MedalPoint::ApplyFail(medalPending);
    SetActive(medalFrame, medals.eligible);
    SetActive(noMedalFrame, !medals.eligible);
    if (medals.eligible) {
        if (engine::Text* points = medalNumText.get()) points->text = std::to_string(medals.points);
        if (engine::Text* bonus = medalBuffNumText.get()) bonus->text = medals.bonusText;
        SetActive(MedalTagObject, medals.showMedalTag);
        if (medals.startCreditRoutine) StartCoroutine(ShowMedalAni());
    }
    if (G::oneClearInfo.boosterFailedStep != 0) {
        if (medals.eligible)
            ShowHatFallMedal();
        else
            ShowHatFallNoMedal();
    }

    if (engine::Text* title = levelText.get()) {
        const LocaleManager* locale = LocaleManager::Instance();
        if (locale) locale->UpdateFont(title);
        title->text = engine::Format(locale ? locale->GetStr(strID_Level) : strID_Level, G::NowPlayLevel);
    }
}

// ---- the hat fall of a lost streak step ----

void LevelFailPopup::ShowHatFallMedal() { ShowHatFall(animatorMedalRetryBtn.get(), goPivotHatMedal.get(), true); }

void LevelFailPopup::ShowHatFallNoMedal() {
    ShowHatFall(animatorNoMedalRetryBtn.get(), goPivotHatNoMedal.get(), false);
}

void LevelFailPopup::ShowHatFall(engine::Animator* retryPulse, engine::GameObject* pivot, bool hatOffSound) {
    if (retryPulse) {
        retryPulse->setEnabled(false);
        retryPulse->gameObject()->transform().localScale = {1.f, 1.f, 1.f};
    }
    if (engine::GameObject* hats = goPivotHatFX.get(); hats && pivot) {
        hats->SetParent(pivot, false);
        hats->transform().localPosition = {0.f, 0.f, 0.f};
        hats->transform().rectData().anchoredPosition = {0.f, 0.f};
    }
    for (const engine::Ref<engine::GameObject>& hat : goHatCover) SetActive(hat, true);
    fallHatStep = G::oneClearInfo.boosterFailedStep;

    if (hatOffSound)
        engine::Observable<>::Timer(hatOffSoundDelay)
            .Subscribe([](auto) { AudioManager::PlayEffect(SoundCommon::ONE_CLEAR_HAT_OFF, false); })
            .AddTo(gameObject());
    engine::Ref<engine::Animator> pulse(retryPulse);
    engine::Observable<>::Timer(kRetryPulseDelay)
        .Subscribe([pulse](auto) {
            if (engine::Animator* live = pulse.get()) {
                live->setEnabled(true);
                live->Play(kRetryPulseState, 0.f);
            }
        })
        .AddTo(gameObject());
    // Shown once: the pre-level popup of the retry no longer warns of this step.
    G::oneClearInfo.boosterFailedStep = 0;
}

void LevelFailPopup::DoAfterTweenComp() { RunHatFallFX(); }

void LevelFailPopup::RunHatFallFX() {
    const std::string flag = std::string(kHatFallBool) + std::to_string(fallHatStep);
    for (const engine::Ref<engine::GameObject>& fx : goHatFXs) {
        SetActive(fx, true);
        if (engine::GameObject* live = fx.get())
            if (auto* animator = live->GetComponent<engine::Animator>()) animator->SetBool(flag, true);
    }
}

// ---- the medals' credit ----

engine::Routine LevelFailPopup::ShowMedalAni() {
    co_await engine::WaitForSeconds(kMedalCreditStep);
    co_await engine::WaitForSeconds(kMedalCreditStep);
    if (!IsOpen()) co_return;
    MedalPoint::CreditPending(medalPending);
    co_await engine::WaitForSeconds(1.0);
}

// ---- retry ----

bool LevelFailPopup::IsRecommendRetry(int life) {
    return StartItemAdvice::IsDue(life, true);
}

void LevelFailPopup::RetryButton() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    Close1();
    G::crystalAccess = G::CrystalAccess::RETRY_FROM_FAIL;

    const LifeManager* lives = LifeManager::Instance();
    const int life = lives ? lives->life : 0;
    if (life > 0 || (lives && lives->isFreeLife == 1)) {
        // The last id queued shows first: the advice, then the pre-level popup.
        D::Add(D::POPUP_LEVELINFO);
        if (IsRecommendRetry(life)) D::Add(D::POPUP_ITEMRECOMMEND);
        return;
    }

    const NetworkManager* network = NetworkManager::Instance();
    if (network && network->IsEarnFreeLifeForFirstZeroLife()) {
        // The life shop first; this popup comes back after it.
        D::Add(D::POPUP_LEVELFAIL);
        G::lifeshopBecauseNoLife = true;
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventLifeShopTracking(11);
        D::Add(D::POPUP_LIFESHOP);
    } else {
        InGameFreeLifePopup::SetLifeLocation(InGameFreeLifePopup::kFromLevelFail);
        D::Add(D::POPUP_LEVELINFO);
        D::Add(D::POPUP_FREELIFE);
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFirstZeroLife();
}

// ---- closing ----

void LevelFailPopup::Close() {
    if (isTween) return;
    if (GoodsEarnManager* goods = GoodsEarnManager::Instance()) goods->CancelEarnEffect();
    BeginClose(&LevelFailPopup::TweenCompClose);
}

void LevelFailPopup::Close1() {
    if (isTween) return;
    BeginClose(&LevelFailPopup::TweenCompClose1);
}

void LevelFailPopup::TweenComp() {
    isTween = false;
    DoAfterTweenComp();
}

void LevelFailPopup::TweenCompClose() {
    BaseClosePopupCompleted();
    GameUtils::ShowPopupBlocker(false);
    if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance())
        loading->ShowPopup(false, false, G::isChampLeagueLevel);
}

void LevelFailPopup::TweenCompClose1() { BaseClosePopupCompleted(); }

void LevelFailPopup::BaseClosePopupCompleted() {
    FinishClose();
    // Whatever the credit routine has not yet given reaches the total now, once.
    MedalPoint::CreditPending(medalPending);
    if (ScrollFriendRankView* strip = friendStrip.get()) strip->OnClose();
}
