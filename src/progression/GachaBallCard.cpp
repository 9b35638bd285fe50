/*
 * Builds the effects that show an opened capsule and fills the card ones. RegisterEffectTemplates
 * hands the builders to engine::Templates; each builder adds the view component and sets its
 * fields, so a view comes ready to be filled. SetCard then writes one capsule's pictures and texts
 * and drives the gauge, with GaugeFill and GaugeLabel doing the arithmetic. SetBallSprites is
 * shared with GachaBallItem. Effects are used again, so a field that SetCard skipped would keep
 * the look of an earlier capsule.
 */
#include "progression/GachaBallCard.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "progression/GachaBallItem.h"

namespace {

using engine::GameObject;
constexpr float kGaugeFillSeconds = 1.f;

engine::Image* AddPicture(GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                          engine::Vector2 size) {
    GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    engine::Image* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    return image;
}

// The two halves of a capsule, as the opened effects show them above and below the card.
void AddBallHalves(GameObject& root, engine::Ref<engine::Image>& up, engine::Ref<engine::Image>& down) {
    up = AddPicture(root, "UpBallImage", "", {0.f, 95.f}, {150.f, 75.f});
    down = AddPicture(root, "DownBallImage", "", {0.f, -95.f}, {150.f, 75.f});
}

// A card effect: a glow behind the card (none while it opens) and the card (icon, badge,
// count, gauge with its label) under CardRoot. The background effect shows the glow alone.
void BuildCardEffect(GameObject& root, bool withHalves, std::string glow) {
    root.transform().rectData().sizeDelta = {170.f, 210.f};
    auto* card = root.AddComponent<GachaBallCard>();
    // An empty name means no glow object at all, as for FX_GachaBallOpenCard. The glow hangs
    // beside CardRoot and not under it, so SetActiveCard(false) leaves it showing.
    if (!glow.empty()) AddPicture(root, "Glow", std::move(glow), {0.f, 0.f}, {240.f, 240.f});
    GameObject* cardRoot = PopupLayout::Place(root, "CardRoot", {0.f, 0.f}, {150.f, 190.f});
    cardRoot->AddComponent<engine::Image>()->sprite = "gacha_card_bg";
    card->CardRoot = cardRoot;
    card->CostumeImage = AddPicture(*cardRoot, "CostumeImage", "", {0.f, 20.f}, {110.f, 110.f});
    card->GradeImage = AddPicture(*cardRoot, "GradeImage", "", {-52.f, 72.f}, {40.f, 40.f});
    engine::Text* count = PopupLayout::AddText(*cardRoot, "CostumeText", "", {45.f, -30.f}, {70.f, 32.f}, 26);
    count->color = {0.25f, 0.2f, 0.35f, 1.f}; // dark on the light card
    card->CostumeText = count;
    GameObject* bar = PopupLayout::Place(*cardRoot, "GuageSlider", {0.f, -70.f}, {130.f, 24.f});
    bar->AddComponent<engine::Image>()->sprite = "gacha_card_gauge_bg";
    engine::Image* fill = AddPicture(*bar, "Fill", "gacha_card_gauge_fill", {0.f, 0.f}, {130.f, 24.f});
    fill->filled = true;
    fill->fillAmount = 0.f;
    engine::Slider* slider = bar->AddComponent<engine::Slider>();
    slider->interactable = false; // it shows the collection; nobody drags it
    // The gauge picture follows the slider through this listener, so SetCard and its tween only
    // have to set the slider's value. The slider can be a plain pointer because the listener
    // belongs to it; the fill is a separate object and is looked up on each call.
    slider->onValueChanged.AddListener([ref = engine::Ref<engine::Image>(fill), slider](float) {
        if (engine::Image* live = ref.get()) live->fillAmount = slider->normalizedValue();
    });
    card->GuageSlider = slider;
    card->GuageText = PopupLayout::AddText(*bar, "GuageText", "", {0.f, 0.f}, {130.f, 24.f}, 20);
    if (withHalves) AddBallHalves(root, card->UpBallImage, card->DownBallImage);
}

void BuildItemEffect(GameObject& root) {
    root.transform().rectData().sizeDelta = {170.f, 210.f};
    auto* item = root.AddComponent<GachaBallItem>();
    AddBallHalves(root, item->UpBallImage, item->DownBallImage);
    item->ItemImage = AddPicture(root, "ItemImage", "", {0.f, 10.f}, {100.f, 100.f});
    item->ItemText = PopupLayout::AddText(root, "ItemText", "", {0.f, -50.f}, {150.f, 36.f}, 28);
}

// The shine lies at y -70, the height of GuageSlider in BuildCardEffect, so it covers the gauge
// when both effects stand at the same point. If one moves, the other has to follow.
void BuildGaugeShine(GameObject& root) {
    root.transform().rectData().sizeDelta = {150.f, 60.f};
    AddPicture(root, "Shine", "fx_gacha_gauge_shine", {0.f, -70.f}, {150.f, 40.f});
}

} // namespace

