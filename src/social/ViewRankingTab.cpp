/*
 * Shows a ranking list as recycled rows, with a bar that repeats the player's own row while that
 * row is out of sight. Initialize stores the list, UpdateList makes a limited number of row
 * objects, and GetReplaceObject binds an object to another entry; both go through Fill to SetItem.
 * Because a row object changes its player, the replies for photos and lives compare ids before
 * they touch the row. Lives under way are kept in one record shared by the rows of all tabs. The
 * last part builds the row layout and registers it as a template.
 */
#include "social/ViewRankingTab.h"

#include <algorithm>
#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "engine/UIControls.h"
#include "engine/Templates.h"
#include "server/NetworkManager.h"
#include "server/ServerProxy.h"
#include "social/FacebookManager.h"
#include "social/RequestsInFlight.h"
#include "social/SocialId.h"

namespace {

using MainState = RankingPopup::MainState;
using SubState = RankingPopup::SubState;

NetworkManager* Net() { return NetworkManager::Instance(); }

// The friends a life is on its way to, by hv_uid: every row of one of them waits for the reply,
// also a row recycled meanwhile or the friend's row in another tab.
RequestsInFlight<std::string>& LivesOnTheirWay() {
    static RequestsInFlight<std::string> inFlight;
    return inFlight;
}

// Empty while no user info is there. Callers rule that out before they trust a match, since an
// empty id would equal that of a row without one.
std::string PlayerId() {
    const NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->hv_uid : std::string();
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* live = text.get()) live->text = value;
}

std::string DefaultPortrait() {
    if (const ImageManager* images = ImageManager::Instance(); images && !images->textureDefaultPic.empty())
        return images->textureDefaultPic;
    return NetworkManager::DefaultPicture();
}

