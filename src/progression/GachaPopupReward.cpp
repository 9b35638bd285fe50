// The gacha's reward page: its view objects, its build from the draw (the capsule looks, the
// timed buffs granted, the duplicate card), the machine animation and the idle capsules, the
// taps and the timed routines that open each capsule on the pooled effects, the completion
// effects of a costume and the hand-over to the result buttons.
//
// The routines run on the popup's root object, so they finish their steps even when the popup
// closes meanwhile (its Switch goes off, not the root).
#include <initializer_list>
#include <optional>
#include <string>

#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Tween.h"
#include "progression/GachaBallCard.h"
#include "progression/GachaBallItem.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using engine::GameObject;
using Look = GachaRules::BallImageType;

// The machine plays this long before the capsules can be tapped.
constexpr float kNormalIdleWait = 3.5f;
constexpr float kGoldIdleWait = 3.6f;
// A card capsule opens for 1.317 s before its card settles; the rest are the pauses after.
constexpr float kCardOpenWait = 1.317f;
constexpr float kStepWait = 0.5f;
constexpr float kCompletedWait = 1.5f;
constexpr float kIdleBallSize = 150.f;

engine::Pool& EffectPool() { return engine::PoolManager::Pools(GachaBallCard::kEffectPool); }

void ReturnToPool(GameObject* effect) {
    if (effect && EffectPool().IsSpawned(effect)) EffectPool().Despawn(effect);
}

void ReturnToPool(engine::Ref<GameObject>& slot) {
    ReturnToPool(slot.get());
    slot = {};
}

// An effect from the pool into `parent` at the anchored position, scale 1, above its siblings.
GameObject* SpawnEffect(std::string_view name, GameObject* parent, float x, float y) {
    if (!parent) return nullptr;
    GameObject* effect = EffectPool().Spawn(name, parent);
    if (!effect) return nullptr;
    effect->transform().localScale = {1.f, 1.f, 1.f};
    effect->transform().rectData().anchoredPosition = {x, y};
    effect->transform().SetAsLastSibling();
    return effect;
}

// A capsule splits open: its halves part from its middle to their places above and below
// while what it held grows in between them.
void SplitCapsule(engine::Image* up, engine::Image* down, GameObject* content) {
    for (engine::Image* half : {up, down}) {
        if (!half) continue;
        GameObject* object = half->gameObject();
        engine::tween::DOKill(object, true); // a pooled effect: at its rest place again
        engine::Transform& t = object->transform();
        const float rest = t.rectData().anchoredPosition.y;
        t.rectData().anchoredPosition.y = rest * 0.15f;
        engine::tween::DOAnchorPosY(t, rest, 0.35f).SetEase(engine::Ease::OutBack).SetTarget(object);
    }
    if (!content) return;
    engine::tween::DOKill(content, true);
    content->transform().localScale = {0.3f, 0.3f, 1.f};
    engine::tween::DOScale(content->transform(), 1.f, 0.4f).SetEase(engine::Ease::OutBack).SetTarget(content);
}

// The gold shine of an idle capsule: the first child of each half.
void SetShine(engine::Image* half, bool on) {
    GameObject* object = half ? half->gameObject() : nullptr;
    if (object && object->childCount() > 0) object->GetChild(0)->SetActive(on);
}

// One capsule's opening and idle balls in the sprites of its look, the idle ball's shine lit
// for the gold look, the idle ball shown.
void DressCapsule(engine::Image* openUp, engine::Image* openDown, engine::Image* idleUp, engine::Image* idleDown,
                  GameObject* idleBall, Look look) {
    GachaBallCard::SetBallSprites(openUp, openDown, look);
    GachaBallCard::SetBallSprites(idleUp, idleDown, look);
    SetShine(idleDown, look == Look::CARD_S);
    SetShine(idleUp, look == Look::CARD_S);
    if (idleBall) idleBall->SetActive(true);
}

engine::Image* AddHalf(GameObject& ball, std::string name, float y, bool withShine) {
    GameObject* half = PopupLayout::Place(ball, std::move(name), {0.f, y}, {kIdleBallSize, kIdleBallSize / 2.f});
    engine::Image* image = half->AddComponent<engine::Image>();
    if (withShine) {
        GameObject* shine = PopupLayout::Place(*half, "Shine", {0.f, 0.f}, {kIdleBallSize, kIdleBallSize / 2.f});
        shine->AddComponent<engine::Image>()->sprite = "fx_gacha_gold_shine";
        shine->SetActive(false);
    }
    return image;
}

