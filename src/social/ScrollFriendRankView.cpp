/*
 * Shows the ranked rows for one level inside a level popup, with a button below them that logs in
 * or invites. SetLevel clears the old rows and asks the level ranking cache for a list; the reply
 * arrives in onGetFriendListComplete, which makes a row per entry from the template, lets the row
 * fill itself and hands the rows to the scroll list. A row's photo may come later through a
 * callback that checks the row still exists. Button presses branch on scene, connection and login,
 * and steer the player by the order in which popups are queued. Build registers the row template,
 * so it has to run before a list arrives.
 */
#include "social/ScrollFriendRankView.h"

#include <string_view>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Templates.h"
#include "events/LeagueRankingPopup.h"
#include "lobby/LevelInfoPopup.h"
#include "server/NetworkManager.h"
#include "session/LevelClearPopup.h"
#include "session/LevelFailPopup.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr float kRowWidth = 520.f;
// Also the strip's ItemSize in Build, so the scroll list steps by the height the rows are drawn
// with.
constexpr float kRowHeight = 70.f;
constexpr engine::Color kRowTextColour{0.25f, 0.16f, 0.08f, 1.f};
constexpr engine::Color kPlayerNameColour{0.804f, 0.f, 0.78f, 1.f};
constexpr engine::Color kFriendNameColour{1.f, 0.694f, 0.f, 1.f};

// Stock rankers pad short lists; their names are their photo keys.
bool IsStockRanker(std::string_view key) {
    // Not the same set as the portraits below: Kestrin has a portrait but is no stock ranker.
    return key == "Tobrun" || key == "Zevo" || key == "Vaddo" || key == "Ziva" || key == "Zudava";
}

// The stock portraits by photo key; -1 for any other key.
int DummyImageIndex(std::string_view key) {
    // Positions in ImageManager's DummyImage, so the order of that table matters. No key maps to 1
    // or 6.
    if (key == "Kestrin") return 0;
    if (key == "Tobrun") return 2;
    if (key == "Zevo") return 3;
    if (key == "Zudava") return 4;
    if (key == "Ziva") return 5;
    if (key == "Vaddo") return 7;
    return -1;
}

// Without a FacebookManager the player counts as logged out.
bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}

engine::GameObject* Picture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                            engine::Vector2 size) {
    return PopupLayout::AddImage(parent, std::move(name), std::move(sprite), position, size)->gameObject();
}

// Hands its argument back so that an object can be built, hidden and stored in one expression. The
// object must not be null.
engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

// A table's entry; `otherwise` for one the table does not hold.
std::string Sprite(const std::vector<std::string>& table, int index, const std::string& otherwise) {
    // With three entries, index 2 gives the last one, while 3 and -1 both give the fallback.
    return index >= 0 && static_cast<std::size_t>(index) < table.size() ? table[static_cast<std::size_t>(index)]
                                                                          : otherwise;
}

// Shown and not yet closed, without making one.
template <class T>
bool Shown() {
    const auto found = engine::FindObjectsOfType<T>();
    return !found.empty() && found.front()->Switch && found.front()->IsOpen();
}

// The play scene's popups that carry a strip: the one the popup state names, or, with
// `orShown` and no popup on screen, the first still shown.
int StripPopupInLevel(bool orShown) {
    // 0 means no such popup. A popup state naming some other popup also gives 0, even with
    // orShown, because the search for a shown one runs just for state 0.
    const int state = D::GetNowPopupState();
    if (state == D::POPUP_LEVELINFO || state == D::POPUP_LEVELFAIL || state == D::POPUP_LEVELCLEAR) return state;
    if (!orShown || state != 0) return 0;
    if (Shown<LevelInfoPopup>()) return D::POPUP_LEVELINFO;
    if (Shown<LevelFailPopup>()) return D::POPUP_LEVELFAIL;
    if (Shown<LevelClearPopup>()) return D::POPUP_LEVELCLEAR;
    return 0;
}