// element is 1 for the player's frame and 0 for the others. The size check covers a list that is
// empty or too short; the names below then step in.
std::string FrameSprite(int element) {
    if (const ImageManager* images = ImageManager::Instance())
        if (static_cast<std::size_t>(element) < images->userFrameImage.size())
            return images->userFrameImage[static_cast<std::size_t>(element)];
    return element == 1 ? "ranking_row_frame_player" : "ranking_row_frame";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// a row

bool ItemsAllRanking::IsPlayer() const {
    const std::string me = PlayerId();
    return !hv_uid.empty() && hv_uid == me;
}

// Binds the row to one entry. The object may have shown another player before, so what the row
// shows is set or switched off afresh; a part added to the row needs its own reset here. sendAble
// is the entry's life_remain_time: 0 offers the send button, another value shows the check.
void ItemsAllRanking::SetItem(MainState mainState, SubState subState, int rank, const std::string& _fbUID,
                              const std::string& name, int point, int sendAble, const std::string& _hvUID,
                              int champPoint) {
    ranking = rank;
    // The default comes first: a photo may arrive later or not at all, and the last player's must
    // not stay.
    if (engine::Image* picture = imageProfile.get()) picture->sprite = DefaultPortrait();
    engine::SetActive(buttonSend, false);
    engine::SetActive(CheckObj, false);
    // The ids have to be in place before the lookup of pending lives and IsPlayer read them.
    hv_uid = _hvUID;
    fb_uid = _fbUID;
    world_ = mainState == MainState::WORLD;
    // A recycled row's button is usable again unless a life is still on its way to this friend.
    sendPending = !hv_uid.empty() && LivesOnTheirWay().Contains(hv_uid);
    if (engine::GameObject* button = buttonSend.get())
        if (auto* control = button->GetComponent<engine::Button>()) control->interactable = !sendPending;

    const bool player = IsPlayer();
    const engine::Color colour = player ? playerNameColor : othersNameColor;
    if (!player && !world_) {
        // Friend rows only: a world row's player is no friend to send a life to.
        engine::SetActive(buttonSend, sendAble == 0);
        engine::SetActive(CheckObj, sendAble != 0);
    }
    if (engine::Image* frame = userFrameImage.get()) frame->sprite = FrameSprite(player ? 1 : 0);
    if (engine::Text* t = txtName_world.get()) t->color = colour;
    if (engine::Text* t = txtName_friends.get()) t->color = colour;

    SetText(TextRankNo, std::to_string(rank));
    for (int k = 1; k <= 3; ++k) engine::SetActive(ObjsMedalIcons[static_cast<std::size_t>(k - 1)], rank == k);

    for (const engine::Ref<engine::GameObject>& icon : ObjLeagueIcons) engine::SetActive(icon, false);
    NetworkManager* network = Net();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Badges need a connection, the league switched on and a player at or above the start level.
    // The type comes from the friends list and not from the entry, so a world row gets a badge
    // only if its player is in that list too. Type 3 lights ObjLeagueIcons[2].
    if (network && !NetworkManager::IsOffLine() && network->includeLeague && user &&
        user->game_level >= GameGlobalData::leagueStartLevel)
        if (const std::vector<UserInfo_Jons>* friends = network->friendsList()) {
            const auto f = std::find_if(friends->begin(), friends->end(),
                                        [&](const UserInfo_Jons& u) { return u.hv_uid == hv_uid; });
            if (f != friends->end() && f->league_type >= 1 && f->league_type <= 4)
                engine::SetActive(ObjLeagueIcons[static_cast<std::size_t>(f->league_type - 1)], true);
        }

    const FacebookManager* social = FacebookManager::Instance();
    const bool loggedIn = social && social->isFBLogin;
    // The guest name carries the id rankings know the player by: the row's own id for anyone else,
    // the public id for the player, whose row holds the account's credential.
    const auto guestName = [&] {
        if (!player) return engine::Format(std::string(kGuestName), hv_uid);
        const std::string publicId = ServerProxy::StoredPublicId();
        // Without a public id only the part of kGuestName before its first space is shown. If it
        // has no space, find returns npos and substr keeps the whole text.
        return publicId.empty() ? std::string(kGuestName.substr(0, kGuestName.find(' ')))
                                : engine::Format(std::string(kGuestName), publicId);
    };
    // A logged-out player is shown as a guest even if the entry has a name; other rows fall back
    // to the guest name only if theirs is empty.
    const std::string shown = name.empty() || (player && !loggedIn) ? guestName() : name;
    SetText(txtName_world, shown);
    SetText(txtName_friends, shown);

    engine::SetActive(frameWorld, world_);
    engine::SetActive(frameFriends, !world_);
    const std::string value = std::to_string(point);
    if (subState == SubState::LEVEL) {
        if (world_) {
            SetText(txtLevel_world, value);
            engine::SetActive(worldTrophy, false);
            // A champPoint of -1 keeps the plain level block. With 1200 the other block takes its
            // place and shows 1200 next to the level. Friend rows ignore champPoint.
            engine::SetActive(worldChampLeague, champPoint != -1);
            engine::SetActive(worldLevel, champPoint == -1);
            if (champPoint != -1) {
                SetText(txtChamp_world, std::to_string(champPoint));
                SetText(txtChampLevel_world, value);
            }
        } else {
            engine::SetActive(friendsLevel, true);
            engine::SetActive(friendsTrophy, false);
            SetText(txtLevel_friends, value);
        }
    } else {
        const bool gold = subState == SubState::GOLD;
        if (world_) {
            engine::SetActive(worldLevel, false);
            engine::SetActive(worldChampLeague, false);
            engine::SetActive(worldTrophy, true);
            engine::SetActive(worldIconGold, gold);
            engine::SetActive(worldIconCrystal, !gold);
            SetText(txtTrophy_world, value);
        } else {
            engine::SetActive(friendsLevel, false);
            engine::SetActive(friendsTrophy, true);
            engine::SetActive(friendsIconGold, gold);
            engine::SetActive(friendsIconCrystal, !gold);
            SetText(txtTrophy_friends, value);
        }
    }

    // The player's own photo is shown only while logged in. A photo already in
    // userPictureDictionary is set at once; only a miss starts a request, since this runs again
    // whenever a row is recycled.
    if (!fb_uid.empty() && (!player || loggedIn)) {
        if (network) {
            const auto cached = network->userPictureDictionary.find(fb_uid);
            if (cached != network->userPictureDictionary.end()) {
                if (engine::Image* picture = imageProfile.get()) picture->sprite = cached->second;
            } else {
                CheckCorrectPhoto(fb_uid);
            }
        }
    }
}

// SetItem calls this with the row's current fb_uid. The id travels with the request, and the
// answer is taken only if the row still has it: a row that asked for A and was recycled to B must
// not get A's photo. A destroyed row reads as null and is treated like a recycled one.
void ItemsAllRanking::CheckCorrectPhoto(const std::string& reqFB_UID) {
    NetworkManager* network = Net();
    if (!network) return;
    const engine::Ref<ItemsAllRanking> self(this);
    network->GetImage(fb_uid, [self, reqFB_UID](const std::string& texture) {
        ItemsAllRanking* row = self.get();
        if (row && row->fb_uid == reqFB_UID) {
            row->SetPhoto(texture);
            return;
        }
        // The row shows someone else by now: the picture only goes into the shared map.
        if (NetworkManager* net = Net()) net->userPictureDictionary.emplace(reqFB_UID, texture);
    });
}

void ItemsAllRanking::SetPhoto(const std::string& texture) {
    engine::Image* picture = imageProfile.get();
    if (!picture) return;
    picture->sprite = texture;
    // emplace leaves an existing entry as it is, so the first photo stored for an id stays. The
    // key is the row's current fb_uid, so the caller has to check beforehand that the photo
    // belongs to it.
    if (NetworkManager* network = Net(); network && !fb_uid.empty())
        network->userPictureDictionary.emplace(fb_uid, texture);
}

// Sends a life to the row's friend. sendPending blocks a second press on this row; the shared
// record also blocks another tab's row of the same friend, whose own flag was set before the life
// left.
void ItemsAllRanking::OnPressSendLifeButton() {
    if (sendPending || world_ || IsPlayer() || LivesOnTheirWay().Contains(hv_uid)) return;
    NetworkManager* network = Net();
    const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
    // Lives go only to players who are the player's friends.
    const bool isFriend = friends && std::any_of(friends->begin(), friends->end(),
                                                 [&](const UserInfo_Jons& u) { return !hv_uid.empty() && u.hv_uid == hv_uid; });
    if (!isFriend) {
        engine::Debug::LogWarning("[Ranking] no life is sent to a player outside the friends list");
        return;
    }
    sendPending = true;
    if (engine::GameObject* button = buttonSend.get())
        if (auto* control = button->GetComponent<engine::Button>()) control->interactable = false;
    const engine::Ref<ItemsAllRanking> self(this);
    const std::string sentTo = hv_uid;
    // Entered before the request goes out, so that the reply finds the id and removes it, however
    // soon it comes.
    LivesOnTheirWay().Add(sentTo, network);
    network->LifeSendNetwork(
        hv_uid,
        [self, sentTo] {
            // Removed whichever row is bound now: left in the record, the friend would stay
            // blocked in SetItem and for later presses.
            LivesOnTheirWay().Remove(sentTo);
            // The row object may show another player by now: the popup still marks the friend.
            ItemsAllRanking* row = self.get();
            if (row && row->hv_uid == sentTo) {
                row->SuccessSendLife();
                return;
            }
            if (NetworkManager* net = Net())
                if (std::vector<UserInfo_Jons>* list = net->friendsList())
                    for (UserInfo_Jons& f : *list)
                        if (f.hv_uid == sentTo) f.life_remain_time = RankingPopup::kLifeSentTime;
            if (RankingPopup* popup = RankingPopup::Instance())
                popup->OnSendLifeSuccess(sentTo, RankingPopup::kLifeSentTime);
        },
        [self, sentTo] {
            LivesOnTheirWay().Remove(sentTo);
            ItemsAllRanking* row = self.get();
            // A row bound to someone else got its button state from SetItem and is left alone.
            if (!row || row->hv_uid != sentTo) return;
            row->sendPending = false;
            if (engine::GameObject* button = row->buttonSend.get())
                if (auto* control = button->GetComponent<engine::Button>()) control->interactable = true;
        });
}

// Works on the row's current ids, so it may run only while the row still shows the friend the life
// went to.
void ItemsAllRanking::SuccessSendLife() {
    sendPending = false;
    if (engine::GameObject* button = buttonSend.get())
        if (auto* control = button->GetComponent<engine::Button>()) control->interactable = true;
    SetLifeSended();
    // The friend is looked up by fb_uid, and the result for an empty one is dropped so that no
    // record without a social id is marked.
    if (NetworkManager* network = Net())
        if (UserInfo_Jons* f = network->GetUserInfoByFBUid(fb_uid); f && !fb_uid.empty())
            f->life_remain_time = RankingPopup::kLifeSentTime;
    if (RankingPopup* popup = RankingPopup::Instance()) popup->OnSendLifeSuccess(hv_uid, RankingPopup::kLifeSentTime);
}

void ItemsAllRanking::SetLifeSended() {
    engine::SetActive(buttonSend, false);
    engine::SetActive(CheckObj, true);
}

// ---------------------------------------------------------------------------------------------
// a tab

void ViewRankingTab::InitPosition() {
    if (engine::GameObject* content = viewContent.get()) {
        content->transform().rectData().anchoredPosition = {0.f, 0.f};
        content->transform().localPosition.x = 0.f;
        content->transform().localPosition.y = 0.f;
    }
}

// Keeps a pointer to the caller's vector, not a copy: the vector has to outlive the tab's use of
// it, and after a change in its length UpdateList must run again, as the scroll rect was given the
// old count. The list and the state are stored first because UpdateList reads both.
void ViewRankingTab::Initialize(std::vector<RankingPopup::RankInfo>& list, SubState state) {
    rankingList = &list;
    viewState = state;
    if (ItemsAllRanking* bar = MyBottomRankingInfo.get()) bar->gameObject()->SetActive(false);
    UpdateList();
}

// New rows, recycled rows and the bottom bar are all filled here, so they cannot differ in how
// they read an entry. Without an owner the row is laid out as a friend row.
void ViewRankingTab::Fill(ItemsAllRanking& item, const RankingPopup::RankInfo& row) const {
    const RankingPopup* popup = owner.get();
    const MainState main = popup ? popup->currentMainState : MainState::FRIENDS;
    item.SetItem(main, viewState, row.rank, row.fb_uid, row.fname, row.value, row.life_remain_time, row.hv_uid,
                 row.champPoint);
}

// Makes the row objects anew, so the references to the old ones are dropped first. With no list
// the tab is left empty.
void ViewRankingTab::UpdateList() {
    if (DynamicScrollRect* list = dynamicScrollRect.get()) {
        list->RemoveAllListObjects();
    } else {
        for (const engine::Ref<engine::GameObject>& row : listObj)
            if (row) engine::Destroy(row.get());
    }
    listObj.clear();
    myItemInScrollView = {};
    if (!rankingList) return;
    std::vector<RankingPopup::RankInfo>& rows = *rankingList;

    const std::string me = PlayerId();
    const auto mine = std::find_if(rows.begin(), rows.end(),
                                   [&](const RankingPopup::RankInfo& r) { return !me.empty() && r.hv_uid == me; });
    const bool found = mine != rows.end();
    if (found) {
        // The place in the list counted from 1: index 4 gives 5. In a world list the entry at
        // index 100 gives 101, and that place is replaced by the rank from MyWorldRank.
        myRanking = static_cast<int>(mine - rows.begin()) + 1;
        const RankingPopup* popup = owner.get();
        if (popup && popup->currentMainState == MainState::WORLD && myRanking == 101)
            myRanking = popup->MyWorldRank(viewState);
        // The bar is filled from the entry, so it shows row.rank and not myRanking.
        if (ItemsAllRanking* bar = MyBottomRankingInfo.get()) Fill(*bar, *mine);
    }

    // A long list gets no more than kMaxRowObjects objects; GetReplaceObject rebinds them to the
    // other entries.
    const int made = std::min(kMaxRowObjects, static_cast<int>(rows.size()));
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < made; ++i) {
        engine::GameObject* object = engine::Templates::Instantiate(rowTemplate, viewContent.get());
        if (!object) break;
        engine::RectData& rect = object->transform().rectData();
        // Anchors and pivot sit at the top centre, so a row's position counts from the content's
        // top edge.
        rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
        rect.pivot = {0.5f, 1.f};
        const RankingPopup::RankInfo& row = rows[static_cast<std::size_t>(i)];
        if (ItemsAllRanking* item = object->GetComponent<ItemsAllRanking>()) {
            Fill(*item, row);
            if (found && row.hv_uid == me) myItemInScrollView = item;
        }
        listObj.emplace_back(object);
        objects.push_back(object);
    }
    // The scroll rect is told the full number of entries, which can be larger than the number of
    // objects it gets.
    if (DynamicScrollRect* list = dynamicScrollRect.get())
        list->Init(this, 0, objects, 0, static_cast<int>(rows.size()), ItemSize, ItemSpacing, 1, 0.f, 0.f,
                   1.5f * ItemSize, false);
}