// A capsule: an object with its up and down halves.
GameObject* AddBall(GameObject& parent, std::string name, engine::Vector2 position, engine::Ref<engine::Image>& up,
                    engine::Ref<engine::Image>& down, bool withShine) {
    GameObject* ball = PopupLayout::Place(parent, std::move(name), position, {kIdleBallSize, kIdleBallSize});
    up = AddHalf(*ball, "Up", kIdleBallSize / 4.f, withShine);
    down = AddHalf(*ball, "Down", -kIdleBallSize / 4.f, withShine);
    return ball;
}

GameObject* AddGroup(GameObject& parent, std::string name) {
    GameObject* group = PopupLayout::Place(parent, std::move(name), {0.f, 0.f}, {600.f, 700.f});
    group->SetActive(false);
    return group;
}

const GachRewardList* Capsule(std::size_t index) {
    const NetworkManager* network = NetworkManager::Instance();
    if (!network || index >= network->myGachaRewardList.size()) return nullptr;
    return &network->myGachaRewardList[index];
}

} // namespace

// ---- the views ----

void GachaPopup::BuildRewardPage(GameObject& page) {
    GachaBallCard::RegisterEffectTemplates();
    // The machines with the capsules that drop out of them.
    GameObject* oneMachine = AddGroup(page, "OneMachineAni");
    PopupLayout::Place(*oneMachine, "Machine", {0.f, 60.f}, {360.f, 460.f})->AddComponent<engine::Image>()->sprite =
        "gacha_machine_free";
    OneMachineAni = oneMachine;
    normalOpenBall = AddBall(*oneMachine, "normalOpenBall", {0.f, -200.f}, normalOpenBallUp, normalOpenBallDown, false);
    GameObject* threeMachine = AddGroup(page, "ThreeMachineAni");
    PopupLayout::Place(*threeMachine, "Machine", {0.f, 60.f}, {420.f, 500.f})->AddComponent<engine::Image>()->sprite =
        "gacha_machine_coin";
    ThreeMachineAni = threeMachine;
    for (std::size_t i = 0; i < kCapsules; ++i)
        goldOpenBall[i] = AddBall(*threeMachine, "goldOpenBall" + std::to_string(i + 1),
                                  {-160.f + 160.f * static_cast<float>(i), -230.f}, goldOpenBallUp[i],
                                  goldOpenBallDown[i], false);

    // The idle capsules, tapped to open.
    GameObject* one = AddGroup(page, "OneCapsuleGroup");
    OneCapsuleGroup = one;
    GameObject* single = AddBall(*one, "normalIdleBall", {0.f, 0.f}, normalIdleBallUp, normalIdleBallDown, true);
    single->AddComponent<engine::Image>()->color = {1.f, 1.f, 1.f, 0.f}; // takes the tap
    single->AddComponent<engine::Button>()->onClick.AddListener([ref = engine::Ref<GachaPopup>(this)] {
        if (GachaPopup* live = ref.get()) live->ClickCapculeBall(3);
    });
    normalIdleBall = single;
    GameObject* three = AddGroup(page, "ThreeCapsuleGroup");
    ThreeCapsuleGroup = three;
    for (std::size_t i = 0; i < kCapsules; ++i) {
        GameObject* ball = AddBall(*three, "goldIdleBall" + std::to_string(i + 1),
                                   {static_cast<float>(goldIdlePosX[i]), static_cast<float>(goldIdlePosY[i])},
                                   goldIdleBallUp[i], goldIdleBallDown[i], true);
        ball->AddComponent<engine::Image>()->color = {1.f, 1.f, 1.f, 0.f};
        ball->AddComponent<engine::Button>()->onClick.AddListener(
            [ref = engine::Ref<GachaPopup>(this), index = static_cast<int>(i)] {
                if (GachaPopup* live = ref.get()) live->ClickCapculeBall(index);
            });
        goldIdleBall[i] = ball;
    }

    engine::Text* touch = PopupLayout::AddLocaleText(page, "TouchText", "Popup_Description_Gacha_Touch",
                                                     {0.f, -330.f}, {520.f, 50.f}, 30);
    touch->gameObject()->SetActive(false);
    TouchText = touch->gameObject();
    // The result group: the result buttons go in it.
    ResultObject = AddGroup(page, "ResultObject");
}

// ---- the build ----

