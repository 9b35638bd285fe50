#pragma once
// The view of an opened costume-card capsule on the gacha's reward page: the costume's icon,
// its grade badge, the cards the capsule held and the collection gauge with its label. It sits
// on the card effects of the stage pool ("FX_GachaBallOpenCard", "FX_GachaBallCardIdle",
// "FX_GachaBallCardMax"), which keep their fields between uses: SetCard fills every one again.
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "progression/GachaRules.h"

class GachaBallCard final : public engine::Component {
public:
    engine::Ref<engine::GameObject> CardRoot;
    engine::Ref<engine::Image> CostumeImage;
    engine::Ref<engine::Image> GradeImage;
    engine::Ref<engine::Text> CostumeText;  // cards in this capsule, "x2"
    engine::Ref<engine::Text> GuageText;    // "counted/required"
    engine::Ref<engine::Slider> GuageSlider; // 0..1
    engine::Ref<engine::Image> UpBallImage;   // the capsule halves; some effects have none
    engine::Ref<engine::Image> DownBallImage;

    // The pool the capsule effects live in, and their template names.
    static constexpr std::string_view kEffectPool = "PoolManager_Stage";
    static constexpr std::string_view FX_GachaBallOpen = "FX_GachaBallOpen";         // an opened buff capsule
    static constexpr std::string_view FX_GachaBallOpenCard = "FX_GachaBallOpenCard"; // a card as it opens
    static constexpr std::string_view FX_GachaBallCardIdle = "FX_GachaBallCardIdle"; // a card still collecting
    static constexpr std::string_view FX_GachaBallCardMax = "FX_GachaBallCardMax";   // a card that completed it
    static constexpr std::string_view FX_GachaBallCardGage = "FX_GachaBallCardGage"; // the collecting gauge's shine
    // Registers the five capsule effects (once) and fills ImageManager's reward, costume and
    // capsule sprites the scene left empty.
    static void RegisterEffectTemplates();

    void SetActiveCard(bool active);
    // Fills the card: `owned` cards held after the draw, `duplicate` cards of a later capsule of
    // the same costume that this one must not count yet. The gauge starts at the fill before
    // this capsule; unless `isOpening`, it then fills to the count in one second.
    void SetCard(int costumeId, int cardsInCapsule, const std::string& grade, int owned, int required,
                 GachaRules::BallImageType look, bool isOpening, int duplicate);

    // The gauge's fill for `counted` of `required` cards, capped at 1; a requirement of 0 is full.
    static float GaugeFill(int counted, int required);
    // The gauge's label: "required/required" once full, else "counted/required".
    static std::string GaugeLabel(int counted, int required);
    // A capsule's two halves in the sprites of its look (ImageManager's GachaBallUpImage and
    // GachaBallDownImage); nothing unless both halves exist.
    static void SetBallSprites(engine::Image* up, engine::Image* down, GachaRules::BallImageType look);

private:
    engine::Tween gaugeTween_;
};