// The sprites are placed on each call, before the early return. The check on FX_GachaBallOpen
// stands for all five templates, so they have to be registered together.
void GachaBallCard::RegisterEffectTemplates() {
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    if (engine::Templates::Has(FX_GachaBallOpen)) return;
    engine::Templates::Register(std::string(FX_GachaBallOpen), BuildItemEffect);
    engine::Templates::Register(std::string(FX_GachaBallOpenCard), [](GameObject& root) { BuildCardEffect(root, true, ""); });
    engine::Templates::Register(std::string(FX_GachaBallCardIdle),
                                [](GameObject& root) { BuildCardEffect(root, false, "fx_gacha_card_idle"); });
    engine::Templates::Register(std::string(FX_GachaBallCardMax),
                                [](GameObject& root) { BuildCardEffect(root, false, "fx_gacha_card_max"); });
    engine::Templates::Register(std::string(FX_GachaBallCardGage), BuildGaugeShine);
}

void GachaBallCard::SetBallSprites(engine::Image* up, engine::Image* down, GachaRules::BallImageType look) {
    if (!up || !down) return;
    ImageManager* images = ImageManager::Instance();
    if (!images) return;
    // The enum's number is the index into both sprite lists, so the lists must keep the order of
    // BallImageType.
    const int index = static_cast<int>(look);
    up->sprite = images->SpriteAt(images->GachaBallUpImage, "GachaBallUpImage", index);
    down->sprite = images->SpriteAt(images->GachaBallDownImage, "GachaBallDownImage", index);
}

void GachaBallCard::SetActiveCard(bool active) { engine::SetActive(CardRoot, active); }

float GachaBallCard::GaugeFill(int counted, int required) {
    if (required <= 0) return 1.f; // nothing to collect: complete
    // The clamp covers counts outside the range too: 3 of 10 gives 0.3, 12 of 10 gives 1 and -2 of
    // 10 gives 0. SetCard can pass a negative count when it takes the capsule's own cards off.
    return std::clamp(static_cast<float>(counted) / static_cast<float>(required), 0.f, 1.f);
}

// A surplus is not shown: 12 of 10 reads "10/10", while 3 of 10 reads "3/10". A requirement of 0
// counts as full and reads "0/0".
std::string GachaBallCard::GaugeLabel(int counted, int required) {
    const int shown = GaugeFill(counted, required) >= 1.f ? required : counted;
    return std::to_string(shown) + "/" + std::to_string(required);
}

void GachaBallCard::SetCard(int costumeId, int cardsInCapsule, const std::string& grade, int owned, int required,
                            GachaRules::BallImageType look, bool isOpening, int duplicate) {
    // The effect can come back from its last use with the card hidden by SetActiveCard.
    if (GameObject* root = CardRoot.get(); root && !root->activeSelf()) root->SetActive(true);
    ImageManager* images = ImageManager::Instance();
    if (engine::Image* icon = CostumeImage.get(); icon && images) icon->sprite = images->GetIconImage(costumeId);
    if (engine::Image* badge = GradeImage.get(); badge && images) badge->sprite = images->GetGradeImage(grade);
    if (engine::Text* count = CostumeText.get()) count->text = "x" + std::to_string(cardsInCapsule);

    // Example: 7 cards owned, 2 of them from a later capsule, 3 in this one, 10 required. counted
    // is 5 and the label reads "5/10" at once; the gauge starts at (5 - 3) / 10 = 0.2 and the
    // tween takes it to 0.5.
    const int counted = owned - duplicate;
    const float fill = GaugeFill(counted, required);
    if (engine::Text* label = GuageText.get()) label->text = GaugeLabel(counted, required);

    // A tween left from the effect's last use would go on writing the slider over the value set
    // below.
    gaugeTween_.Kill();
    if (engine::Slider* gauge = GuageSlider.get()) {
        gauge->setValue(GaugeFill(counted - cardsInCapsule, required));
        // The slider can be gone before the tween ends, so both the getter and the setter look it
        // up through a Ref.
        if (!isOpening)
            gaugeTween_ = engine::tween::To<float>(
                              [ref = engine::Ref<engine::Slider>(gauge)] {
                                  const engine::Slider* live = ref.get();
                                  return live ? live->value() : 0.f;
                              },
                              [ref = engine::Ref<engine::Slider>(gauge)](float v) {
                                  if (engine::Slider* live = ref.get()) live->setValue(v);
                              },
                              fill, kGaugeFillSeconds)
                              .SetTarget(gauge);
    }
    SetBallSprites(UpBallImage.get(), DownBallImage.get(), look);
}
