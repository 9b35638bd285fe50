/*
 * Fills the notice popup from one notice record. SetupUI resolves the three text keys and hands
 * each reward pair to its slot, which hides itself or shows an icon and an amount. The picture is
 * handled apart from that, through SetTexture, RefreshTexture and SetActiveLoading, so it can
 * arrive after the texts.
 */
#include "events/UINoticePopup.h"

#include "core/GameUtils.h"
#include "core/locale/LocaleManager.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"

namespace {

constexpr int kUnlimitedLives = 11;
constexpr int kMedalBuff = 13;

void SetLocaleText(const engine::Ref<engine::Text>& field, const std::string& key) {
    engine::Text* label = field.get();
    if (!label) return;
    const LocaleManager* locale = LocaleManager::Instance();
    // With no locale manager the raw key is shown, so the label still has some text.
    if (!locale) {
        label->text = key;
        return;
    }
    locale->UpdateFont(label);
    label->text = locale->GetStr(key);
}

} // namespace

std::string UINoticeSlot::CountText(int pid, int count) {
    // For these two ids the count is a length of time rather than a quantity; for the others a
    // count of 5 gives "x5".
    if (pid == kUnlimitedLives || pid == kMedalBuff) return GameUtils::SecToHM(count);
    return "x" + std::to_string(count);
}

int UINoticeSlot::pidToImageIndex(int pid) {
    if (pid >= 0 && pid <= 8) return pid;
    return pid == 15 ? 9 : 0;
}

void UINoticeSlot::Setup(int pid, int count) {
    if (pid == 0) {
        gameObject()->SetActive(false);
        return;
    }
    // Turned on again explicitly, because an earlier Setup with id 0 may have hidden this slot.
    gameObject()->SetActive(true);
    if (engine::Image* icon = imgIcon.get()) {
        ImageManager* images = ImageManager::Instance();
        // Ids start at 1 and the picture table at 0, so id 3 takes picture 2.
        icon->sprite = images ? images->SpriteAt(images->PackageItemImage, "PackageItemImage", pid - 1) : std::string();
    }
    if (engine::Text* label = txtCount.get()) label->text = CountText(pid, count);
}

void UINoticePopup::SetupUI(const NoticeInfo_Json& notice) {
    SetLocaleText(txtTitle, notice.top_title);
    SetLocaleText(txtSubTitle, notice.desc_title);
    SetLocaleText(txtDesc, notice.desc);
    // The order here decides which slot shows which reward, and the length has to match listSlots,
    // whose size bounds the loop below.
    const std::array<std::pair<int, int>, 3> rewards = {
        {{notice.reward_1, notice.reward_1_num}, {notice.reward_2, notice.reward_2_num},
         {notice.reward_3, notice.reward_3_num}}};
    for (std::size_t k = 0; k < listSlots.size(); ++k)
        if (UINoticeSlot* slot = listSlots[k].get()) slot->Setup(rewards[k].first, rewards[k].second);
}

void UINoticePopup::SetTexture(const std::string& sprite) {
    if (engine::Image* picture = rawImage.get()) {
        picture->sprite = sprite;
        picture->gameObject()->SetActive(true);
    }
}

void UINoticePopup::RefreshTexture() {
    if (engine::Image* picture = rawImage.get()) {
        picture->sprite.clear();
        picture->gameObject()->SetActive(false);
    }
}

void UINoticePopup::SetActiveLoading(bool active) { engine::SetActive(goLoading, active); }
