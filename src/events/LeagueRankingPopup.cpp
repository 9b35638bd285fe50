/*
 * Shows the player's league as a scrolling member list with a tier strip, a countdown and a copy
 * of the player's row that pins to an edge when the real row scrolls away. Opening either waits
 * for a running rank request or fills from the rows NetworkManager holds; both ways meet in
 * MemberSpawn, which builds a limited set of row objects and works out the pinning limits. The
 * list then reuses those objects through GetReplaceObject. The shared leagueMemberList and the
 * 1-based leagueRank must agree, since ranks are turned into row indexes and scroll distances.
 */
#include "events/LeagueRankingPopup.h"

#include <algorithm>
#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/Goods.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "engine/UIControls.h"
#include "events/LeagueInformPopup.h"
#include "events/UserItem.h"
#include "lobby/Lobby.h"
#include "progression/LeagueState.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr float kTopOffset = 562.f;      // the pinned copy's top place above its designed one
constexpr float kEdgeSlack = 25.f;       // how far past an edge the real row may go before it pins
// For the top tier the strip moves left, which brings the last group from x 256 to 116.
constexpr float kSapphireStripX = -140.f;
constexpr float kDimmedPicture = 0.255f;
constexpr float kDimmedLabel = 0.067f;
constexpr float kDimmedOutline = 0.255f;

// SetActive runs only on a real change, so this can be called every frame at little cost. An empty
// reference is ignored.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get(); live && live->activeSelf() != active) live->SetActive(active);
}

NetworkManager* Net() { return NetworkManager::Instance(); }

// Null while the network manager or its user info is absent; callers then work with no rank and no
// tier.
UserInfo_Jons* User() {
    NetworkManager* network = Net();
    return network ? network->userInfo() : nullptr;
}

int PlayerTier() {
    const UserInfo_Jons* user = User();
    return user ? user->league_type : LeagueState::kNoTier;
}

// Lobby work is skipped in other scenes, even if a Lobby object still exists there.
Lobby* LobbyInScene() { return G::CURRENT_SCENE == G::LOBBY_SCENE ? Lobby::Existing() : nullptr; }