// Rebinds a row object to the entry at index. The result is null for a missing object or list and
// for an index outside the list; an object without an ItemsAllRanking comes back unchanged.
engine::GameObject* ViewRankingTab::GetReplaceObject(engine::GameObject* replaceObj, int index) {
    if (!replaceObj || !rankingList || index < 0 || index >= static_cast<int>(rankingList->size())) return nullptr;
    ItemsAllRanking* item = replaceObj->GetComponent<ItemsAllRanking>();
    if (!item) return replaceObj;
    const std::string me = PlayerId();
    // The old id has to be checked before Fill overwrites it. If the player's row is reused for
    // someone else, myItemInScrollView is cleared; if it gets the player's entry again, the next
    // check sets it back.
    if (!me.empty() && item->hv_uid == me) myItemInScrollView = {};
    const RankingPopup::RankInfo& row = (*rankingList)[static_cast<std::size_t>(index)];
    if (!me.empty() && row.hv_uid == me) myItemInScrollView = item;
    Fill(*item, row);
    return replaceObj;
}

// Marks the friend's row as sent if an object shows it now. A friend without an object gets the
// state at the next Fill, from life_remain_time in the list.
void ViewRankingTab::UpdateLifeButton(const std::string& hv_uid) {
    for (const engine::Ref<engine::GameObject>& object : listObj) {
        engine::GameObject* live = object.get();
        ItemsAllRanking* item = live ? live->GetComponent<ItemsAllRanking>() : nullptr;
        if (item && item->hv_uid == hv_uid) {
            item->SetLifeSended();
            return;
        }
    }
}