// Steps the play scene's popup aside and queues it again, so that what is queued after it
// shows first.
void StepAsideInLevel(int popupID) {
    if (popupID == D::POPUP_LEVELINFO) {
        if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close2();
    } else if (popupID == D::POPUP_LEVELFAIL) {
        if (LevelFailPopup* popup = LevelFailPopup::Instance()) popup->Close1();
    } else if (popupID == D::POPUP_LEVELCLEAR) {
        if (LevelClearPopup* popup = LevelClearPopup::Instance()) popup->Close1();
    }
    // Queued even when no instance was found to close. Callers rule out popupID 0 first, since it
    // would be queued as well.
    D::Add(popupID);
}

void CloseLevelInfoInLobby() {
    if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close();
}

// The network's own friend chooser with the invite texts.
void InviteWithChooser() {
    FacebookManager* social = FacebookManager::Instance();
    const LocaleManager* locale = LocaleManager::Instance();
    if (!social || !locale) return;
    social->CallAPI_AppRequest(std::nullopt, locale->GetStr(ScrollFriendRankView::strID_InviteTitle),
                               locale->GetStr(ScrollFriendRankView::strID_InviteMessage),
                               std::string(GameConstant::FB_SENDTYPE_INVITE), {});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the row

void ListItemsFriendRank::SetItem(int rank, const std::string& fb_uid, const std::string& name, int score,
                                  int starPoint, bool isUser) {
    const ImageManager* images = ImageManager::Instance();
    engine::Image* portrait = ImageProfile.get();
    // Put in first so that each early return below, and a photo still loading, leaves the default
    // portrait rather than an earlier picture.
    if (portrait) portrait->sprite = NetworkManager::DefaultPicture();
    // Set before GetImage is called, because SetPhoto files the downloaded picture under this key.
    uidString = fb_uid;

    if (engine::Text* text = TextUserName.get()) {
        // The colour follows the text, not isUser: a logged-in player's row carries the account
        // name and takes the friend colour, while its frame still marks it as the player's.
        text->color = name == "You" ? kPlayerNameColour : kFriendNameColour;
        text->text = name;
    }
    if (engine::Text* text = TextScore.get()) text->text = GameUtils::GetCurrencyNumberString(score);
    if (engine::Text* text = TextUserOtherRank.get()) text->text = std::to_string(rank);

    // The player's frame wins over the star points: with starPoint 4 the player gets frame 1 and a
    // friend frame 2; a friend with 3 gets frame 0. A table too short for the index leaves the
    // current frame.
    if (engine::Image* frame = UserFrameImage.get(); frame && images)
        frame->sprite = Sprite(images->userFrameImage, isUser ? 1 : starPoint > 3 ? 2 : 0, frame->sprite);

    // Rank 2 lights medal index 1 and hides the badge; rank 4 hides the three medals and shows the
    // badge with its number. Every object is switched either way, so the result doesn't depend on
    // what the row showed before.
    const bool medal = rank >= 1 && rank <= 3;
    engine::SetActive(ObjUserOtherRank, !medal);
    engine::SetActive(ObjUserOtherRankText, !medal);
    for (int k = 0; k < 3; ++k) {
        engine::SetActive(ObjsRankMetal[static_cast<std::size_t>(k)], medal && k == rank - 1);
        engine::SetActive(ObjsRankMetalText[static_cast<std::size_t>(k)], medal && k == rank - 1);
    }
    // Same threshold as the crystal frame, but without the isUser exception, so the player's row
    // can show the icon too.
    engine::SetActive(iconCrystal, starPoint > 3);

    if (fb_uid.empty()) return;
    // Stock portraits come from the local table, so such a row returns before any download and
    // gets no league star.
    if (const int dummy = DummyImageIndex(fb_uid); dummy >= 0) {
        if (portrait && images) portrait->sprite = Sprite(images->DummyImage, dummy, portrait->sprite);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // The player's row without a social photo keeps the default portrait.
    if (fb_uid != kPlayerPhotoKey) {
        if (const auto cached = network->userPictureDictionary.find(fb_uid);
            cached != network->userPictureDictionary.end()) {
            if (portrait) portrait->sprite = cached->second;
        } else {
            // The row may be destroyed while the picture is on its way, for example by another
            // SetLevel. The callback therefore holds a Ref and does nothing once the row is gone.
            network->GetImage(fb_uid, [row = engine::Ref<ListItemsFriendRank>(this)](const std::string& texture) {
                if (ListItemsFriendRank* live = row.get()) live->SetPhoto(texture);
            });
        }
    }

    // The league level test is on the player, not on the row's owner: below leagueStartLevel the
    // player sees no stars on friends' rows either.
    if (NetworkManager::IsOffLine() || !network->includeLeague) return;
    const UserInfo_Jons* user = network->userInfo();
    if (!user || user->game_level < G::leagueStartLevel) return;
    int leagueType = 0;
    // The player's own record is asked first. If it has no league type, or the row is a friend's,
    // the record found by fb_uid decides.
    if (isUser && user->league_type > 0) {
        leagueType = user->league_type;
    } else if (const UserInfo_Jons* friendInfo = network->GetUserInfoByFBUid(fb_uid);
               friendInfo && friendInfo->league_type > 0) {
        leagueType = friendInfo->league_type;
    }
    // Types 1 to 4 use stars 0 to 3; any other value shows none. Stars are just switched on here
    // and rely on starting hidden in the template.
    if (leagueType >= 1 && leagueType <= 4) engine::SetActive(leagueRankStar[static_cast<std::size_t>(leagueType - 1)], true);
}

void ListItemsFriendRank::SetPhoto(const std::string& texture) {
    if (engine::Image* portrait = ImageProfile.get()) portrait->sprite = texture;
    // try_emplace keeps the picture already stored when two rows fetched the same key.
    if (NetworkManager* network = NetworkManager::Instance())
        network->userPictureDictionary.try_emplace(uidString, texture);
}

void ListItemsFriendRank::RegisterTemplate() {
    // The shared stock portraits and row frames, when the scene has not set them.
    LeagueRankingPopup::EnsureLeagueImages();
    // The order is the index SetItem picks: 0 friend, 1 player, 2 crystal. A table that already
    // has entries is left as it is.
    if (ImageManager* images = ImageManager::Instance(); images && images->userFrameImage.empty())
        images->userFrameImage = {"friend_rank_frame", "friend_rank_frame_player", "friend_rank_frame_crystal"};
    // The images above are checked on every call, but the template is registered once, so each
    // strip may call this.
    if (engine::Templates::Has(kTemplate)) return;
    engine::Templates::Register(kTemplate, [](engine::GameObject& root) {
        root.transform().rectData().sizeDelta = {kRowWidth, kRowHeight};
        auto* row = root.AddComponent<ListItemsFriendRank>();
        row->UserFrameImage =
            Picture(root, "UserFrameImage", "friend_rank_frame", {0.f, 0.f}, {kRowWidth, kRowHeight - 2.f})
                ->GetComponent<engine::Image>();
        static constexpr const char* kMedals[] = {"league_rank_medal_gold", "league_rank_medal_silver", "league_rank_medal_bronze"};
        for (int k = 0; k < 3; ++k) {
            engine::GameObject* medal =
                Hidden(Picture(root, "RankMetal" + std::to_string(k + 1), kMedals[k], {-215.f, 0.f}, {56.f, 56.f}));
            // The number is a child of its medal and both start hidden, so SetItem has to switch
            // on both for the number to appear. The badge and its text follow the same pattern.
            row->ObjsRankMetal[static_cast<std::size_t>(k)] = medal;
            row->ObjsRankMetalText[static_cast<std::size_t>(k)] =
                Hidden(PopupLayout::AddText(*medal, "Number", std::to_string(k + 1), {0.f, 0.f}, {60.f, 50.f}, 28)
                           ->gameObject());
        }
        engine::GameObject* badge = Hidden(Picture(root, "ObjUserOtherRank", "rank_badge", {-215.f, 0.f}, {54.f, 54.f}));
        row->ObjUserOtherRank = badge;
        engine::Text* rankText = PopupLayout::AddText(*badge, "TextUserOtherRank", "", {0.f, 0.f}, {60.f, 50.f}, 28);
        row->TextUserOtherRank = rankText;
        row->ObjUserOtherRankText = rankText->gameObject();
        row->ImageProfile = Picture(root, "ImageProfile", "", {-140.f, 0.f}, {60.f, 60.f})->GetComponent<engine::Image>();
        // The four stars share one position; SetItem shows at most one of them.
        for (int t = 0; t < 4; ++t)
            row->leagueRankStar[static_cast<std::size_t>(t)] = Hidden(
                Picture(root, "LeagueStar" + std::to_string(t + 1), "league_star_" + std::to_string(t + 1),
                        {-110.f, -22.f}, {28.f, 28.f}));
        engine::Text* name = PopupLayout::AddText(root, "TextUserName", "", {20.f, 14.f}, {230.f, 36.f}, 26);
        name->alignment = engine::TextAnchor::MiddleLeft;
        row->TextUserName = name;
        engine::Text* score = PopupLayout::AddText(root, "TextScore", "", {20.f, -18.f}, {230.f, 30.f}, 24);
        score->alignment = engine::TextAnchor::MiddleLeft;
        score->color = kRowTextColour;
        row->TextScore = score;
        row->iconCrystal = Hidden(Picture(root, "iconCrystal", "icon_crystal_trophy", {210.f, 0.f}, {46.f, 46.f}));
    });
}

// ---------------------------------------------------------------------------------------------
// the invite handler

void ListFBButton::OnPressLevelInfoButton() {
    // In the lobby the level info popup is closed and queued ahead of the connection or invite
    // popup, so it comes back after that one. Logging in leaves the popup open.
    const bool online = PopupManager::IsInternetReachable();
    const bool loggedIn = LoggedIn();
    if (G::CURRENT_SCENE == G::LOBBY_SCENE) {
        if (!online) {
            CloseLevelInfoInLobby();
            D::Add(D::POPUP_LEVELINFO);
            D::Add(D::POPUP_CONNECTION);
        } else if (loggedIn) {
            CloseLevelInfoInLobby();
            D::Add(D::POPUP_LEVELINFO);
            D::Add(D::POPUP_INVITE);
        } else if (FacebookManager* social = FacebookManager::Instance()) {
            social->CallFBLogin();
        }
        return;
    }
    if (G::CURRENT_SCENE != G::INGAME_SCENE) return;
    if (online && !loggedIn) {
        if (FacebookManager* social = FacebookManager::Instance()) social->CallFBLogin();
        return;
    }
    // Reached offline, or online and logged in. Passing false accepts just the popup named by the
    // popup state, so with none named the press does nothing.
    const int popupID = StripPopupInLevel(false);
    if (popupID == 0) return;
    StepAsideInLevel(popupID);
    D::Add(online ? D::POPUP_INVITE : D::POPUP_CONNECTION);
}

// ---------------------------------------------------------------------------------------------
// the strip

void ScrollFriendRankView::RemoveItemList() {
    // The scroll list lets go of its objects before the rows are destroyed, so it isn't left
    // holding dead ones. Each row is then checked through its Ref, as it may already be gone.
    if (DynamicScrollRect* list = dynamicScrollRect.get()) list->RemoveAllListObjects();
    for (const engine::Ref<engine::GameObject>& row : rows)
        if (engine::GameObject* live = row.get()) engine::Destroy(live);
    rows.clear();
}

void ScrollFriendRankView::SetLevel(int level) {
    RemoveItemList();
    if (engine::GameObject* list = content.get()) {
        // Scrolls back to the start, so a new level's list doesn't open at the old offset.
        list->transform().rectData().anchoredPosition = {0.f, 0.f};
        list->transform().localPosition = {0.f, 0.f, 0.f};
    }
    listItem.reset();

    const LocaleManager* locale = LocaleManager::Instance();
    if (LoggedIn()) {
        if (locale) locale->SetString(fbString.get(), strID_Invite);
        engine::SetActive(InviteImg, true);
        engine::SetActive(loginImg, false);
    } else {
        std::string_view location;
        // The login event is sent when the strip is set up for a logged-out player, not on a
        // press. A popup state outside these three sends nothing.
        switch (D::GetNowPopupState()) {
        case D::POPUP_LEVELINFO: location = "Game_Start"; break;
        case D::POPUP_LEVELFAIL: location = "Game_Fail"; break;
        case D::POPUP_LEVELCLEAR: location = "Game_Success"; break;
        default: break;
        }
        if (!location.empty())
            if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventFBLOGIN(location, 0);
        if (locale) locale->SetString(fbString.get(), strID_Login);
        engine::SetActive(loginImg, true);
        engine::SetActive(InviteImg, false);
    }

    // Must come before the request: a cached list is delivered inside SetFriendList and hides the
    // icon, so switching it on afterwards would leave it showing over finished rows.
    engine::SetActive(IconLoading, true);
    // A cached list is served before this returns; a reply after the popup's close reaches no strip.
    if (LevelRankingInfo* cache = GameDataManager::LevelRnakingManager()) {
        cache->SetFriendList(level, [strip = engine::Ref<ScrollFriendRankView>(this)](std::vector<GameRank_Json>& list) {
            if (ScrollFriendRankView* live = strip.get()) live->onGetFriendListComplete(&list);
        });
    }
    // The age check disables the button without hiding it, whether it currently offers login or
    // invite.
    if (engine::Button* button = FBButton.get()) button->interactable = GoogleFamilyPolicyManager::IsOver13Age();
}

void ScrollFriendRankView::OnClose() {
    // Drops the callback that SetLevel registered.
    if (LevelRankingInfo* cache = GameDataManager::LevelRnakingManager()) cache->ClearOnCompleteEvent();
}

void ScrollFriendRankView::onGetFriendListComplete(const std::vector<GameRank_Json>* friendList) {
    // A null list leaves the loading icon on and builds no rows.
    if (!friendList) return;
    // Copied, so the strip keeps its own list whatever the cache does later. Old rows aren't
    // removed here, as SetLevel did that before asking.
    listItem = *friendList;
    engine::SetActive(IconLoading, false);

    NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const bool loggedIn = LoggedIn();
    std::vector<engine::GameObject*> objects;
    for (std::size_t i = 0; i < listItem->size(); ++i) {
        const GameRank_Json& entry = (*listItem)[i];
        std::string photoKey = ListItemsFriendRank::kPlayerPhotoKey;
        std::string name = "You";
        bool isUser = true;
        if (IsStockRanker(entry.fb_uid)) {
            photoKey = name = entry.fb_uid;
            isUser = false;
        } else if (const UserInfo_Jons* record = network ? network->GetUserInfoByFBUid(entry.fb_uid) : nullptr) {
            if (user && record->hv_uid == user->hv_uid) {
                if (loggedIn) {
                    photoKey = entry.fb_uid;
                    name = record->fname;
                }
            } else {
                photoKey = entry.fb_uid;
                name = record->fname;
                isUser = false;
            }
        }
        engine::GameObject* row = engine::Templates::Instantiate(rowTemplate, content.get());
        // A row that can't be made is skipped, but the others keep their place in the list as
        // rank: if the second of three fails, the rest still show 1 and 3.
        if (!row) continue;
        engine::RectData& rect = row->transform().rectData();
        // Anchored and pivoted at the top centre, so positions are measured downwards from the top
        // of the content.
        rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
        rect.pivot = {0.5f, 1.f};
        // The rank is the position in the list as delivered. Nothing is sorted here, and equal
        // scores get different ranks.
        if (ListItemsFriendRank* view = row->GetComponent<ListItemsFriendRank>())
            view->SetItem(static_cast<int>(i) + 1, photoKey, name, entry.nBestScore, entry.star_point, isUser);
        // rows is kept for RemoveItemList to destroy; objects is just the argument for the scroll
        // list.
        rows.emplace_back(row);
        objects.push_back(row);
    }
    if (DynamicScrollRect* list = dynamicScrollRect.get())
        list->Init(this, 0, objects, 0, static_cast<int>(listItem->size()) + 1, ItemSize, ItemSpacing, 1, 0.f, 0.f, 0.f,
                   false);
    // The server's switch applies to inviting alone; when logged out, the button's visibility
    // isn't touched here.
    if (loggedIn)
        if (engine::Button* button = FBButton.get()) button->gameObject()->SetActive(G::invite_button_enable != 0);
}

void ScrollFriendRankView::OnPressLevelInfoButton() {
    const bool online = PopupManager::IsInternetReachable();
    const bool loggedIn = LoggedIn();
    if (G::CURRENT_SCENE == G::LOBBY_SCENE) {
        if (!online) {
            CloseLevelInfoInLobby();
            D::Add(D::POPUP_LEVELINFO);
            D::Add(D::POPUP_CONNECTION);
        } else if (!loggedIn) {
            // Both popups are queued before the level info popup closes, the reverse of the
            // offline branch above.
            D::Add(D::POPUP_LEVELINFO);
            D::Add(D::POPUP_INVITEFRIENDS);
            CloseLevelInfoInLobby();
        } else {
            InviteWithChooser();
        }
        return;
    }
    if (G::CURRENT_SCENE != G::INGAME_SCENE) return;
    if (online && loggedIn) {
        // The chooser opens over the level popup, so that popup is merely checked for and doesn't
        // step aside.
        if (StripPopupInLevel(false) != 0) InviteWithChooser();
        return;
    }
    // Past the return above, online means logged out. In that case a level popup still on screen
    // counts even when the popup state is 0; offline, the state has to name it.
    const int popupID = StripPopupInLevel(online);
    if (popupID == 0) return;
    StepAsideInLevel(popupID);
    D::Add(online ? D::POPUP_INVITEFRIENDS : D::POPUP_CONNECTION);
}

void ScrollFriendRankView::OnPressButton() {
    // A logged-in press takes the handler's route to POPUP_INVITE or the connection popup, a
    // logged-out press this class's route to POPUP_INVITEFRIENDS or the connection popup.
    if (LoggedIn()) {
        if (ListFBButton* handler = listFBButton.get()) handler->OnPressLevelInfoButton();
        return;
    }
    OnPressLevelInfoButton();
}

ScrollFriendRankView* ScrollFriendRankView::Build(engine::GameObject& parent, engine::Vector2 position,
                                                  engine::Vector2 size) {
    ListItemsFriendRank::RegisterTemplate();
    engine::GameObject* root = PopupLayout::Place(parent, "ScrollFriendRankView", position, size);
    auto* strip = root->AddComponent<ScrollFriendRankView>();
    const float buttonHeight = 60.f;
    // The list fills the top and the button the bottom, with 10 between. For size.y 300 the list
    // is 230 high and centred at 35, spanning -80 to 150; the button is centred at -120, spanning
    // -150 to -90.
    const float listHeight = size.y - buttonHeight - 10.f;
    DynamicScrollRectVertical* list = PopupLayout::AddVerticalList(
        *root, "ScrollView", {0.f, (size.y - listHeight) / 2.f}, {size.x, listHeight}, kRowWidth, "friend_strip_bg");
    engine::GameObject* view = list->gameObject();
    strip->dynamicScrollRect = list;
    strip->content = list->content;
    strip->IconLoading = Hidden(Picture(*view, "IconLoading", "icon_loading", {0.f, 0.f}, {56.f, 56.f}));
    strip->ItemSize = kRowHeight;
    // With the row height of 70, rows start 74 apart.
    strip->ItemSpacing = 4.f;

    engine::Button* button = PopupLayout::AddButton(*root, "FBButton", "btn_login", {0.f, -(size.y - buttonHeight) / 2.f},
                                                    {280.f, buttonHeight}, *strip, &ScrollFriendRankView::OnPressButton);
    strip->FBButton = button;
    strip->listFBButton = button->gameObject()->AddComponent<ListFBButton>();
    // The two icons share one place on the button. The login icon shows until SetLevel picks one
    // by login state, and the label stays empty until then.
    strip->loginImg = Picture(*button->gameObject(), "loginImg", "icon_fb_login", {-105.f, 0.f}, {44.f, 44.f});
    strip->InviteImg = Hidden(Picture(*button->gameObject(), "InviteImg", "icon_invite", {-105.f, 0.f}, {44.f, 44.f}));
    strip->fbString = PopupLayout::AddText(*button->gameObject(), "fbString", "", {25.f, 0.f}, {210.f, 50.f}, 26);
    return strip;
}