void HideNetworkWait() {
    if (NetworkManager* network = Net()) network->ShowLoadingAnimation(false, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// rise in rank

void LeagueRankingPopup::RiseRankCheck() {
    // Moves the player's held row up past the members they now equal or beat, without a server
    // request, and renumbers the list.
    NetworkManager* network = Net();
    UserInfo_Jons* user = User();
    if (!network || !user) return;
    std::vector<UserInfo>& rows = network->leagueMemberList;
    const int p = user->leagueRank - 1;
    // Rank 1 cannot rise and anything lower is no rank; a rank beyond the rows held would index
    // outside the vector.
    if (user->leagueRank < 2 || rows.empty() || p >= static_cast<int>(rows.size())) return;

    const int points = user->league_honor_point;
    int target = p;
    // The scan stops at the first member with more points, so it relies on rows sorted by points,
    // highest first. With rank 5, 120 points and 200, 120, 100, 90 above, target goes from 4 to 1
    // and the new rank is 2.
    for (int i = p - 1; i >= 0 && points >= rows[static_cast<std::size_t>(i)].honor_point; --i) target = i;
    if (target == p) return;

    // The player's row goes above every member passed; ties go to the player.
    UserInfo mine = std::move(rows[static_cast<std::size_t>(p)]);
    // The row was moved out before this erase, and target lies above p, so removing p does not
    // shift the place of insertion.
    rows.erase(rows.begin() + p);
    rows.insert(rows.begin() + target, std::move(mine));
    user->leagueRank = target + 1;
    // Each member passed drops one place, so the stored ranks are rewritten from the row order.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].leagueRank = static_cast<int>(i) + 1;
}

// ---------------------------------------------------------------------------------------------
// opening and filling

void LeagueRankingPopup::OnPopupAwake() {
    // UserRankHighlight moves the pinned copy later, so its designed place is kept here as the
    // base for both edges.
    if (engine::GameObject* pinned = UserRank.get()) {
        userRankPosition_x = pinned->transform().localPosition.x;
        userRankPosition_y = pinned->transform().localPosition.y;
    }
}

void LeagueRankingPopup::ShowPopup() {
    if (isTween) return;
    NetworkManager* network = Net();
    const bool rowsHeld = network && !network->leagueMemberList.empty();
    // With no request running and no rows held there is nothing to fill the list with, so the
    // popup stays shut and only a count is sent to the server.
    if (!G::isLeagueNetworking && !rowsHeld) {
        if (network) network->SendOurServerCount("No League Member ", "0");
        return;
    }
    // A close put off during an earlier opening must not carry over and shut this one.
    closeWhenOpened_ = false;
    if (!BeginShow(D::POPUP_LEAGUERANKING, PopupBlocker::Lobby, &LeagueRankingPopup::TweenComp)) return;
    if (engine::GameObject* content = ScrollViewContent.get()) {
        // UserRankHighlight adds the anchored and the local position, so both must be zero for the
        // list to start at its top.
        content->transform().rectData().anchoredPosition = {0.f, 0.f};
        content->transform().localPosition.y = 0.f;
    }
    if (G::isLeagueNetworking) {
        InitPopup();
        // A wait left from an earlier opening is stopped first, or two routines would each fill
        // the list.
        StopCoroutine(reserveSpawn_);
        reserveSpawn_ = StartCoroutine(ReserveMemberSpawn());
    } else {
        ShowBlocker(PopupBlocker::Lobby);
        // Row objects built earlier are kept as they are; only an empty list is filled here.
        if (listObj.empty()) {
            if (rowsHeld) {
                MemberSpawn();
            } else {
                Close();
            }
        }
    }
    if (engine::GameObject* strip = leagueTypeContent.get())
        strip->transform().rectData().anchoredPosition.x = PlayerTier() == LeagueState::kTopTier ? kSapphireStripX : 0.f;
    if (Lobby* lobby = LobbyInScene()) lobby->DecreseViewCount(GameConstant::POPUP_LEAGUE);
}

// Prepares the popup for the wait: the tier highlights and the pinned row depend on the reply, so
// they stay hidden until MemberSpawn and the scroll check show them again.
void LeagueRankingPopup::InitPopup() {
    for (const engine::Ref<engine::GameObject>& highlight : tierHighLight) Show(highlight, false);
    ShowBlocker(PopupBlocker::Lobby);
    Show(UserRank, false);
    if (G::isLeagueNetworking)
        if (NetworkManager* network = Net()) network->ShowLoadingAnimation(true, false);
    CheckMyMaxLeague();
}

// Learns of the reply through the flag alone: it looks once a frame and fills the list as soon as
// it finds the flag clear.
engine::Routine LeagueRankingPopup::ReserveMemberSpawn() {
    // A failed rank request clears the flag too: the popup then fills from the rows held, or closes.
    while (G::isLeagueNetworking) co_await engine::NextFrame{};
    MemberSpawn();
}

// Sets the parts that depend on the tier, then builds the rows and the pinning limits. A Beginner
// gets the in-progress frame in place of the countdown.
void LeagueRankingPopup::MemberSpawn() {
    const int tier = PlayerTier();
    const bool beginner = tier <= LeagueState::kBeginnerTier;
    Show(inProgressFrame, beginner);
    Show(leftTimeframe, !beginner);
    Show(leftTimeText, !beginner);
    // A tier outside the strip matches no index, which turns every highlight off.
    for (std::size_t i = 0; i < tierHighLight.size(); ++i) Show(tierHighLight[i], static_cast<int>(i) == tier);
    LoadLeagueMemberList();
    InitHighlightData();
}

// Rebuilds the list from the members held: old row objects go first, the pinned copy is filled
// from the player's own row, then new objects are made and handed to the scroll list.
void LeagueRankingPopup::LoadLeagueMemberList() {
    if (DynamicScrollRect* list = dynamicScrollRect.get()) {
        list->RemoveAllListObjects();
    } else {
        for (const engine::Ref<engine::GameObject>& row : listObj)
            if (row) engine::Destroy(row.get());
    }
    // Dropped after either branch, so no reference to an old row remains; ShowPopup also reads an
    // empty listObj as a list not yet filled.
    listObj.clear();

    NetworkManager* network = Net();
    if (!network || network->leagueMemberList.empty()) {
        // This early return needs its own hide, or the wait animation would stay on screen.
        HideNetworkWait();
        if (isTween) {
            closeWhenOpened_ = true;   // Close is refused while the open animation runs
        } else {
            Close();
        }
        return;
    }
    std::vector<UserInfo>& members = network->leagueMemberList;
    const UserInfo_Jons* user = network->userInfo();
    if (user)
        if (UserItem* pinned = highLightObj.get()) {
            // The player is found by hv_uid, not by rank. If no row matches, the pinned copy keeps
            // what it showed before.
            const auto mine = std::find_if(members.begin(), members.end(),
                                           [user](const UserInfo& row) { return row.hv_uid == user->hv_uid; });
            if (mine != members.end()) pinned->SetItem(*mine);
        }

    // However long the league is, at most kMaxRowObjects objects are made. Init below still gets
    // the full member count, and GetReplaceObject refills an object for another index.
    const int made = std::min(kMaxRowObjects, static_cast<int>(members.size()));
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < made; ++i) {
        engine::GameObject* row = engine::Templates::Instantiate(userItem, ScrollViewContent.get());
        if (!row) break;
        engine::RectData& rect = row->transform().rectData();
        // Anchor and pivot both sit at the top centre, so a row's offset runs from the content's
        // top edge to the row's own top edge.
        rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
        rect.pivot = {0.5f, 1.f};
        if (UserItem* view = row->GetComponent<UserItem>()) view->SetItem(members[static_cast<std::size_t>(i)]);
        listObj.emplace_back(row);
        objects.push_back(row);
    }
    HideNetworkWait();
    if (DynamicScrollRect* list = dynamicScrollRect.get())
        list->Init(this, 0, objects, 0, static_cast<int>(members.size()), ItemHeightSize, ItemHeightSpacing, 1, 0.f,
                   0.f, ItemHeightSize, false);
}

void LeagueRankingPopup::InitHighlightData() {
    const UserInfo_Jons* user = User();
    const NetworkManager* network = Net();
    const int members = network ? static_cast<int>(network->leagueMemberList.size()) : 0;
    rank = user ? user->leagueRank : 0;
    // The furthest the list can scroll: with 50 members and 7 rows in view, 43 row heights.
    bottomValue = height * static_cast<float>(members - showingItemCount);
    // The top pin is allowed only with at least topBottomFlagNum members below the player, the
    // bottom pin only with a rank greater than topBottomFlagNum. A player near the start or end of
    // the list is thus not pinned at that edge.
    top = members >= rank + topBottomFlagNum;
    bottom = rank - topBottomFlagNum > 0;
}

// Fills a reused row object with the member at index. For an index outside the rows held it
// returns null and leaves the object untouched.
engine::GameObject* LeagueRankingPopup::GetReplaceObject(engine::GameObject* replaceObj, int index) {
    NetworkManager* network = Net();
    if (!replaceObj || !network || index < 0 || index >= static_cast<int>(network->leagueMemberList.size()))
        return nullptr;
    if (UserItem* view = replaceObj->GetComponent<UserItem>())
        view->SetItem(network->leagueMemberList[static_cast<std::size_t>(index)]);
    return replaceObj;
}

// ---------------------------------------------------------------------------------------------
// the pinned row

void LeagueRankingPopup::UserRankHighlight() {
    engine::GameObject* content = ScrollViewContent.get();
    engine::GameObject* pinned = UserRank.get();
    if (!content || !content->activeInHierarchy() || !pinned) return;
    const NetworkManager* network = Net();
    const int members = network ? static_cast<int>(network->leagueMemberList.size()) : 0;
    // The scrolled distance: the engine adds the anchored and the local position.
    const float y = content->transform().rectData().anchoredPosition.y + content->transform().localPosition.y;

    // height * rank is the lower edge of the player's row, measured from the top of the content.
    // The copy pins once less than 25 units of the real row remain below the view's top edge: at
    // rank 3, when y exceeds three row heights less 25.
    if (top && height * static_cast<float>(rank) < y + kEdgeSlack) {
        // The place is written only when the edge changes. Hiding the copy keeps the flag, so
        // showing it again at the same edge needs no move.
        if (!topPosition) {
            pinned->transform().localPosition.x = userRankPosition_x;
            pinned->transform().localPosition.y = userRankPosition_y + kTopOffset;
            topPosition = true;
            bottomPosition = false;
        }
        Show(UserRank, true);
        return;
    }
    // The member count cancels out. With 50 members, 7 rows in view and rank 20 the left side is
    // 43 - 31 = 12 row heights, the scroll at which the real row touches the view's bottom edge
    // from below; the copy stays until y is 25 units past that.
    if (bottom && bottomValue - height * static_cast<float>(members - rank + 1) > y - kEdgeSlack) {
        if (!bottomPosition) {
            pinned->transform().localPosition.x = userRankPosition_x;
            pinned->transform().localPosition.y = userRankPosition_y;
            bottomPosition = true;
            topPosition = false;
        }
        Show(UserRank, true);
        return;
    }
    // Reached when the real row is in view, or when pinning is not allowed at the edge it left by.
    Show(UserRank, false);
}

// ---------------------------------------------------------------------------------------------
// tiers, countdown, buff

void LeagueRankingPopup::CheckMyMaxLeague() {
    const NetworkManager* network = Net();
    // The higher of the best tier stored and the current tier counts. A result of 2 leaves bronze
    // and silver lit and dims gold and sapphire.
    const int reached = std::max(network ? network->myMaxLeagueType : 0, PlayerTier());
    // A tier outside the strip leaves the pictures as they are.
    if (reached < 0 || reached > LeagueState::kTopTier) return;
    AlphaValueSetting(bronzeTierImage, bronzeText, 1 > reached);
    AlphaValueSetting(silverTierImage, silverText, 2 > reached);
    AlphaValueSetting(goldTierImage, goldText, 3 > reached);
    AlphaValueSetting(SaphireTierImage, SaphireText, 4 > reached);
}

// Fades only the badge, images[2], together with the label and its outline; frame and ribbon are
// not touched. Dimming also resets the badge's colour to white, while lighting it changes the
// alpha alone.
void LeagueRankingPopup::AlphaValueSetting(const std::array<engine::Ref<engine::Image>, 3>& images,
                                           const engine::Ref<engine::GameObject>& label, bool dim) {
    if (engine::Image* picture = images[2].get()) {
        if (dim) picture->color = engine::Color::white();
        picture->color.a = dim ? kDimmedPicture : 1.f;
    }
    engine::GameObject* labelObject = label.get();
    if (!labelObject) return;
    if (auto* text = labelObject->GetComponent<engine::Text>()) text->color.a = dim ? kDimmedLabel : 1.f;
    if (auto* outline = labelObject->GetComponent<engine::Outline>()) outline->effectColor.a = dim ? kDimmedOutline : 1.f;
}

void LeagueRankingPopup::RemainLeagueTimeCal(int seconds) {
    if (engine::Text* label = LeagueLeftTimeText.get()) label->text = LeagueState::CountdownText(seconds);
}

void LeagueRankingPopup::Update() {
    if (!Switch || !Switch->activeSelf()) return;
    // Without a lobby, or once its time is no longer positive, the label keeps its last text.
    if (const Lobby* lobby = Lobby::Existing(); lobby && lobby->remainTime > 0) RemainLeagueTimeCal(lobby->remainTime);
    LifeManager* lives = LifeManager::Instance();
    // The buff is read again on each update, so the icon and its time disappear as soon as the
    // flag is no longer 1.
    if (lives && lives->isMedalBuff == 1) {
        Show(MedalBuffObject, true);
        if (engine::Text* label = BuffTimeText.get()) label->text = lives->RefreshMedalTime();
    } else {
        Show(MedalBuffObject, false);
    }
}

// ---------------------------------------------------------------------------------------------
// buttons and closing

void LeagueRankingPopup::InfoButton(int mode) {
    if (LeagueInformPopup* inform = LeagueInformPopup::Instance()) inform->QuestionMarkButton(mode);
}

void LeagueRankingPopup::TweenComp() {
    // isTween must be cleared first, because Close returns at once while it is set. An empty list
    // found during the opening animation gets its postponed close here.
    isTween = false;
    if (closeWhenOpened_) {
        closeWhenOpened_ = false;
        Close();
    }
}

void LeagueRankingPopup::Close() {
    // The two explanation pages lie over this popup, so it refuses to close beneath them.
    const int shown = D::POPUP_STATE();
    if (isTween || shown == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER || shown == D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER)
        return;
    BeginClose(&LeagueRankingPopup::TweenCompClose);
}

// Stopping the routine first keeps MemberSpawn from running on a closed popup. The wait animation
// is hidden here too, because the popup can close while the rank request is still running.
void LeagueRankingPopup::TweenCompClose() {
    StopCoroutine(reserveSpawn_);
    FinishClose();
    if (Lobby* lobby = LobbyInScene()) lobby->SetTopUIDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    HideNetworkWait();
}

// ---------------------------------------------------------------------------------------------
// layout

namespace {

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                            engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    object->AddComponent<engine::Image>()->sprite = std::move(sprite);
    return object;
}

// Returns its argument, so a part can be built, hidden and stored in one expression.
engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

constexpr float kRowWidth = 600.f;
constexpr engine::Color kRowTextColour{0.17f, 0.23f, 0.4f, 1.f};

// One row: frames, rank medal or number, photo, name, medals, arrow, two reward views.
void BuildRow(engine::GameObject& root) {
    // The same builder makes the list rows and the pinned copy, so UserItem::SetItem can fill
    // either, and a layout change here affects both.
    root.transform().rectData().sizeDelta = {kRowWidth, 88.4f};
    auto* row = root.AddComponent<UserItem>();
    row->NormalFrame = Picture(root, "NormalFrame", "league_row_frame", {0.f, 0.f}, {kRowWidth, 86.f});
    // The two frames share one place, as do the three medals and the rank number, so the parts
    // that vary by member start hidden.
    row->YellowFrame = Hidden(Picture(root, "YellowFrame", "league_row_frame_player", {0.f, 0.f}, {kRowWidth, 86.f}));
    row->Gold = Hidden(Picture(root, "Gold", "league_rank_medal_gold", {-255.f, 0.f}, {64.f, 64.f}));
    row->Silver = Hidden(Picture(root, "Silver", "league_rank_medal_silver", {-255.f, 0.f}, {64.f, 64.f}));
    row->Bronze = Hidden(Picture(root, "Bronze", "league_rank_medal_bronze", {-255.f, 0.f}, {64.f, 64.f}));
    row->rankText = PopupLayout::AddText(root, "RankText", "", {-255.f, 0.f}, {70.f, 60.f}, 30);
    row->rankText->color = kRowTextColour;
    row->ImageProfile = Picture(root, "ImageProfile", "", {-180.f, 0.f}, {70.f, 70.f})->GetComponent<engine::Image>();
    row->ItemBuff = Hidden(Picture(root, "ItemBuff", "medal_buff", {-150.f, 26.f}, {34.f, 34.f}));
    row->nameText = PopupLayout::AddText(root, "NameText", "", {-40.f, 14.f}, {200.f, 40.f}, 28);
    row->nameText->alignment = engine::TextAnchor::MiddleLeft;
    Picture(root, "MedalIcon", "icon_medal", {-125.f, -22.f}, {30.f, 30.f});
    row->honorPointText = PopupLayout::AddText(root, "HonorPointText", "", {-40.f, -22.f}, {140.f, 34.f}, 26);
    row->honorPointText->alignment = engine::TextAnchor::MiddleLeft;
    row->honorPointText->color = kRowTextColour;
    row->Advanced = Hidden(Picture(root, "Advanced", "league_arrow_up", {70.f, 0.f}, {40.f, 50.f}));
    row->Demoted = Hidden(Picture(root, "Demoted", "league_arrow_down", {70.f, 0.f}, {40.f, 50.f}));
    for (int k = 0; k < 2; ++k) {
        // The two reward views stand at x 150 and 245.
        const float x = 150.f + 95.f * static_cast<float>(k);
        engine::GameObject* slot = Hidden(PopupLayout::Place(root, "Reward" + std::to_string(k), {x, 0.f}, {90.f, 80.f}));
        UIImageTextPair& view = row->listRewardUI[static_cast<std::size_t>(k)];
        view.root = slot;
        view.image = Picture(*slot, "Icon", "", {0.f, 10.f}, {54.f, 54.f})->GetComponent<engine::Image>();
        view.text = PopupLayout::AddText(*slot, "Count", "", {0.f, -28.f}, {90.f, 28.f}, 22);
        view.text->color = kRowTextColour;
    }
}

// Points at the popup's own fields, so the strip loop can fill them by tier. Both pointers are
// null for Beginner, which CheckMyMaxLeague does not fade.
struct TierGroup {
    std::array<engine::Ref<engine::Image>, 3>* images;
    engine::Ref<engine::GameObject>* label;
};

} // namespace

