/*
 * Shows what a treasure box contains and leads on to the level popup. ShowPopup fills the slots
 * and box pictures from showIndex before the animation starts, so showIndex has to be set first.
 * The filling looks up the box's row, counts its rewards and asks PlaceOf which reward goes into
 * which slot. StartClose queues the level popup and then shares the plain Close path.
 */
#include "events/TreasureRewardInfoPopup.h"

#include <algorithm>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"

namespace {

using D = POPUP_DEFINE;

// These are gids looked up in the box reward table, not amounts: showIndex 0 selects row 5 and any
// other value row 10.
constexpr int kGoldBox = 5;
constexpr int kSilverBox = 10;
constexpr engine::Vector2 kSlotSize{104.f, 124.f};

// Per count of rewards (row), per slot (column): which reward it shows and where.
constexpr TreasureRewardInfoPopup::SlotPlace kPlaces[5][TreasureRewardInfoPopup::kSlots] = {
    {{}, {}, {1, {-9.9f, -120.f}}, {}, {}},
    {{}, {1, {-76.f, -121.f}}, {}, {2, {-54.6f, -121.f}}, {}},
    {{}, {1, {-130.f, -119.f}}, {3, {-9.f, -119.f}}, {2, {110.f, -119.f}}, {}},
    {{4, {-60.f, -77.f}}, {1, {44.f, -77.f}}, {3, {-60.f, -167.f}}, {2, {44.f, -167.f}}, {}},
    {{4, {-112.f, -77.f}}, {1, {-9.f, -77.f}}, {3, {92.f, -77.f}}, {2, {-60.f, -167.f}}, {5, {44.f, -167.f}}},
};

// Returns a pointer into the network manager's own table, so use it at once and do not store it.
// Null means no manager, no table or no row with that gid.
const TreasureRewardsInfo* BoxRow(int gid) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<TreasureRewardsInfo>* table = network ? network->tBoxRewardList() : nullptr;
    if (!table) return nullptr;
    const auto row = std::find_if(table->begin(), table->end(), [gid](const TreasureRewardsInfo& r) {
        return r.gid == gid;
    });
    return row == table->end() ? nullptr : &*row;
}

engine::Image* AddImage(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                        engine::Vector2 size) {
    auto* image = PopupLayout::Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // The pictures are decoration and must not catch touches meant for what lies beneath them.
    image->raycastTarget = false;
    return image;
}

} // namespace

// ---- the template ----

void TreasureRewardInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TreasureRewardInfoPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Treasure_Reward_Info", {0.f, 320.f}, {540.f, 70.f}, 40);

    // The box: its glow and its picture, both set from the box pictures.
    engine::GameObject* box = PopupLayout::Place(body, "Box", {0.f, 150.f}, {300.f, 240.f});
    popup->ItemShowFx1 = AddImage(*box, "ItemShowFx1", "fx_treasure_box_glow", {0.f, 0.f}, {300.f, 240.f})
                             ->gameObject();
    // Gets the same sprite as itemImage1 but is 16 units wider and taller and sits 6 units lower.
    popup->itemImage2 = AddImage(*box, "itemImage2", "", {0.f, -6.f}, {236.f, 196.f});
    popup->itemImage1 = AddImage(*box, "itemImage1", "", {0.f, 0.f}, {220.f, 180.f});
    popup->ItemShowFx2 = AddImage(*box, "ItemShowFx2", "fx_treasure_box_sparkle", {0.f, 0.f}, {300.f, 240.f})
                             ->gameObject();
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_Treasure_Reward_Info", {0.f, 0.f},
                               {540.f, 60.f}, 28);

    // The reward slots, placed by the number of rewards when the popup fills.
    engine::GameObject* rewards = PopupLayout::Place(body, "Rewards", {0.f, 20.f}, {560.f, 300.f});
    for (int i = 0; i < kSlots; ++i) {
        engine::GameObject* slot = PopupLayout::Place(*rewards, "Objx" + std::to_string(i), {}, kSlotSize);
        slot->AddComponent<engine::Image>()->sprite = "treasure_reward_slot";
        popup->Objx[i] = slot;
        popup->ObjImg[i] = AddImage(*slot, "ObjImg", "", {0.f, 12.f}, {84.f, 84.f});
        popup->ObjText[i] = PopupLayout::AddText(*slot, "ObjText", "", {0.f, -44.f}, {104.f, 36.f}, 26);
        // Slots start hidden, and InitPopup turns on just those that the reward count calls for.
        slot->SetActive(false);
    }

    frame.tween->Button1 = PopupLayout::AddButton(body, "TreasureStartButton", "btn_ok", {0.f, -300.f},
                                                  {260.f, 90.f}, *popup, &TreasureRewardInfoPopup::StartClose)
                               ->gameObject();
    PopupLayout::AddLocaleText(*frame.tween->Button1.get(), "Label", "Popup_Button_Treasure_Start", {0.f, 0.f},
                               {240.f, 80.f});
    frame.tween->CloseButton = PopupLayout::AddButton(body, "TreasureInfoCloseButton", "btn_close", {280.f, 350.f},
                                                      {80.f, 80.f}, *popup, &TreasureRewardInfoPopup::Close)
                                   ->gameObject();
}

