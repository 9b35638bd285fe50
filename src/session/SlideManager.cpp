/*
 * Runs the timed start of a level as a chain of coroutines: wait, slide, optional booster offer,
 * close, wait, play. StartSequence leaves a timer in SlideWaiting; either that timer or the skip
 * button reaches ClosingSlider, and slideClosed_ lets only the first one through. SetReadyToPlay
 * then ends the chain by running the stored callback or handing it to the challenge effect. Apart
 * from that chain stand the fail popup, a finale banner and a fail animation, which share the
 * pools and the popup blocker with it.
 */
#include "session/SlideManager.h"

#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/MetaContentsManager.h"
#include "session/InGameStartBoosterAD.h"
#include "session/InGameStartPopup.h"
#include "session/InGameStartPopupVariants.h"
#include "session/IngameUIManager.h"
#include "session/LevelFailPopup.h"
#include "social/FacebookManager.h"

namespace {

void PlayLevelMusic() {
    AudioManager::PlayBGM(GameGlobalData::isTreauseLevel ? SoundCommon::INGAME_BGM_TREASURE : SoundCommon::INGAME_BGM,
                          true);
}

// Each popup type has its own instance; closing one that does not exist is skipped.
template <class T>
void ClosePopup() {
    if (T* popup = T::Instance()) popup->Close();
}

// Back to its pool, when it still came from there.
void Return(engine::Ref<engine::GameObject>& object, const char* poolName) {
    // An empty reference is skipped, and the reference is emptied at the end, so calling this
    // again with the same one does nothing.
    if (!object) return;
    engine::Pool& pool = engine::PoolManager::Pools(poolName);
    if (pool.IsSpawned(object.get())) pool.Despawn(object.get());
    object = nullptr;
}

} // namespace

// ---- the opening ----

void SlideManager::ShowSlide_GameStart(std::function<void()> onCompleted) {
    onGameStartCompleted = std::move(onCompleted);
    // Arms ClosingSlider for this opening; left true from the last one, the slide would never
    // close and play would not start.
    slideClosed_ = false;
    StartCoroutine(StartSequence());
}

engine::Routine SlideManager::StartSequence() {
    engine::Debug::Log("[목표 슬라이드 연출] - 시작");
    co_await engine::WaitForSeconds(kBeforeSlide);
    engine::Transform* pivot = ShowSliderPopup();
    co_await engine::WaitForSeconds(kSlideOpening);

    // The longer time applies only when the offer is really up. The handle is kept so that the
    // skip button can stop this wait.
    double shown = kSlideShown;
    if (OpenBoosterOffer(pivot)) shown = kSlideShownWithOffer;
    SlideWaiting = StartCoroutine(Timer(shown, [this] { ClosingSlider(); }));
}

bool SlideManager::OpenBoosterOffer(engine::Transform* pivot) {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    if (!meta) return false;
    InGameBoosterAdManager& offer = meta->ingameAdBoosterManager;
    if (!offer.IsBoosterAvailable(GameGlobalData::NowPlayLevel)) {
        // A level start without the offer counts toward the next one.
        offer.IncreasePlayCount();
        return false;
    }
    // Checked after the availability rule: a start where the offer was due but the slide has no
    // place for it shows nothing and is not counted either.
    if (!pivot) return false;
    InGameStartBoosterAD::RegisterTemplate();
    engine::Pool& pool = engine::PoolManager::Pools(kPopupPool);
    engine::GameObject* spawned = pool.Spawn(InGameStartBoosterAD::kTemplateName);
    if (!spawned) {
        engine::Debug::LogWarning("[SlideManager] the start-booster offer could not be made; the slide goes on without it");
        return false;
    }
    boosterAD = spawned;
    boosterUI = spawned->GetComponent<InGameStartBoosterAD>();
    if (!boosterUI) return false;
    spawned->SetActive(true);
    boosterUI->Initialize();
    GameUtils::ShowPopupBlocker(true);
    spawned->transform().SetParent(pivot, false);
    // A pooled object may still carry the transform of its last use, so position, scale and
    // anchored position are set anew under the pivot.
    spawned->transform().localPosition = {};
    spawned->transform().localScale = {1.f, 1.f, 1.f};
    if (auto& rect = spawned->transform().rect) rect->anchoredPosition = {};
    return true;
}

engine::Transform* SlideManager::ShowSliderPopup() {
    AudioManager::PlayEffect(SoundCommon::INGAME_START_POPUP, false);
    InGameStartPopup::RegisterTemplates();
    InGameStartPopup* popup = InGameStartPopup::Instance();
    if (!popup) {
        engine::Debug::LogWarning("[SlideManager] no start popup: the slide runs without it");
        return nullptr;
    }
    popup->ShowPopup();
    return popup->pivotBoosterAD ? &popup->pivotBoosterAD->transform() : nullptr;
}

void SlideManager::CloseSliderPopup() {
    AudioManager::PlayEffect(SoundCommon::POPUP_CLOSE, false);
    InGameStartPopup::RegisterTemplates();
    // The game mode picks which variant is closed; a mode other than tile or pogostic closes the
    // plain popup.
    if (GameGlobalData::GAME_MODE == GameGlobalData::GAME_TILE) {
        ClosePopup<InGameStartPopup_Paper>();
    } else if (GameGlobalData::GAME_MODE == GameGlobalData::GAME_POGOSTIC) {
        ClosePopup<InGameStartPopup_Pogo>();
    } else {
        ClosePopup<InGameStartPopup>();
    }
}