void GachaPopup::InitRewardPage(int index) {
    for (const engine::Ref<GameObject>* view :
         {&OneMachineAni, &ThreeMachineAni, &ResultObject, &ThreeCapsuleGroup, &OneCapsuleGroup, &TouchText,
          &ResultCostumeButton})
        engine::SetActive(*view, false);
    isClickCapsule1 = isClickCapsule2 = isClickCapsule3 = false;
    clickCapsuleCount = 0;
    isDuplicate = false;
    nextCardCount = 0;

    for (engine::Ref<GameObject>& effect : listBackgroundIdle) ReturnToPool(effect);
    listBackgroundIdle.clear();
    ballImageIdxList.clear();

    NetworkManager* network = NetworkManager::Instance();
    costumeInfo = network ? network->TryToGetCostumeData() : nullptr;

    if (network && !network->myGachaRewardList.empty()) {
        nextCardCount = 0;
        dupleCardIndex = 0;
        const GachaRules::OpenedDraw opened = GachaRules::OpenDraw(network->myGachaRewardList, costumeInfo);
        for (const std::optional<Look>& look : opened.looks)
            if (look) ballImageIdxList.push_back(static_cast<int>(*look));
        if (opened.hasDuplicateCard) {
            isDuplicate = true;
            nextCardCount = opened.duplicateCardCount;
            dupleCardIndex = opened.duplicateCardId;
        }
    }

    if (index != 0) {
        AudioManager::PlayEffect(SoundCommon::GACHA_MACHINE, false);
        if (ballImageIdxList.size() == kCapsules)
            for (std::size_t i = 0; i < kCapsules; ++i) {
                DressCapsule(goldOpenBallUp[i].get(), goldOpenBallDown[i].get(), goldIdleBallUp[i].get(),
                             goldIdleBallDown[i].get(), goldIdleBall[i].get(), static_cast<Look>(ballImageIdxList[i]));
                ReturnToPool(goldTr[i]);
            }
        engine::SetActive(ThreeMachineAni, true);
        StartCoroutine(ShowGoldBallIdle());
        return;
    }
    if (ballImageIdxList.size() == 1)
        DressCapsule(normalOpenBallUp.get(), normalOpenBallDown.get(), normalIdleBallUp.get(),
                     normalIdleBallDown.get(), nullptr, static_cast<Look>(ballImageIdxList[0]));
    AudioManager::PlayEffect(SoundCommon::GACHA_MACHINE, false);
    engine::SetActive(OneMachineAni, true);
    engine::SetActive(normalIdleBall, true);
    ReturnToPool(normalTr);
    StartCoroutine(ShowNormalBallIdle());
}

namespace {

// The machine has played: the touch text and the idle capsules of `group` show.
void ShowIdleCapsules(GachaPopup& popup, const engine::Ref<GameObject>& group) {
    engine::SetActive(popup.TouchText, true);
    engine::SetActive(popup.OneMachineAni, false);
    engine::SetActive(popup.ThreeMachineAni, false);
    engine::SetActive(group, true);
}

} // namespace

engine::Routine GachaPopup::ShowNormalBallIdle() {
    co_await engine::WaitForSeconds(kNormalIdleWait);
    ShowIdleCapsules(*this, OneCapsuleGroup);
}

engine::Routine GachaPopup::ShowGoldBallIdle() {
    co_await engine::WaitForSeconds(kGoldIdleWait);
    ShowIdleCapsules(*this, ThreeCapsuleGroup);
}

// ---- the taps ----

void GachaPopup::ClickCapculeBall(int index) {
    if (index >= 0 && index < kCapsules) {
        bool* const marks[kCapsules] = {&isClickCapsule1, &isClickCapsule2, &isClickCapsule3};
        if (*marks[index]) return;
        AudioManager::PlayEffect(SoundCommon::GACHA_BALL_OPEN, false);
        *marks[index] = true;
        ++clickCapsuleCount;
        StartCoroutine(ShowGoldCapsuleOpenAni(index));
        return;
    }
    if (index != 3 || isClickCapsule1) return;
    AudioManager::PlayEffect(SoundCommon::GACHA_BALL_OPEN, false);
    engine::SetActive(TouchText, false);
    isClickCapsule1 = true;
    ++clickCapsuleCount;
    StartCoroutine(ShowNormalCapsuleOpenAni());
}

// ---- opening ----