// ---- the slots ----

TreasureRewardInfoPopup::SlotPlace TreasureRewardInfoPopup::PlaceOf(int count, int slot) {
    // Rows start at one reward, hence count - 1. In the result, reward is 1-based and 0 marks an
    // unused slot. For count 2, slot 1 gives reward 1 at x -76, slot 3 gives reward 2 at x -54.6,
    // and the other three slots stay empty. A count of 0 or an index out of range also gives an
    // empty place, which keeps the table access within bounds.
    if (count < 1 || count > kSlots || slot < 0 || slot >= kSlots) return {};
    return kPlaces[count - 1][slot];
}

std::string TreasureRewardInfoPopup::AmountText(int rewardType, int amount) {
    // Types 11 and 13 carry a duration, shown in whole minutes with the remainder dropped: 1800
    // becomes "30min" and 90 becomes "1min". Other types show a quantity, so 3 becomes "x3".
    if (rewardType == 11 || rewardType == 13) return std::to_string(amount / 60) + "min";
    return "x" + std::to_string(amount);
}

std::string TreasureRewardInfoPopup::getIconImage(int idx) {
    // wired at merge: TreasureboxManager::getIconImage(idx)
    engine::Debug::Log("[TreasureRewardInfo] reward icons wait for the treasure map's icon table");
    static_cast<void>(idx);
    return {};
}

// ---- opening ----

void TreasureRewardInfoPopup::ShowPopup() {
    if (isTween) return;
    // Filling comes before BeginShow so that the animation never shows the contents of an earlier
    // opening.
    InitPopup();
    BeginShow(D::POPUP_TREASUREREWARDINFO, PopupBlocker::Lobby, &TreasureRewardInfoPopup::TweenComp);
}

void TreasureRewardInfoPopup::TweenComp() { isTween = false; }

void TreasureRewardInfoPopup::InitPopup() {
    // Hidden first because the popup is reused: going from five rewards to two would otherwise
    // leave three old slots on screen. If the row is missing, they all stay hidden and the box
    // picture is still set.
    for (const engine::Ref<engine::GameObject>& slot : Objx) engine::SetActive(slot, false);

    if (const TreasureRewardsInfo* row = BoxRow(showIndex == 0 ? kGoldBox : kSilverBox)) {
        const std::pair<int, int> rewards[kSlots] = {{row->reward_1, row->reward_1_num},
                                                     {row->reward_2, row->reward_2_num},
                                                     {row->reward_3, row->reward_3_num},
                                                     {row->reward_4, row->reward_4_num},
                                                     {row->reward_5, row->reward_5_num}};
        // A reward type of 0 means an unfilled entry. The places name rewards by number, so a row
        // has to be filled from reward_1 upwards without gaps: with three filled, numbers 1 to 3
        // are read.
        const int count = static_cast<int>(
            std::count_if(std::begin(rewards), std::end(rewards), [](const auto& r) { return r.first != 0; }));
        for (int slot = 0; slot < kSlots; ++slot) {
            // With three rewards, slots 1, 2 and 3 show rewards 1, 3 and 2 from left to right,
            // while slots 0 and 4 have no place and are skipped.
            const SlotPlace place = PlaceOf(count, slot);
            engine::GameObject* object = Objx[slot].get();
            if (place.reward == 0 || !object) continue;
            // Turns the 1-based reward number into an array index; the check for 0 above keeps it
            // from becoming -1.
            const auto [type, amount] = rewards[place.reward - 1];
            object->SetActive(true);
            object->transform().rectData().anchoredPosition = place.position;
            if (engine::Image* icon = ObjImg[slot].get()) icon->sprite = getIconImage(type);
            if (engine::Text* text = ObjText[slot].get()) text->text = AmountText(type, amount);
        }
    }

    const std::string& picture = ItemImages[showIndex == 0 ? 0 : 1];
    if (engine::Image* image = itemImage1.get()) image->sprite = picture;
    if (engine::Image* image = itemImage2.get()) image->sprite = picture;
    engine::SetActive(ItemShowFx2, true);
}

// ---- closing ----

void TreasureRewardInfoPopup::StartClose() {
    // Guards the queueing below as well as the close: a second press during the animation would
    // add the level popup twice.
    if (isTween) return;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int ball = user ? user->game_level_tbox : 1;
    // wired at merge: TreasureboxManager::SetTreasurePlayState(ball)
    engine::Debug::Log("[TreasureRewardInfo] the treasure play state of ball " + std::to_string(ball) +
                       " waits for the treasure map");
    // Queued before the close begins, so TweenCompClose finds the queue filled and the blocker
    // stays up for the level popup.
    D::Add(D::POPUP_TREASURELEVELINFO);
    Close();
}

void TreasureRewardInfoPopup::Close() { BeginClose(&TreasureRewardInfoPopup::TweenCompClose); }

// Serves both ways out. After a plain Close with nothing queued the blocker goes away and the
// lobby can be used again.
void TreasureRewardInfoPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