// Shows the bar while the player's row has no object or lies less than showMyRankOffset above the
// bar, and hides it otherwise.
void ViewRankingTab::Update() {
    if (!rankingList || rankingList->empty()) return;
    ItemsAllRanking* bar = MyBottomRankingInfo.get();
    if (!bar) return;
    const std::string me = PlayerId();
    ItemsAllRanking* mine = myItemInScrollView.get();
    bool inView = false;
    if (mine && !me.empty() && mine->hv_uid == me) {
        // Centres on the screen, turned back into the bar's own units (up is positive).
        const std::optional<engine::RectLayout::Placement> barPlace = engine::RectLayout::Place(*bar->gameObject());
        const std::optional<engine::RectLayout::Placement> rowPlace = engine::RectLayout::Place(*mine->gameObject());
        if (barPlace && rowPlace && barPlace->scale.y != 0.f) {
            const engine::Rect barRect = barPlace->screen();
            const engine::Rect rowRect = rowPlace->screen();
            // Centre minus centre, divided by the bar's scale. A row with y 200 and height 120 has
            // its centre at 260, a bar with y 60 and height 80 at 100; at scale 2 the rise is 160
            // / 2 = 80, which is in view for an offset up to 80.
            const float rise = ((rowRect.y + rowRect.height / 2.f) - (barRect.y + barRect.height / 2.f)) / barPlace->scale.y;
            inView = rise >= showMyRankOffset;
        }
    }
    bool show = false;
    if (inView) {
        show = false;
    } else {
        const LocalDataManager* local = LocalDataManager::Instance();
        // Without a stored id the bar keeps the state it has, which after Initialize is hidden.
        if (!local || local->GetHVUID() == "none") return;
        show = true;
    }
    if (bar->gameObject()->activeSelf() != show) bar->gameObject()->SetActive(show);
}