namespace {

GachaBallCard* CardOf(GameObject* effect) { return effect ? effect->GetComponent<GachaBallCard>() : nullptr; }

// A drawn card completed its costume: the first complete collectible costume of this device
// is reported once.
void ReportCompletedCard(GachaPopup& popup, int costumeId) {
    if (!popup.IsFirstCostumeMax()) return;
    popup.SetFirstCostumeMax();
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventCostumeFirstMax(costumeId, popup.costumeInfo);
}

void ShowCostumeButtonGlows(GachaPopup& popup) {
    popup.isShowCostumeButtonFX = true;
    for (engine::Ref<GameObject>& glow : popup.CostumeButtonFX) engine::SetActive(glow, true);
}

// A card whose costume the record lacks cannot be shown: the popup closes and the connection
// popup comes up. The draw keeps the popup busy until its result, so the close would be
// refused; it is let through here.
void CardLacksRecord(GachaPopup& popup, int costumeId) {
    engine::Debug::LogWarning("[GachaPopup] the costume record lacks the drawn card " + std::to_string(costumeId));
    popup.isTween = false;
    popup.Close();
    D::Add(D::POPUP_CONNECTION);
}

void ShowResultGroup(GachaPopup& popup, bool withButtons) {
    engine::SetActive(popup.ResultObject, true);
    if (!withButtons || popup.isFreePremiumGacha) return;
    engine::SetActive(popup.ResultCostumeButton, true);
    engine::SetActive(popup.PlayButtonObj, true);
    engine::SetActive(popup.MoreGachaObj, true);
}

// One capsule's slot on the page and what it holds.
struct CapsuleSlot {
    engine::Ref<GameObject>* effect = nullptr; // the slot's effect (goldTr[i] or normalTr)
    engine::Ref<GameObject> group;             // the capsule group it shows in
    float x = 0.f, y = 0.f;
    GachRewardList capsule;
    int duplicate = 0;         // cards of a later capsule of this costume not to count yet
    Look look = Look::ITEM;    // for the capsule views
    bool reportAsItOpens = false; // three capsules test the first completion as the card opens
};

// The opening of one capsule up to the result step: a card opens (1.317 s), settles as
// collecting (with its gauge shine, 0.5 s) or completed (background effect, glows, 1.5 s +
// 0.5 s); a buff opens (0.5 s); a card the record lacks closes the popup (0.5 s).
engine::Routine OpenCapsule(GachaPopup& popup, CapsuleSlot slot, engine::Ref<GameObject>& gauge) {
    const GachRewardList& capsule = slot.capsule;
    if (!GachaRules::IsCostumeCard(capsule.reward_id)) {
        GameObject* opened = SpawnEffect(GachaBallCard::FX_GachaBallOpen, slot.group.get(), slot.x, slot.y);
        *slot.effect = opened;
        if (GachaBallItem* item = opened ? opened->GetComponent<GachaBallItem>() : nullptr) {
            item->SetBallItem(capsule.reward_id, capsule.reward_num, slot.look);
            SplitCapsule(item->UpBallImage.get(), item->DownBallImage.get(),
                         item->ItemImage ? item->ItemImage->gameObject() : nullptr);
        }
        co_await engine::WaitForSeconds(kStepWait);
        co_return;
    }
    const CostuemSpec* spec = popup.costumeInfo ? popup.costumeInfo->Spec(capsule.reward_id) : nullptr;
    const MyCostuemInfo* owned = popup.costumeInfo ? popup.costumeInfo->Owned(capsule.reward_id) : nullptr;
    if (!spec || !owned) {
        CardLacksRecord(popup, capsule.reward_id);
        co_await engine::WaitForSeconds(kStepWait);
        co_return;
    }
    // Copies: a later draw's record may replace the one these point into while the card opens.
    const std::string grade = spec->card_grade;
    const int have = owned->item_cnt;
    const int need = spec->require_card;
    const bool complete = have - slot.duplicate >= need;
    GameObject* opening = SpawnEffect(GachaBallCard::FX_GachaBallOpenCard, slot.group.get(), slot.x, slot.y);
    *slot.effect = opening;
    if (GachaBallCard* card = CardOf(opening)) {
        card->SetCard(capsule.reward_id, capsule.reward_num, grade, have, need, slot.look, true, slot.duplicate);
        SplitCapsule(card->UpBallImage.get(), card->DownBallImage.get(), card->CardRoot.get());
    }
    if (complete && slot.reportAsItOpens) ReportCompletedCard(popup, capsule.reward_id);
    co_await engine::WaitForSeconds(kCardOpenWait);

    ReturnToPool(*slot.effect);
    GameObject* group = slot.group.get();
    if (complete && group) popup.SpawnBackgroundIdleFX(*group, slot.x, slot.y);
    GameObject* settled = SpawnEffect(complete ? GachaBallCard::FX_GachaBallCardMax : GachaBallCard::FX_GachaBallCardIdle,
                                      group, slot.x, slot.y);
    *slot.effect = settled;
    if (GachaBallCard* card = CardOf(settled))
        card->SetCard(capsule.reward_id, capsule.reward_num, grade, have, need, slot.look, false, slot.duplicate);
    if (!complete) {
        gauge = SpawnEffect(GachaBallCard::FX_GachaBallCardGage, group, slot.x, slot.y);
        co_await engine::WaitForSeconds(kStepWait);
        co_return;
    }
    if (!slot.reportAsItOpens) ReportCompletedCard(popup, capsule.reward_id);
    ShowCostumeButtonGlows(popup);
    co_await engine::WaitForSeconds(kCompletedWait);
    co_await engine::WaitForSeconds(kStepWait);
}

} // namespace

