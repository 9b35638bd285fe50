#pragma once
// The friend picker shared by the send-lives, ask-lives and invite popups: the friends the
// social network returns, shuffled for display, all selected by default, in a recycling list
// of at most 20 row objects, with a select-all mark and a send button that sends one request
// dialog to at most 50 selected friends (in the order of the network's reply).
//
// FriendPicker holds the state and the steps; each popup class derives from
// FriendPickerPopup<T>, which joins it to the popup pattern, and describes its own
// differences in a FriendPickerSettings.
//
// Marks set from code (the select-all mark after a row change, a row bound to a friend) do
// not notify: only the player's own change of the select-all mark applies it to every friend.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/SocialRecords.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/UIControls.h"

class FacebookManager;
class FriendPickerItem;

// What one picker popup does its own way.
struct FriendPickerSettings {
    enum class FriendList { Game, Invitable };
    enum class AfterRequest { Close, RemoveAsked };

    int popupID = 0;
    PopupBlocker blocker = PopupBlocker::Lobby;
    FriendList friends = FriendList::Game;
    int rowType = 0;                          // 0: no icons; 1: the heart icon
    std::string_view rowTemplate;             // the row's template name
    bool emptyWhenReplyArrives = true;        // the list is emptied again when the reply comes
    bool hasButtonAni = false;                // the send button's animation
    bool selectAllWaitsForNetwork = false;    // select-all ignored while a network wait shows
    bool testReachabilityAtSend = false;      // offline: close and show the connection popup
    bool networkWaitAtSend = false;           // the wait indicator while the dialog is open
    bool permissionHidesList = true;          // without the permission the list view hides too
    AfterRequest afterRequest = AfterRequest::Close;
    std::string_view sendType;
    std::string_view titleKey;
    std::string_view messageKey;
    std::string_view lobbyPlace;              // place label of the permission login, in the lobby
    std::string_view inGamePlace;             // ... elsewhere
    int lobbyViewCount = -1;                  // Lobby::DecreseViewCount at opening, in the lobby
};

// The selection: friend id to selected, walked in the order friends were added (the order of
// the network's reply), whatever the display order. Removing keeps the others' order.
class FriendSelection {
public:
    bool Contains(std::string_view id) const { return values_.find(std::string(id)) != values_.end(); }
    // False when the id is there already (the first one stays).
    bool Add(const std::string& id, bool selected);
    void Set(const std::string& id, bool selected);
    bool Get(std::string_view id) const;
    void Remove(const std::string& id);
    void Clear();
    std::size_t size() const { return order_.size(); }
    const std::vector<std::string>& Order() const { return order_; }
    // Up to `limit` selected ids, in order.
    std::vector<std::string> Selected(std::size_t limit) const;

private:
    std::vector<std::string> order_;
    std::unordered_map<std::string, bool> values_;
};

class FriendPicker : public IEventDynamicScrollRect {
public:
    static constexpr int kMaxRowObjects = 20;
    static constexpr std::size_t kMaxRequestIds = 50;

    // ---- state ----
    std::vector<FB_Friends_Data> invitableFriends;   // display order (shuffled)
    FriendSelection toggleInvitableFriends;          // selected state per friend, in reply order
    std::vector<std::string> invitableFriendsUID;    // the ids of the latest request
    std::vector<engine::Ref<engine::GameObject>> listObj;   // the rows of the current list
    bool isReadyFriendList = false;

    // ---- layout ----
    std::string rowTemplate;
    engine::Ref<DynamicScrollRectVertical> dynamicScrollRect;
    engine::Ref<engine::GameObject> contents;
    engine::Ref<engine::Button> buttonInvite;
    engine::Ref<engine::Toggle> toggleCheckAll;
    engine::Ref<engine::GameObject> goPermisson;      // the friends-permission panel
    engine::Ref<engine::Animator> ButtonAni;          // none in the send and invite pickers
    float ItemHeightSize = 96.f;
    float ItemHeightSpacing = 8.f;