// ---------------------------------------------------------------------------------------------
// layout of a row

namespace {

engine::GameObject* PictureOf(engine::GameObject& parent, std::string name, std::string sprite,
                              engine::Vector2 position, engine::Vector2 size) {
    return PopupLayout::AddImage(parent, std::move(name), std::move(sprite), position, size)->gameObject();
}

// Returns its argument so that a part can be made and hidden in one expression; object must not be
// null.
engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

constexpr float kRowWidth = 600.f;
constexpr engine::Color kValueColour{0.17f, 0.23f, 0.4f, 1.f};

engine::Text* ValueText(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size) {
    engine::Text* text = PopupLayout::AddText(parent, std::move(name), "", position, size, 30);
    text->color = kValueColour;
    text->alignment = engine::TextAnchor::MiddleLeft;
    return text;
}

// What BuildLayout hands back. BuildRow copies the pointers once into the row's world fields and
// once into its friends fields, since each frame has its own parts.
struct ValueBlocks {
    engine::GameObject* trophy;
    engine::GameObject* iconGold;
    engine::GameObject* iconCrystal;
    engine::Text* trophyText;
    engine::GameObject* level;
    engine::Text* levelText;
    engine::Text* name;
};

// The name and the two value blocks every layout has.
ValueBlocks BuildLayout(engine::GameObject& frame) {
    ValueBlocks blocks{};
    // The name stays on one line inside its box: a guest's name carries the whole server id,
    // longer than the box, so it shrinks and then ends in an ellipsis where the box does.
    constexpr engine::Vector2 kNameBox{260.f, 40.f};
    engine::GameObject* nameBox = PopupLayout::Place(frame, "NameBox", {-20.f, 20.f}, kNameBox);
    blocks.name = PopupLayout::AddText(*nameBox, "Name", "", {}, kNameBox, 28);
    blocks.name->alignment = engine::TextAnchor::MiddleLeft;
    blocks.name->raycastTarget = false;
    // Trophy and Level take the same place, so only one of them may be on. Level starts hidden,
    // and SetItem switches between them.
    blocks.trophy = PopupLayout::Place(frame, "Trophy", {-20.f, -22.f}, {260.f, 40.f});
    blocks.iconGold = Hidden(PictureOf(*blocks.trophy, "IconGold", "trophy_3", {-112.f, 0.f}, {36.f, 36.f}));
    blocks.iconCrystal = PictureOf(*blocks.trophy, "IconCrystal", "icon_trophy_crystal", {-112.f, 0.f}, {36.f, 36.f});
    blocks.trophyText = ValueText(*blocks.trophy, "Value", {30.f, 0.f}, {200.f, 40.f});
    blocks.level = Hidden(PopupLayout::Place(frame, "Level", {-20.f, -22.f}, {260.f, 40.f}));
    PictureOf(*blocks.level, "Badge", "ranking_level_badge", {-112.f, 0.f}, {36.f, 36.f});
    blocks.levelText = ValueText(*blocks.level, "Value", {30.f, 0.f}, {200.f, 40.f});
    return blocks;
}

} // namespace