void LeagueRankingPopup::RegisterRowTemplate() {
    // Later calls find the name already registered and change nothing.
    if (!engine::Templates::Has(kRowTemplate)) engine::Templates::Register(std::string(kRowTemplate), &BuildRow);
}

void LeagueRankingPopup::BuildTemplate(engine::GameObject& root) {
    RegisterRowTemplate();
    EnsureLeagueImages();
    auto* popup = root.AddComponent<LeagueRankingPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1140.f});
    engine::GameObject& body = *frame.MainBG;

    PopupLayout::AddLocaleText(body, "Title", std::string(strID_Title), {0.f, 520.f}, {440.f, 70.f}, 44);
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {300.f, 520.f}, {80.f, 80.f},
                                                      *popup, &LeagueRankingPopup::Close)
                                   ->gameObject();
    // The handler holds a Ref instead of the raw pointer, so a click that comes after the popup is
    // gone finds null and does nothing.
    PopupLayout::AddButton(body, "InfoButton4", "btn_question", {-290.f, 520.f}, {64.f, 64.f},
                           [ref = engine::Ref<LeagueRankingPopup>(popup)] {
                               if (LeagueRankingPopup* live = ref.get()) live->InfoButton(4);
                           });

    // The tier strip: Beginner then the four tiers, each with its highlight behind it.
    engine::GameObject* strip = PopupLayout::Place(body, "LeagueTypeContent", {0.f, 400.f}, {640.f, 150.f});
    popup->leagueTypeContent = strip;
    // The order must follow the tier numbers, because the loop below uses one index for this
    // table, the highlights and the badge sprites.
    const TierGroup groups[] = {{nullptr, nullptr},
                                {&popup->bronzeTierImage, &popup->bronzeText},
                                {&popup->silverTierImage, &popup->silverText},
                                {&popup->goldTierImage, &popup->goldText},
                                {&popup->SaphireTierImage, &popup->SaphireText}};
    for (int tier = 0; tier <= LeagueState::kTopTier; ++tier) {
        // Tiers 0 to 4 stand at x -256, -128, 0, 128 and 256.
        const float x = -256.f + 128.f * static_cast<float>(tier);
        engine::GameObject* group = PopupLayout::Place(*strip, "Tier" + std::to_string(tier), {x, 0.f}, {124.f, 150.f});
        popup->tierHighLight[static_cast<std::size_t>(tier)] =
            Hidden(Picture(*group, "HighLight", "league_tier_highlight", {0.f, 10.f}, {124.f, 124.f}));
        const std::string suffix(LeagueState::TierSuffix(tier));
        engine::GameObject* back = Picture(*group, "Frame", "league_tier_frame", {0.f, 10.f}, {100.f, 100.f});
        engine::GameObject* ribbon = Picture(*group, "Ribbon", "league_tier_ribbon", {0.f, -58.f}, {120.f, 36.f});
        engine::GameObject* badge = Picture(*group, "Badge", "league_tier_" + std::to_string(tier), {0.f, 10.f},
                                            {80.f, 80.f});
        engine::Text* label = PopupLayout::AddLocaleText(*group, "Label", std::string(LeagueState::TierNameKey(tier)),
                                                         {0.f, -58.f}, {124.f, 34.f}, 22);
        // AlphaValueSetting looks for the outline on the label's own object and fades it along
        // with the text.
        auto* outline = label->gameObject()->AddComponent<engine::Outline>();
        outline->effectColor = {0.f, 0.f, 0.f, 1.f};
        if (!groups[tier].images) continue;
        // The badge is the picture a tier not yet reached fades.
        (*groups[tier].images)[0] = back->GetComponent<engine::Image>();
        (*groups[tier].images)[1] = ribbon->GetComponent<engine::Image>();
        (*groups[tier].images)[2] = badge->GetComponent<engine::Image>();
        *groups[tier].label = label->gameObject();
    }

    // The countdown, or the Beginner league's in-progress frame; the medal buff beside it.
    engine::GameObject* timeFrame = Picture(body, "LeftTimeFrame", "league_time_frame", {-40.f, 300.f}, {440.f, 60.f});
    popup->leftTimeframe = timeFrame;
    // The caption hangs on the body, so MemberSpawn needs this separate reference to hide it. The
    // running time is a child of the time frame and disappears with it.
    popup->leftTimeText = PopupLayout::AddLocaleText(body, "LeftTimeLabel", std::string(strID_LeftTime),
                                                     {-180.f, 300.f}, {150.f, 50.f}, 26)
                              ->gameObject();
    popup->LeagueLeftTimeText = PopupLayout::AddText(*timeFrame, "LeagueLeftTimeText", "", {80.f, 0.f}, {240.f, 50.f}, 30);
    // Occupies the same place as the time frame; MemberSpawn shows one or the other.
    engine::GameObject* progress = Hidden(Picture(body, "InProgressFrame", "league_time_frame", {-40.f, 300.f},
                                                  {440.f, 60.f}));
    PopupLayout::AddLocaleText(*progress, "Label", std::string(strID_InProgress), {0.f, 0.f}, {360.f, 50.f}, 28);
    popup->inProgressFrame = progress;
    engine::GameObject* buff = Hidden(Picture(body, "MedalBuffObject", "medal_buff", {210.f, 300.f}, {56.f, 56.f}));
    popup->MedalBuffObject = buff;
    popup->BuffTimeText = PopupLayout::AddText(*buff, "BuffTimeText", "", {80.f, 0.f}, {110.f, 40.f}, 22);
    PopupLayout::AddButton(body, "InfoButton5", "btn_question", {290.f, 300.f}, {56.f, 56.f},
                           [ref = engine::Ref<LeagueRankingPopup>(popup)] {
                               if (LeagueRankingPopup* live = ref.get()) live->InfoButton(5);
                           });

    // The member list: seven rows in view.
    const float viewHeight = popup->height * static_cast<float>(popup->showingItemCount);
    const float viewY = -90.f;
    DynamicScrollRectVertical* list = PopupLayout::AddVerticalList(
        body, "ScrollView", {0.f, viewY}, {kRowWidth + 20.f, viewHeight}, kRowWidth, "league_list_bg");
    popup->dynamicScrollRect = list;
    popup->ScrollViewContent = list->content;

    // The pinned copy of the player's row, over the list's last visible row.
    const float bottomRowY = viewY - viewHeight / 2.f + popup->height / 2.f;
    engine::GameObject* pinned = PopupLayout::Place(body, "UserRank", {0.f, 0.f}, {kRowWidth, 88.4f});
    // With 7 rows in view this is three row heights below the view's centre at -90, the middle of
    // the bottom row. UserRankHighlight adds kTopOffset to it for the top edge.
    pinned->transform().localPosition.y = bottomRowY;
    BuildRow(*pinned);
    popup->UserRank = pinned;
    popup->userRankPosition_x = 0.f;
    popup->userRankPosition_y = bottomRowY;
    popup->highLightObj = pinned->GetComponent<UserItem>();
    // Stays hidden until UserRankHighlight finds the real row out of view.
    pinned->SetActive(false);
}

void LeagueRankingPopup::EnsureLeagueImages() {
    ImageManager* images = ImageManager::Instance();
    if (!images) return;
    // Each list is filled only while empty, so images already set are kept. This one gets ten
    // names, portrait_stock_0 to portrait_stock_9.
    if (images->DummyImage.empty())
        for (int i = 0; i <= 9; ++i) images->DummyImage.push_back("portrait_stock_" + std::to_string(i));
    // Index i holds the sprite of the Goods::Type whose value is i, so the entries must follow the
    // enum's order up to and including SCISSORS.
    if (images->earnItemImage.empty())
        for (int i = 0; i <= static_cast<int>(Goods::Type::SCISSORS); ++i)
            images->earnItemImage.push_back(Goods::EarnItemSpriteName(static_cast<Goods::Type>(i)));
}