engine::Routine GachaPopup::ShowGoldCapsuleOpenAni(int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    engine::SetActive(goldIdleBall[i], false);
    const bool isLast = clickCapsuleCount > 2;
    if (isLast) engine::SetActive(TouchText, false);
    CapsuleSlot slot;
    slot.effect = &goldTr[i];
    slot.group = ThreeCapsuleGroup;
    slot.x = static_cast<float>(goldIdlePosX[i]);
    slot.y = static_cast<float>(goldIdlePosY[i]);
    slot.capsule = Capsule(i) ? *Capsule(i) : GachRewardList{};
    if (GachaRules::IsCostumeCard(slot.capsule.reward_id) && slot.capsule.reward_id == dupleCardIndex) {
        slot.duplicate = nextCardCount;
        nextCardCount = 0; // the later capsule of the two counts its cards in full
    }
    const bool isCard = GachaRules::IsCostumeCard(slot.capsule.reward_id);
    slot.look = GachaRules::BallLook(slot.capsule.reward_id, costumeInfo).value_or(isCard ? Look::CARD_B_A : Look::ITEM);
    slot.reportAsItOpens = true;
    engine::Ref<GameObject> gauge;
    co_await OpenCapsule(*this, std::move(slot), gauge);

    if (isLast) {
        ShowResultGroup(*this, true);
        InitResultReward(1);
    }
    co_await engine::WaitForSeconds(kStepWait);
    ReturnToPool(gauge);
}

engine::Routine GachaPopup::ShowNormalCapsuleOpenAni() {
    engine::SetActive(normalIdleBall, false);
    CapsuleSlot slot;
    slot.effect = &normalTr;
    slot.group = OneCapsuleGroup;
    slot.capsule = Capsule(0) ? *Capsule(0) : GachRewardList{};
    const bool isCard = GachaRules::IsCostumeCard(slot.capsule.reward_id);
    // The card view takes the first look; a buff its own.
    if (isCard)
        slot.look = ballImageIdxList.empty() ? Look::CARD_B_A : static_cast<Look>(ballImageIdxList[0]);
    else
        slot.look = GachaRules::BallLook(slot.capsule.reward_id, costumeInfo).value_or(Look::ITEM);
    engine::Ref<GameObject> gauge;
    co_await OpenCapsule(*this, std::move(slot), gauge);

    ShowResultGroup(*this, false);
    InitResultReward(0);
    co_await engine::WaitForSeconds(kStepWait);
    ReturnToPool(gauge);
}

void GachaPopup::SpawnBackgroundIdleFX(GameObject& parent, float x, float y) {
    GameObject* effect = SpawnEffect(GachaBallCard::FX_GachaBallCardIdle, &parent, x, y);
    if (!effect) return;
    if (GachaBallCard* card = CardOf(effect)) card->SetActiveCard(false);
    listBackgroundIdle.emplace_back(effect);
}

// ---- the first completed costume ----

bool GachaPopup::IsFirstCostumeMax() const {
    const LocalDataManager* local = LocalDataManager::Instance();
    return costumeInfo && GachaRules::IsFirstCostumeMax(*costumeInfo, local && local->GetFirstCostumeMax() != 0);
}

void GachaPopup::SetFirstCostumeMax() {
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstCostumeMax();
}

// ---- reward labels no page calls yet ----

void GachaPopup::SetCostumeReward(engine::Image* image, engine::Text* label, engine::Text*, engine::Image*,
                                  int rewardId, int amount) {
    if (image)
        if (ImageManager* images = ImageManager::Instance()) image->sprite = images->GetIconImage(rewardId);
    if (label) label->text = "x" + std::to_string(amount);
}

void GachaPopup::SetItemIconReward(engine::Image* image, engine::Text* label, int rewardId, int amount) {
    if (image)
        if (ImageManager* images = ImageManager::Instance()) image->sprite = images->GetIconImage(rewardId);
    if (label) label->text = amount < 1800 ? "x" + std::to_string(amount) : std::to_string(amount / 60) + "min";
}