// Builds the parts both kinds of row share, then a world frame and a friends frame in the same
// place. SetItem reaches the parts only through the references stored here, so a part without one
// stays as it was built.
void ViewRankingTab::BuildRow(engine::GameObject& root) {
    root.transform().rectData().sizeDelta = {kRowWidth, 100.f};
    auto* row = root.AddComponent<ItemsAllRanking>();
    engine::GameObject* frame = PictureOf(root, "Frame", "ranking_row_frame", {0.f, 0.f}, {kRowWidth, 96.f});
    row->userFrameImage = frame->GetComponent<engine::Image>();
    const char* medals[] = {"league_rank_medal_gold", "league_rank_medal_silver", "league_rank_medal_bronze"};
    for (std::size_t k = 0; k < 3; ++k)
        row->ObjsMedalIcons[k] =
            Hidden(PictureOf(root, "Medal" + std::to_string(k + 1), medals[k], {-255.f, 0.f}, {64.f, 64.f}));
    row->TextRankNo = PopupLayout::AddText(root, "TextRankNo", "", {-255.f, 0.f}, {80.f, 60.f}, 30);
    row->TextRankNo->color = kValueColour;
    row->imageProfile = PictureOf(root, "ImageProfile", "", {-175.f, 0.f}, {76.f, 76.f})->GetComponent<engine::Image>();
    // Icon k is tier k + 1, which matches the index league_type - 1 in SetItem.
    for (std::size_t k = 0; k < 4; ++k)
        row->ObjLeagueIcons[k] = Hidden(PictureOf(root, "LeagueIcon" + std::to_string(k + 1),
                                                "lobby_league_tier_" + std::to_string(k + 1), {-140.f, -30.f},
                                                {30.f, 30.f}));

    engine::GameObject* world = PopupLayout::Place(root, "FrameWorld", {100.f, 0.f}, {300.f, 96.f});
    const ValueBlocks w = BuildLayout(*world);
    row->frameWorld = world;
    row->txtName_world = w.name;
    row->worldTrophy = w.trophy;
    row->worldIconGold = w.iconGold;
    row->worldIconCrystal = w.iconCrystal;
    row->txtTrophy_world = w.trophyText;
    row->worldLevel = w.level;
    row->txtLevel_world = w.levelText;
    // A third block in the place of Trophy and Level, for world rows only.
    engine::GameObject* champ = Hidden(PopupLayout::Place(*world, "ChampLeague", {-20.f, -22.f}, {260.f, 40.f}));
    PictureOf(*champ, "Icon", "ranking_champ", {-112.f, 0.f}, {36.f, 36.f});
    row->txtChamp_world = ValueText(*champ, "ChampPoint", {-40.f, 0.f}, {100.f, 40.f});
    row->txtChampLevel_world = ValueText(*champ, "ChampLevel", {70.f, 0.f}, {100.f, 40.f});
    row->worldChampLeague = champ;

    // Starts hidden while the world frame is on; SetItem sets the pair by world_.
    engine::GameObject* friends = Hidden(PopupLayout::Place(root, "FrameFriends", {100.f, 0.f}, {300.f, 96.f}));
    const ValueBlocks f = BuildLayout(*friends);
    row->frameFriends = friends;
    row->txtName_friends = f.name;
    row->friendsTrophy = f.trophy;
    row->friendsIconGold = f.iconGold;
    row->friendsIconCrystal = f.iconCrystal;
    row->txtTrophy_friends = f.trophyText;
    row->friendsLevel = f.level;
    row->txtLevel_friends = f.levelText;

    const engine::Ref<ItemsAllRanking> self(row);
    row->buttonSend = Hidden(PopupLayout::AddButton(root, "SendButton", "btn_send_life", {235.f, 0.f}, {110.f, 70.f},
                                                    [self] {
                                                        if (ItemsAllRanking* live = self.get())
                                                            live->OnPressSendLifeButton();
                                                    })
                                 ->gameObject());
    // Sits in the place of the send button; SetItem and SetLifeSended turn on at most one of the
    // two.
    row->CheckObj = Hidden(PictureOf(root, "CheckObj", "icon_check", {235.f, 0.f}, {56.f, 56.f}));
}

// Later calls find the name and do nothing. The first has to come before UpdateList asks for this
// template, since a failed Instantiate ends its row loop.
void ViewRankingTab::RegisterRowTemplate() {
    if (!engine::Templates::Has(kRowTemplate)) engine::Templates::Register(std::string(kRowTemplate), &BuildRow);
}
