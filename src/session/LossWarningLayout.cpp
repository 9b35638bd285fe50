/*
 * Builds the object trees of the quest and party-time warnings and hands the parts that change at
 * run time to the popup's own fields. Both builders start from the shared popup frame, add their
 * own upper part, then use the same helpers for the streak row and the buttons. Parts that depend
 * on the play, such as quest slots, lit hats, bonus texts and the keep-going button, are created
 * hidden, so the popup has to switch on what applies. Button presses come back to the popup
 * through callbacks that hold a reference, not a bare pointer.
 */
#include "session/LossWarningLayout.h"

#include <functional>
#include <string>

#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"

namespace {

// Positions on the body are offsets from its centre with y pointing up, so its edges lie at 320 to
// either side and at 380 above and below.
constexpr engine::Vector2 kBody{640.f, 760.f};

engine::Image* AddImage(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                        engine::Vector2 size) {
    auto* image = PopupLayout::Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // Pictures take no pointer hits, so one laid over a button, like the coin on the continue
    // button, does not catch the press meant for it.
    image->raycastTarget = false;
    return image;
}

template <class T>
std::function<void()> Bind(T& popup, void (T::*step)()) {
    // The callback looks the popup up again at each press and does nothing when it is gone, so a
    // button may hold it longer than the popup lives.
    return [ref = engine::Ref<T>(&popup), step] {
        if (T* live = ref.get()) (live->*step)();
    };
}

// The row of the streak's three steps, each a hat that lights up for the step at stake.
void AddStreakSteps(engine::GameObject& row, LossWarningParts& parts) {
    PopupLayout::AddLocaleText(row, "Label", "Popup_Description_PartyTime_Continue", {0.f, 60.f}, {560.f, 50.f}, 26);
    for (int k = 0; k < LossWarningParts::kStreakSteps; ++k) {
        // Centres the three hats on the row: k = 0, 1, 2 gives x = -120, 0, 120, which leaves 30
        // between pictures 90 wide.
        const float x = (static_cast<float>(k) - 1.f) * 120.f;
        AddImage(row, engine::Format("StepBG{0}", k + 1), "streak_step_off", {x, -20.f}, {90.f, 90.f});
        engine::Image* lit =
            AddImage(row, engine::Format("Step{0}", k + 1), engine::Format("streak_step_{0}", k + 1), {x, -20.f},
                     {90.f, 90.f});
        // Only the lit picture is handed out. It covers the unlit one at the same place, so
        // showing or hiding it is enough to change a step. The array counts from 0 while object
        // and sprite names count from 1: entry 0 is Step1 with streak_step_1.
        parts.aryBoosterStep[static_cast<std::size_t>(k)] = lit->gameObject();
        lit->gameObject()->SetActive(false);
    }
}

// Give up on the left; on the right the continue for coins (out of moves) or keep going.
template <class T>
void AddButtons(engine::GameObject& body, PopupFrame& frame, T& popup) {
    // Both columns are 260 wide and centred 145 from the middle, so they span -275 to -15 and 15
    // to 275 and stay inside the body.
    constexpr float kY = -285.f;
    constexpr engine::Vector2 kSize{260.f, 110.f};
    engine::Button* giveUp =
        PopupLayout::AddButton(body, "GiveUpButton", "btn_give_up", {-145.f, kY}, kSize, Bind(popup, &T::Close));
    PopupLayout::AddLocaleText(*giveUp->gameObject(), "Label", "Popup_Button_Give_Up", {0.f, 0.f}, {230.f, 60.f}, 30);

    engine::GameObject* continueGroup = PopupLayout::Place(body, "ContinueGroup", {145.f, kY}, kSize);
    popup.goContinueButton = continueGroup;
    engine::Button* buy = PopupLayout::AddButton(*continueGroup, "ContinueButton", "btn_continue", {0.f, 0.f}, kSize,
                                                 Bind(popup, &T::ContinueGamePlay));
    PopupLayout::AddLocaleText(*buy->gameObject(), "Label", "Popup_Button_Continue", {0.f, 24.f}, {230.f, 46.f}, 28);
    AddImage(*buy->gameObject(), "IconCoin", "icon_coin", {-50.f, -22.f}, {44.f, 44.f});
    popup.txtContinueCoin = PopupLayout::AddText(*buy->gameObject(), "Price", "", {20.f, -22.f}, {110.f, 46.f}, 30);

    // Takes exactly the place of the continue group, so the two must not be shown together. The
    // template starts with the continue for coins, and the popup swaps the groups through
    // goContinueButton and goKeepButton.
    engine::GameObject* keepGroup = PopupLayout::Place(body, "KeepGroup", {145.f, kY}, kSize);
    popup.goKeepButton = keepGroup;
    engine::Button* keep = PopupLayout::AddButton(*keepGroup, "KeepButton", "btn_keep_going", {0.f, 0.f}, kSize,
                                                  Bind(popup, &T::ContinueButton));
    PopupLayout::AddLocaleText(*keep->gameObject(), "Label", "Popup_Button_Keep_Going", {0.f, 0.f}, {230.f, 60.f}, 30);
    keepGroup->SetActive(false);

    // The frame's tween gets the groups rather than the buttons in them, so the hidden group is
    // registered too and is ready if the popup switches to it.
    frame.tween->Button1 = continueGroup;
    frame.tween->Button2 = keepGroup;
    frame.tween->CloseButton = giveUp->gameObject();
}

} // namespace

