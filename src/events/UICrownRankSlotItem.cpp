/*
 * Fills one row of the crown ranking from its data record and picks between three reward displays:
 * none, one or two. Setup sets both halves of each pair of alternatives, the shown and the hidden
 * one, so the result does not depend on what the row displayed before.
 */
#include "events/UICrownRankSlotItem.h"

#include <string>

#include "core/GameUtils.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "social/UIPortrait.h"

namespace {

constexpr int kCoinRewardId = 9;
constexpr int kCoinPackageImage = 8;

void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get()) live->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

void SetReward(const engine::Ref<engine::Image>& icon, const engine::Ref<engine::Text>& count, int iid, int amount) {
    if (engine::Image* image = icon.get()) image->sprite = UICrownRankSlotItem::RewardIcon(iid);
    // Amounts read as times from 1,800 on, coins too.
    SetText(count, GameUtils::RewardCountToString(amount, false));
}

} // namespace

std::string UICrownRankSlotItem::RewardIcon(int iid) {
    if (iid != kCoinRewardId) return GameUtils::GetItemIcon(iid);
    // Without an image manager the coin icon becomes an empty sprite name instead of a null
    // access.
    ImageManager* images = ImageManager::Instance();
    return images ? images->SpriteAt(images->PackageItemImage, "PackageItemImage", kCoinPackageImage) : std::string();
}

void UICrownRankSlotItem::Setup(const CrownRankSlotData& data) {
    rawData = data;
    SetText(txtRank, std::to_string(data.rank));
    SetText(txtName, data.name);
    SetText(txtScore, std::to_string(data.score));
    Show(goBG, !data.isPlayer);
    Show(goBG_Player, data.isPlayer);
    if (UIPortrait* photo = portrait.get()) photo->Initialize(data.fb_uid);

    // Item id 0 means no reward. The first reward decides: a row with only reward_2_iid set falls
    // through to the last branch and shows neither group.
    if (data.reward_1_iid != 0 && data.reward_2_iid != 0) {
        Show(goReward, false);
        Show(goReward2, true);
        SetReward(imgIcon01, txtCount01, data.reward_1_iid, data.reward_1_value);
        SetReward(imgIcon02, txtCount02, data.reward_2_iid, data.reward_2_value);
    } else if (data.reward_1_iid != 0) {
        Show(goReward, true);
        Show(goReward2, false);
        SetReward(imgIcon, txtCount, data.reward_1_iid, data.reward_1_value);
    } else {
        Show(goReward, false);
        Show(goReward2, false);
    }
}
