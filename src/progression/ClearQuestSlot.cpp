/*
 * Shows one quest as a row with an icon, a progress text, a gauge and a completion mark. SetSlot
 * loads the quest and stores the gauge's target in guageValue; SetAnimation then fills the gauge
 * to that target after a delay, so SetSlot has to come first. BuildTemplate creates the child
 * objects both methods write to.
 */
#include "progression/ClearQuestSlot.h"

#include <vector>

#include "core/popup/PopupLayout.h"
#include "core/records/QuestRecords.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Observable.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "progression/QuestRules.h"
#include "server/NetworkManager.h"

void ClearQuestSlot::SetSlot(int idx) {
    // The mark and gauge are reset before the lookup, so a reused row doesn't keep them from its
    // previous quest even when the index is refused.
    if (engine::GameObject* mark = CompleteAni.get()) mark->SetActive(false);
    if (engine::Image* gauge = questSlideImage.get()) gauge->fillAmount = 0.f;
    guageValue = 0.f;

    NetworkManager* network = NetworkManager::Instance();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    // Valid indexes run from 0 to size - 1: with three quests, 2 is shown and 3 is refused. A
    // missing manager or list ends here too.
    if (!quests || idx < 0 || static_cast<std::size_t>(idx) >= quests->size()) {
        engine::Debug::LogWarning("[ClearQuestSlot] no quest " + std::to_string(idx) + " to show; the row stays empty");
        return;
    }
    const QuestInfo_Json& quest = (*quests)[static_cast<std::size_t>(idx)];
    if (engine::Image* icon = iconImage.get()) {
        ImageManager* images = ImageManager::Instance();
        icon->sprite = images ? QuestRules::GoalIcon(*images, quest.q_goal) : std::string();
    }
    if (engine::Text* progress = questGoalProcessText.get()) progress->text = QuestRules::ProgressText(quest);
    // Only the target is stored; the visible gauge stays at 0 until SetAnimation.
    guageValue = QuestRules::GaugeValue(quest);
}

void ClearQuestSlot::SetAnimation() {
    // The timers fire later, when the row may be gone, so they hold a Ref and check it instead of
    // using this. They read guageValue when they fire, not when they are set up.
    const engine::Ref<ClearQuestSlot> self(this);
    engine::Observable<>::Timer(kFillDelay)
        .Subscribe([self](auto) {
            ClearQuestSlot* slot = self.get();
            if (!slot) return;
            if (engine::Image* gauge = slot->questSlideImage.get())
                engine::tween::DOFillAmount(gauge, slot->guageValue, kFillSeconds);
        })
        .AddTo(gameObject());
    // This timer runs independently of the fill. For the mark to follow a full gauge,
    // kCompleteDelay must be at least kFillDelay plus kFillSeconds.
    engine::Observable<>::Timer(kCompleteDelay)
        .Subscribe([self](auto) {
            ClearQuestSlot* slot = self.get();
            // A target of 0.9 leaves the mark hidden; it needs 1 or more.
            if (!slot || slot->guageValue < 1.f) return;
            if (engine::GameObject* mark = slot->CompleteAni.get()) mark->SetActive(true);
        })
        .AddTo(gameObject());
}

void ClearQuestSlot::BuildTemplate(engine::GameObject& root) {
    auto* slot = root.AddComponent<ClearQuestSlot>();
    root.transform().rectData().sizeDelta = {400.f, 120.f};
    root.AddComponent<engine::Image>()->sprite = "quest_slot_bg";

    engine::GameObject* icon = engine::GameObject::CreateUI("Icon", &root);
    icon->transform().rectData().anchoredPosition = {-140.f, 0.f};
    icon->transform().rectData().sizeDelta = {90.f, 90.f};
    slot->iconImage = icon->AddComponent<engine::Image>();

    engine::GameObject* back = engine::GameObject::CreateUI("GaugeBack", &root);
    back->transform().rectData().anchoredPosition = {50.f, -22.f};
    back->transform().rectData().sizeDelta = {260.f, 30.f};
    back->AddComponent<engine::Image>()->sprite = "quest_gauge_bg";
    // The fill is a child of the gauge's back and stretches over it, so a fillAmount of 0.5 covers
    // 130 of its 260 units.
    engine::GameObject* fill = engine::GameObject::CreateUI("Gauge", back);
    PopupLayout::Stretch(*fill);
    auto* gauge = fill->AddComponent<engine::Image>();
    gauge->sprite = "quest_gauge";
    gauge->filled = true;
    gauge->fillMethod = engine::Image::FillMethod::Horizontal;
    gauge->fillAmount = 0.f;
    slot->questSlideImage = gauge;

    slot->questGoalProcessText = PopupLayout::AddText(root, "Progress", "", {50.f, 22.f}, {260.f, 44.f}, 30);

    engine::GameObject* mark = engine::GameObject::CreateUI("CompleteAni", &root);
    mark->transform().rectData().anchoredPosition = {160.f, 20.f};
    mark->transform().rectData().sizeDelta = {64.f, 64.f};
    mark->AddComponent<engine::Image>()->sprite = "quest_complete_mark";
    // Hidden from the start; SetAnimation is what turns it on.
    mark->SetActive(false);
    slot->CompleteAni = mark;
}

void ClearQuestSlot::RegisterTemplate() {
    // The check lets this be called repeatedly without registering the name twice.
    if (!engine::Templates::Has(kTemplateName))
        engine::Templates::Register(kTemplateName, &ClearQuestSlot::BuildTemplate);
}
