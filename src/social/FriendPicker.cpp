/*
 * Runs a popup that lists friends with tick marks and sends a request to the chosen ones. Opening
 * clears the old state, checks the friends permission and asks for the list; the reply fills the
 * friends and the selection, and BuildRows makes a limited set of rows that the scroll list
 * reuses. Ticks flow back into the selection, which the send button reads. The answer to the
 * request closes the popup or removes the asked friends and rebuilds the rows. Callbacks hold a
 * popup reference and do nothing once it is gone.
 */
#include "social/FriendPicker.h"

#include <algorithm>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/FriendPickerItems.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

bool NetworkWaitShows() {
    const NetworkManager* network = NetworkManager::Instance();
    return network && network->isNetWorking;
}

// Without a locale manager the key itself is returned, so the request still carries a title and a
// message.
std::string Text(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

void SetVisible(const engine::Ref<engine::GameObject>& object, bool visible) { engine::SetActive(object, visible); }

} // namespace

void FriendPickerHideNetworkWait() {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
}

// ---------------------------------------------------------------------------------------------
// the selection

bool FriendSelection::Add(const std::string& id, bool selected) {
    // emplace leaves an existing entry alone, so a repeated id keeps its first mark and gets no
    // second place in order_; false tells the caller about the duplicate.
    if (!values_.emplace(id, selected).second) return false;
    order_.push_back(id);
    return true;
}

// An unknown id is ignored, not inserted: an entry in values_ without a place in order_ would
// never be returned by Selected.
void FriendSelection::Set(const std::string& id, bool selected) {
    if (const auto it = values_.find(id); it != values_.end()) it->second = selected;
}

bool FriendSelection::Get(std::string_view id) const {
    const auto it = values_.find(std::string(id));
    return it != values_.end() && it->second;
}

void FriendSelection::Remove(const std::string& id) {
    // This return also guards the erase below: an id held in values_ is in order_ too, so find
    // cannot yield end(), which must not be erased.
    if (values_.erase(id) == 0) return;
    order_.erase(std::find(order_.begin(), order_.end(), id));
}

void FriendSelection::Clear() {
    order_.clear();
    values_.clear();
}