    // ---- the steps every picker shares ----
    void InitPopup() {}
    // Fills the picker from a friend-list reply; nothing for an empty reply.
    void LoadInviteFriensList(const FB_Friends& friendsList);
    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;
    // A row's mark changed (reported by the row).
    void OnToggleChanged(const std::string& userID, bool toggle);
    // The player changed the select-all mark.
    void OnToggleSelectAll();
    // The send button.
    void OnPressButtonInvite();
    // The end of the request dialog; the result is not consulted.
    void CallBackAppRequest(bool bResult);
    // The permission panel's OK button (both names do the same).
    void OnClickPermissionOK();
    void OnPermissionOkClick() { OnClickPermissionOK(); }
    // Shows the list, the select-all mark and the send button with the friends permission,
    // the permission panel without it.
    void UpdateUIByFriendsPermission();

    // Removes every row object and empties the rows, the list and the selection.
    void EmptyPicker();

    const FriendPickerSettings& settings() const { return *settings_; }

    // The popup's own close (the popup pattern): the back key and the steps above.
    virtual void Close() = 0;

    // The shared layout: title, the list with its content, the select-all mark, the send
    // button, the permission panel and the close button, wired to `picker`.
    static void BuildLayout(engine::GameObject& root, PopupParts& parts, FriendPicker& picker,
                            engine::Ref<engine::Object> life, std::string_view titleKey, std::string_view sendKey);

protected:
    explicit FriendPicker(const FriendPickerSettings& settings, PopupParts& parts);
    FriendPicker(const FriendPicker&) = delete;
    FriendPicker& operator=(const FriendPicker&) = delete;
    ~FriendPicker() override = default;

    // The popup's own open and close (the popup pattern).
    virtual bool BeginPickerShow() = 0;
    // A weak handle on the popup object, for callbacks that may outlive it.
    virtual engine::Ref<engine::Object> PickerRef() = 0;

    // Opening: the shared open, the list emptied, the marks reset, the friends asked for.
    void OpenPicker();
    // Builds rows for the first friends and lays the recycling list out.
    void BuildRows();
    void RequestFriends();
    void SetSendEnabled(bool enabled);
    std::vector<FriendPickerItem*> RowItems() const;
    void BindRow(FriendPickerItem& row, std::size_t index);

    PopupParts& parts_;

private:
    const FriendPickerSettings* settings_;
};

// Joins the picker to the popup pattern of T.
template <class T>
class FriendPickerPopup : public PopupBase<T>, public FriendPicker {
public:
    void ShowPopup() { OpenPicker(); }
    void TweenComp() { this->isTween = false; }
    void Close() override {
        if (this->isTween) return;
        HideNetworkWait();
        this->BeginClose(&FriendPickerPopup::TweenCompClose);
    }
    // The end of the close: rows gone, popup state 0, the blocker down when nothing waits.
    static void BuildTemplate(engine::GameObject& root) {
        T* popup = root.AddComponent<T>();
        BuildLayout(root, *popup, *popup, engine::Ref<engine::Object>(popup), T::kTitleKey, T::kSendKey);
    }
    void TweenCompClose() {
        EmptyPicker();
        this->FinishClose();
        PopupParts::HideBlockerWhenQueueEmpty(settings().blocker);
    }

protected:
    FriendPickerPopup() : FriendPicker(T::Settings(), *this) {}

    bool BeginPickerShow() override { return this->BeginShow(settings().popupID, settings().blocker, &T::TweenComp); }
    engine::Ref<engine::Object> PickerRef() override { return engine::Ref<engine::Object>(this); }
    void OnDisable() override { EmptyPicker(); }
    void OnDestroy() override { EmptyPicker(); }

private:
    static void HideNetworkWait();
};

// Defined where NetworkManager is known.
void FriendPickerHideNetworkWait();
template <class T>
void FriendPickerPopup<T>::HideNetworkWait() {
    FriendPickerHideNetworkWait();
}