void LossWarningLayout::BuildQuest(engine::GameObject& root, QuestContinuePopup& popup) {
    PopupFrame frame = PopupLayout::BuildFrame(root, popup, kBody);
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Quest_Continue", {0.f, 320.f}, {560.f, 70.f}, 44);
    PopupLayout::AddLocaleText(body, "Desc", "Popup_Description_Quest_Continue", {0.f, 245.f}, {560.f, 70.f}, 28);

    // Row 0: the first quest slot and the medals (or crown points); row 1: slots 2 and 3.
    engine::GameObject* row0 = PopupLayout::Place(body, "Row0", {0.f, 130.f}, {560.f, 130.f});
    engine::GameObject* row1 = PopupLayout::Place(body, "Row1", {0.f, -5.f}, {560.f, 130.f});
    engine::GameObject* row2 = PopupLayout::Place(body, "Row2", {0.f, -150.f}, {560.f, 150.f});
    // The array index is the row number. The heights just fit: row 2 reaches down to -225 and the
    // buttons begin at -230, so a taller row would run into them.
    popup.aryHorizontalLayout = {row0, row1, row2};
    // Fills entry i of the three quest arrays together, so slot, icon and number with the same
    // index belong to one quest. The icon has no sprite yet and the slot stays hidden until the
    // popup fills it.
    const auto addSlot = [&popup](engine::GameObject& row, int i, float x) {
        engine::GameObject* slot = AddImage(row, engine::Format("QuestSlot{0}", i + 1), "quest_slot_bg", {x, 0.f},
                                            {240.f, 120.f})->gameObject();
        const auto at = static_cast<std::size_t>(i);
        popup.aryQuestSlot[at] = slot;
        popup.aryImgQuestIcon[at] = AddImage(*slot, "Icon", "", {-60.f, 0.f}, {90.f, 90.f});
        popup.aryTxtQuestNum[at] = PopupLayout::AddText(*slot, "Num", "0", {50.f, 0.f}, {110.f, 60.f}, 36);
        slot->SetActive(false);
    };
    addSlot(*row0, 0, -135.f);
    addSlot(*row1, 1, -135.f);
    addSlot(*row1, 2, 135.f);

    engine::GameObject* reward = AddImage(*row0, "Reward", "quest_slot_bg", {135.f, 0.f}, {240.f, 120.f})->gameObject();
    // The two icons share one place and exactly one should show; the template starts with the
    // medal.
    popup.MedalIcon = AddImage(*reward, "MedalIcon", "icon_medal", {-60.f, 0.f}, {80.f, 80.f})->gameObject();
    popup.ChampIcon = AddImage(*reward, "ChampIcon", "icon_crown_point", {-60.f, 0.f}, {80.f, 80.f})->gameObject();
    popup.ChampIcon->SetActive(false);
    popup.txtQuestReard = PopupLayout::AddText(*reward, "Num", "0", {40.f, 8.f}, {110.f, 60.f}, 36);
    popup.goQuestNumBuff = PopupLayout::Place(*reward, "Buff", {40.f, -38.f}, {120.f, 36.f});
    popup.txtQuestNumBuff = PopupLayout::AddText(*popup.goQuestNumBuff, "Text", "", {0.f, 0.f}, {120.f, 36.f}, 24);
    popup.goQuestNumBuff->SetActive(false);
    popup.goQuestMedalTag = AddImage(*reward, "MedalTag", "medal_tag", {70.f, 52.f}, {90.f, 36.f})->gameObject();
    popup.goQuestMedalTag->SetActive(false);

    AddStreakSteps(*row2, popup);
    // Row 0 stays on because it holds the reward; the other two rows wait for a second quest or a
    // streak at stake.
    row1->SetActive(false);
    row2->SetActive(false);
    AddButtons(body, frame, popup);
}

void LossWarningLayout::BuildPartyTime(engine::GameObject& root, PartyTimeContinuePopup& popup) {
    PopupFrame frame = PopupLayout::BuildFrame(root, popup, kBody);
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_PartyTime_Continue", {0.f, 320.f}, {560.f, 70.f}, 44);
    AddImage(body, "Hat", "fail_hat", {0.f, 170.f}, {180.f, 160.f});
    engine::GameObject* steps = PopupLayout::Place(body, "Steps", {0.f, -60.f}, {560.f, 200.f});
    // This row stays visible, unlike the quest warning's, because the streak is all this popup
    // warns about. Only the lit hats start hidden.
    AddStreakSteps(*steps, popup);
    AddButtons(body, frame, popup);
}