// Walks order_ to return ids in the order they were added. The limit counts chosen ids, not
// visited ones: with a on, b off, c on and a limit of 2, the result is a, c. at() throws for an id
// missing from values_, so both containers must hold the same ids.
std::vector<std::string> FriendSelection::Selected(std::size_t limit) const {
    std::vector<std::string> ids;
    for (const std::string& id : order_) {
        if (ids.size() >= limit) break;
        if (values_.at(id)) ids.push_back(id);
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------
// the picker

FriendPicker::FriendPicker(const FriendPickerSettings& settings, PopupParts& parts)
    : rowTemplate(settings.rowTemplate), parts_(parts), settings_(&settings) {}

// Rows, friends and selection are cleared together, since they refer to each other by index and
// id. Each row reference is tested because its object may already be gone.
void FriendPicker::EmptyPicker() {
    if (DynamicScrollRect* list = dynamicScrollRect.get()) list->RemoveAllListObjects();
    for (const engine::Ref<engine::GameObject>& row : listObj)
        if (engine::GameObject* live = row.get()) engine::Destroy(live);
    listObj.clear();
    invitableFriends.clear();
    toggleInvitableFriends.Clear();
}

void FriendPicker::SetSendEnabled(bool enabled) {
    if (engine::Button* button = buttonInvite.get()) button->interactable = enabled;
    if (engine::Animator* animation = ButtonAni.get()) animation->setEnabled(enabled);
}

// Does nothing during a tween or when BeginPickerShow refuses. What the previous showing left is
// cleared before the friends are requested, so the reply starts from an empty list.
void FriendPicker::OpenPicker() {
    if (parts_.isTween) return;
    if (!BeginPickerShow()) return;
    isReadyFriendList = false;
    if (engine::GameObject* content = contents.get()) {
        content->transform().rectData().anchoredPosition = {0.f, 0.f};
        content->transform().localPosition = {0.f, 0.f, 0.f};
    }
    EmptyPicker();
    // Ticked before the reply comes, since LoadInviteFriensList takes the friends' starting mark
    // from it. Set without notify, so OnToggleSelectAll does not run.
    if (engine::Toggle* all = toggleCheckAll.get()) all->SetIsOnWithoutNotify(true);
    SetSendEnabled(true);
    if (!settings().hasButtonAni)
        if (engine::Animator* animation = ButtonAni.get()) animation->setEnabled(false);
    UpdateUIByFriendsPermission();
    // A negative count turns this step off; 0 is still passed on.
    if (settings().lobbyViewCount >= 0 && G::CURRENT_SCENE == G::LOBBY_SCENE)
        if (Lobby* lobby = Lobby::Existing()) lobby->DecreseViewCount(settings().lobbyViewCount);
    // Without the permission the request is left to OnClickPermissionOK, which makes it once the
    // player has granted it.
    const FacebookManager* social = FacebookManager::Instance();
    if (social && social->Permission_User_Friends) RequestFriends();
}

// A missing manager counts as no permission. The panel shows when the select-all mark and the send
// button are hidden, and the other way round; the list follows only where permissionHidesList is
// set.
void FriendPicker::UpdateUIByFriendsPermission() {
    const FacebookManager* social = FacebookManager::Instance();
    const bool granted = social && social->Permission_User_Friends;
    if (settings().permissionHidesList)
        if (DynamicScrollRect* list = dynamicScrollRect.get()) list->gameObject()->SetActive(granted);
    SetVisible(goPermisson, !granted);
    if (engine::Toggle* all = toggleCheckAll.get()) all->gameObject()->SetActive(granted);
    if (engine::Button* button = buttonInvite.get()) button->gameObject()->SetActive(granted);
}

void FriendPicker::RequestFriends() {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    // The reply is dropped when the popup has gone meanwhile.
    auto fill = [popup = PickerRef(), this](const FB_Friends& friendsList) {
        if (popup.get()) LoadInviteFriensList(friendsList);
    };
    if (settings().friends == FriendPickerSettings::FriendList::Invitable) {
        social->CallAPI_invitable_friends(fill);
    } else {
        social->CallAPI_game_friends(fill);
    }
}

void FriendPicker::LoadInviteFriensList(const FB_Friends& friendsList) {
    // With this setting the reply replaces the friends held; without it, new friends join those
    // already there.
    if (settings().emptyWhenReplyArrives) EmptyPicker();
    if (friendsList.data.empty()) return;
    const engine::Toggle* all = toggleCheckAll.get();
    // New friends take the select-all mark as it stands now, not as it stood at the request. A
    // picker without that mark starts them selected.
    const bool selected = !all || all->isOn();
    for (const FB_Friends_Data& friendData : friendsList.data) {
        // A friend listed twice is listed once: the list and the selection hold the same friends.
        if (!toggleInvitableFriends.Add(friendData.id, selected)) {
            engine::Debug::LogWarning("[FriendPicker] friend listed twice in the reply: " + friendData.id);
            continue;
        }
        invitableFriends.push_back(friendData);
    }
    // Only the shown order is shuffled. The selection keeps the order of arrival, and Selected
    // picks its ids in that order.
    GameUtils::Shuffle(invitableFriends);
    BuildRows();
}

// The index is not checked here; both callers keep it below the friend count. The mark comes from
// the selection because a reused row may still show another friend's.
void FriendPicker::BindRow(FriendPickerItem& row, std::size_t index) {
    const FB_Friends_Data& friendData = invitableFriends[index];
    auto report = [popup = PickerRef(), this](const std::string& userID, bool toggle) {
        if (popup.get()) OnToggleChanged(userID, toggle);
    };
    row.SetItem(friendData, report, toggleInvitableFriends.Get(friendData.id), settings().rowType);
}

// Makes at most kMaxRowObjects rows however many friends there are; Init is given the full friend
// count, and GetReplaceObject refills the rows. The old row objects are destroyed first, so a
// rebuild leaves none behind.
void FriendPicker::BuildRows() {
    if (DynamicScrollRect* list = dynamicScrollRect.get()) list->RemoveAllListObjects();
    for (const engine::Ref<engine::GameObject>& row : listObj)
        if (engine::GameObject* live = row.get()) engine::Destroy(live);
    listObj.clear();
    std::vector<engine::GameObject*> objects;
    const std::size_t made = std::min<std::size_t>(kMaxRowObjects, invitableFriends.size());
    for (std::size_t i = 0; i < made; ++i) {
        engine::GameObject* row = engine::Templates::Instantiate(rowTemplate, contents.get());
        if (!row) continue;
        engine::RectData& rect = row->transform().rectData();
        rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
        rect.pivot = {0.5f, 1.f};
        if (FriendPickerItem* item = row->GetComponent<FriendPickerItem>();
            item && toggleInvitableFriends.Contains(invitableFriends[i].id))
            BindRow(*item, i);
        listObj.emplace_back(row);
        objects.push_back(row);
    }
    if (DynamicScrollRect* list = dynamicScrollRect.get())
        list->Init(this, 0, objects, 0, static_cast<int>(invitableFriends.size()), ItemHeightSize, ItemHeightSpacing, 1,
                   0.f, 0.f, ItemHeightSize, false);
    // Raised last, so that select-all is accepted only once the rows exist.
    isReadyFriendList = true;
}

// Points an existing row at the friend of another index, which is how a few rows serve a long
// list. Null comes back for a missing row, an index outside the friends or an object without a
// FriendPickerItem.
engine::GameObject* FriendPicker::GetReplaceObject(engine::GameObject* replaceObj, int index) {
    if (!replaceObj || index < 0 || static_cast<std::size_t>(index) >= invitableFriends.size()) return nullptr;
    FriendPickerItem* item = replaceObj->GetComponent<FriendPickerItem>();
    if (!item) return nullptr;
    BindRow(*item, static_cast<std::size_t>(index));
    if (toggleInvitableFriends.Contains(item->userID))
        item->SetCheckedWithoutNotify(toggleInvitableFriends.Get(item->userID));
    return replaceObj;
}

std::vector<FriendPickerItem*> FriendPicker::RowItems() const {
    std::vector<FriendPickerItem*> items;
    for (const engine::Ref<engine::GameObject>& row : listObj)
        if (engine::GameObject* live = row.get())
            if (FriendPickerItem* item = live->GetComponent<FriendPickerItem>()) items.push_back(item);
    return items;
}

// The choice is stored first; the select-all mark and the send button follow from it. Select-all
// is set without notify, as its listener would otherwise apply the new value to every friend.
void FriendPicker::OnToggleChanged(const std::string& userID, bool toggle) {
    toggleInvitableFriends.Set(userID, toggle);
    const std::vector<FriendPickerItem*> items = RowItems();
    if (toggle) {
        SetSendEnabled(true);
        const bool allOn = std::all_of(items.begin(), items.end(), [](const FriendPickerItem* i) { return i->IsChecked(); });
        if (isReadyFriendList && allOn)
            if (engine::Toggle* all = toggleCheckAll.get()) all->SetIsOnWithoutNotify(true);
        return;
    }
    if (engine::Toggle* all = toggleCheckAll.get()) all->SetIsOnWithoutNotify(false);
    const bool noneOn = std::none_of(items.begin(), items.end(), [](const FriendPickerItem* i) { return i->IsChecked(); });
    if (isReadyFriendList && noneOn) SetSendEnabled(false);
}

// Applies the mark to the whole selection, including friends no row shows at the moment, then
// brings the rows in line without notify so that OnToggleChanged does not run for each.
void FriendPicker::OnToggleSelectAll() {
    if (parts_.isTween || !isReadyFriendList) return;
    if (settings().selectAllWaitsForNetwork && NetworkWaitShows()) return;
    const engine::Toggle* all = toggleCheckAll.get();
    const bool on = all && all->isOn();
    for (const std::string& id : std::vector<std::string>(toggleInvitableFriends.Order()))
        toggleInvitableFriends.Set(id, on);
    for (FriendPickerItem* item : RowItems()) item->SetCheckedWithoutNotify(on);
    SetSendEnabled(on);
}

void FriendPicker::OnPressButtonInvite() {
    if (parts_.isTween || NetworkWaitShows()) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (settings().testReachabilityAtSend && !PopupManager::IsInternetReachable()) {
        Close();
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    // Kept as a member because CallBackAppRequest later removes these same friends. Ticked friends
    // beyond kMaxRequestIds stay selected, so in a picker that remains open another press asks
    // them.
    invitableFriendsUID = toggleInvitableFriends.Selected(kMaxRequestIds);
    if (invitableFriendsUID.empty()) return;
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    // Raised only after the returns above: they start no request, so no callback would come to
    // lift the wait.
    if (settings().networkWaitAtSend)
        if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(true, true);
    social->CallAPI_AppRequest(invitableFriendsUID, Text(settings().titleKey), Text(settings().messageKey),
                               std::string(settings().sendType), [popup = PickerRef(), this](bool result) {
                                   if (popup.get()) CallBackAppRequest(result);
                               });
}

// The settings choose between closing and staying open. In a picker that stays, asking a and c out
// of a, b, c leaves b with its mark and a new row; asking all three leaves nobody, and the popup
// closes.
void FriendPicker::CallBackAppRequest(bool) {
    if (settings().afterRequest == FriendPickerSettings::AfterRequest::Close) {
        Close();
        return;
    }
    if (settings().networkWaitAtSend) FriendPickerHideNetworkWait();
    // Down while friends leave, because the rows still show the old list until BuildRows raises it
    // again.
    isReadyFriendList = false;
    // The friends asked leave the list, whether the dialog went through or not.
    for (const std::string& id : invitableFriendsUID) {
        const auto it = std::find_if(invitableFriends.begin(), invitableFriends.end(),
                                     [&id](const FB_Friends_Data& f) { return f.id == id; });
        if (it == invitableFriends.end()) continue;
        invitableFriends.erase(it);
        toggleInvitableFriends.Remove(id);
    }
    if (invitableFriends.empty()) {
        Close();
        return;
    }
    BuildRows();
}

// A grant swaps the panel for the picker's controls and requests the friends at once. A refusal
// changes nothing, so the player can press OK again.
void FriendPicker::OnClickPermissionOK() {
    FacebookManager* social = FacebookManager::Instance();
    if (!social) return;
    const std::string_view place =
        G::CURRENT_SCENE == G::LOBBY_SCENE ? settings().lobbyPlace : settings().inGamePlace;
    social->FBLogInWithFriendsPermissions(std::string(place))
        .Subscribe([popup = PickerRef(), this](const bool& granted) {
            if (!granted || !popup.get()) return;
            UpdateUIByFriendsPermission();
            RequestFriends();
        })
        .AddTo(PickerRef().get());
}

// ---------------------------------------------------------------------------------------------
// the layout

void FriendPicker::BuildLayout(engine::GameObject& root, PopupParts& parts, FriendPicker& picker,
                               engine::Ref<engine::Object> life, std::string_view titleKey, std::string_view sendKey) {
    SendLifeItem::RegisterTemplate();
    InviteListItem::RegisterTemplate();
    const PopupFrame frame = PopupLayout::BuildFrame(root, parts, {640.f, 1060.f});
    engine::GameObject& body = *frame.MainBG;
    // Turns a picker method into a button handler. The picker is held by reference, so life must
    // be an object that is gone no later than the picker; the handler tests it before the call.
    const auto call = [life, &picker](void (FriendPicker::*step)()) {
        return [life, &picker, step] {
            if (life.get()) (picker.*step)();
        };
    };

    PopupLayout::AddLocaleText(body, "Title", std::string(titleKey), {0.f, 470.f}, {460.f, 70.f}, 42);
    frame.tween->CloseButton =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 470.f}, {80.f, 80.f}, call(&FriendPicker::Close))
            ->gameObject();

    // The list: seven rows in view.
    const float viewHeight = (picker.ItemHeightSize + picker.ItemHeightSpacing) * 7.f;
    DynamicScrollRectVertical* list =
        PopupLayout::AddVerticalList(body, "ScrollView", {0.f, 20.f}, {580.f, viewHeight}, 560.f, "friend_list_bg");
    engine::GameObject* content = list->content.get();
    picker.dynamicScrollRect = list;
    picker.contents = content;

    // The select-all mark: only the player's change applies it to every friend.
    engine::Toggle* all = FriendPickerItem::BuildTickBox(body, "toggleCheckAll", {-200.f, -380.f});
    engine::GameObject* box = all->gameObject();
    all->onValueChanged.AddListener([life, &picker](bool) {
        if (life.get()) picker.OnToggleSelectAll();
    });
    PopupLayout::AddLocaleText(*box, "Label", "Popup_Button_Select_All", {120.f, 0.f}, {170.f, 50.f}, 26);
    picker.toggleCheckAll = all;

    engine::Button* send = PopupLayout::AddButton(body, "buttonInvite", "btn_ok", {150.f, -380.f}, {260.f, 90.f},
                                                  call(&FriendPicker::OnPressButtonInvite));
    PopupLayout::AddLocaleText(*send->gameObject(), "Label", std::string(sendKey), {0.f, 0.f}, {240.f, 80.f}, 30);
    picker.buttonInvite = send;
    // Stays empty where the settings want no animation; SetSendEnabled and OpenPicker skip an
    // empty reference.
    if (picker.settings().hasButtonAni) picker.ButtonAni = send->gameObject()->AddComponent<engine::Animator>();
    frame.tween->Button1 = send->gameObject();

    // Without the friends permission: the panel and its OK button.
    engine::GameObject* panel = PopupLayout::Place(body, "goPermisson", {0.f, 20.f}, {560.f, 420.f});
    PopupLayout::AddImage(*panel, "Back", "friend_list_bg", {0.f, 0.f}, {560.f, 420.f});
    PopupLayout::AddLocaleText(*panel, "Message", "Popup_Description_Friends_Permission", {0.f, 70.f}, {500.f, 200.f},
                               28);
    engine::Button* ok = PopupLayout::AddButton(*panel, "OKButton", "btn_ok", {0.f, -120.f}, {240.f, 90.f},
                                                call(&FriendPicker::OnClickPermissionOK));
    PopupLayout::AddLocaleText(*ok->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {220.f, 80.f});
    // Hidden until UpdateUIByFriendsPermission finds the permission missing.
    panel->SetActive(false);
    picker.goPermisson = panel;
}