void SlideManager::ClosingSlider() {
    // Twice would run the level start (tutorial check, start boosters) twice.
    if (slideClosed_) return;
    slideClosed_ = true;
    CloseSliderPopup();
    if (boosterAD) {
        // The offer is ended while its object is still active and spawned. The blocker raised in
        // OpenBoosterOffer is lowered only here, inside the branch that knows an offer was open.
        if (InGameStartBoosterAD* offer = boosterUI.get()) offer->Terminate();
        boosterUI = nullptr;
        GameUtils::ShowPopupBlocker(false);
        boosterAD->SetActive(false);
        engine::Pool& pool = engine::PoolManager::Pools(kPopupPool);
        if (pool.IsSpawned(boosterAD.get())) pool.Despawn(boosterAD.get(), pool.root());
        boosterAD = nullptr;
    }
    StartCoroutine(Timer(kBeforePlay, [this] { SetReadyToPlay(); }));
}

void SlideManager::OnClickSkipBooster() {
    // Stopped first: a timer left running could close the slide of a later opening, because that
    // opening clears slideClosed_ again.
    StopSlideWating();
    ClosingSlider();
}

void SlideManager::StopSlideWating() {
    if (SlideWaiting.IsRunning()) StopCoroutine(SlideWaiting);
}

void SlideManager::SetReadyToPlay() {
    engine::Debug::Log("[목표 슬라이드 연출] - 입력 시작");
    // On a normal level the music starts and the callback runs at once. On a challenge level the
    // callback goes to ShowChallengeFX and no music is started here.
    if (!GameGlobalData::isChallenge) {
        PlayLevelMusic();
        if (onGameStartCompleted) onGameStartCompleted();
        return;
    }
    if (!onGameStartCompleted) return;
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowChallengeFX(onGameStartCompleted);
}

// The action is taken by value so that it lives in the coroutine's own frame across the wait; a
// reference could outlive the caller's lambda.
engine::Routine SlideManager::Timer(double seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

// ---- the fail popup of a given-up continue ----

void SlideManager::ShowFailEffect() {
    AudioManager::PlayBGM(SoundCommon::INGAME_FAIL_POPUP, false);
    if (GameGlobalData::isTreauseLevel) {
        if (LevelTreasureFailPopup* popup = LevelTreasureFailPopup::Instance()) popup->ShowPopup();
    } else {
        if (LevelFailPopup* popup = LevelFailPopup::Instance()) popup->ShowPopup();
    }
}

// ---- the finale banner and the fail animation: nothing on the level road starts them ----

void SlideManager::ShowFinaleEffect() { StartCoroutine(FinaleEffect()); }

// Sound, blocker and the two effects start together, and after 3.5 s they are undone. isFinale
// turns true only once the banner is over, while input is still blocked.
engine::Routine SlideManager::FinaleEffect() {
    AudioManager::StopAll();
    AudioManager::PlayEffect(SoundCommon::FINALE_PELLORA, false);
    GameUtils::ShowPopupBlocker(true);
    engine::Pool& pool = engine::PoolManager::Pools(kGameUIPool);
    const auto spawn = [&pool](const char* name, engine::Vector3 at, float scale) {
        engine::Ref<engine::GameObject> fx = pool.Spawn(name);
        if (fx) {
            fx->transform().localPosition = at;
            fx->transform().localScale = {scale, scale, scale};
        }
        return fx;
    };
    engine::Ref<engine::GameObject> banner = spawn("FX_Finale_SA", {0.f, 0.f, -1300.f}, 0.9f);
    engine::Ref<engine::GameObject> sparkle = spawn("FX_Finale", {0.f, 0.f, -1000.f}, 0.01f);
    co_await engine::WaitForSeconds(kFinaleBanner);
    PlayLevelMusic();
    Return(banner, kGameUIPool);
    Return(sparkle, kGameUIPool);
    GameGlobalData::isFinale = true;
    GameUtils::ShowPopupBlocker(false);
}

void SlideManager::startFailAnimation() { failAnimation_ = StartCoroutine(FailAnimation()); }

engine::Routine SlideManager::FailAnimation() {
    co_await engine::WaitForSeconds(kFailAnimation);
    EndFailAnimation();
}

void SlideManager::SkipFailAnimation() {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFailSkip("Click Skip Animation");
    // Without the stop the routine would run to its end as well and open the fail popup a second
    // time.
    if (failAnimation_.IsRunning()) StopCoroutine(failAnimation_);
    EndFailAnimation();
}

// Both the full wait and the skip end here, so the blocker is lowered and the effect returned on
// either path before the fail popup opens.
void SlideManager::EndFailAnimation() {
    if (FailSkipObject) FailSkipObject->SetActive(false);
    Return(failSpawn, kGameUIPool);
    GameUtils::ShowPopupBlocker(false);
    ShowFailEffect();
}
