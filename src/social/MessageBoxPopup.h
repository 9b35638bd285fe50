#pragma once
// The inbox (popup 10): lives friends gave the player and lives they asked for, fetched with
// "message_get" each time it opens. It exists in both scenes, MessagePopup in the lobby and
// InGameMessagePopup in the play scene; this base holds what the twins share, and each twin
// says where it differs through the hooks at the end.
//
// The inbox needs a logged-in player who granted the friends permission; otherwise it shows
// a login or a permission panel instead of the list. A privacy-policy notice sits on top of
// the list until the player has read it.
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/MessageInfo_Json.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "social/NativeShareManager.h"

class MessageItem;
class UIShareButton;

// What a row asks of the inbox it sits in, whichever scene's that is.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // Takes the row's message off the list (answered or dismissed) and slides the row out.
    virtual void Callback(MessageItem* row) = 0;
    // The row that shows message `mid` now, if any.
    virtual MessageItem* RowShowing(int mid) = 0;
    // Closes, and queues the inbox again behind `popupID` (the lives-full or connection popup).
    virtual void CloseAndQueueBehind(int popupID) = 0;
    void ShowAlertMessage();

    // The inbox of the running scene: the play scene's twin while a level runs.
    static MessageBox* Current();

protected:
    MessageBox() = default;
    MessageBox(const MessageBox&) = default;
    MessageBox& operator=(const MessageBox&) = default;
};

template <class T>
class MessageBoxPopup : public PopupBase<T>, public IEventDynamicScrollRect, public MessageBox {
public:
    static constexpr std::string_view kRowTemplate = "ItemsMessages";
    static constexpr int kMaxRowObjects = 20;
    static constexpr std::string_view strID_Title = "Popup_Title_Message_Box";
    static constexpr std::string_view strID_NoMessage = "Popup_Description_Message_Box_No_Message";
    static constexpr std::string_view APPEVT_POPUP_OPEN = "Privacy Policy Update Popup Opened";
    static constexpr std::string_view APPEVT_POPUP_URL_LINK = "Privacy Policy Update Popup URL Clicked";
    static constexpr std::string_view APPEVT_POPUP_CLOSE = "Privacy Policy Update Popup URL Closed";

    std::string ItemsMessagesTemplate{kRowTemplate};
    engine::Ref<engine::GameObject> ScrollViewContent;
    engine::Ref<DynamicScrollRectVertical> dynamicScrollRect;
    float ItemHeightSize = 110.f;
    float ItemHeightSpacing = 8.f;
    engine::Ref<engine::GameObject> NoMessageText;
    std::vector<engine::Ref<engine::GameObject>> listObj;
    engine::Ref<engine::GameObject> GuestLoginObject;
    engine::Ref<engine::Button> FBButton;
    engine::Ref<engine::GameObject> goPermission;
    engine::Ref<UIShareButton> shareButtonScript;
    engine::Ref<engine::GameObject> goTopGDPRNotice;
    engine::Ref<engine::Button> btnReadMore;
    engine::Ref<engine::GameObject> goGDPRInfo;
    engine::Ref<engine::Button> btnPolicyLink;
    engine::Ref<engine::Button> btnGDPRClose;
    engine::Ref<engine::GameObject> goTestRoot;
    engine::Ref<engine::Button> btnDelete;
    engine::Ref<engine::Text> txtStatus;

    static void BuildTemplate(engine::GameObject& root);
    static void RegisterRowTemplate();

    void ShowPopup();
    void Close();
    void GetMessageFromServer();
    void LoadMessageList();
    engine::GameObject* GetReplaceObject(engine::GameObject* replaceObj, int index) override;
    void Callback(MessageItem* row) override;
    MessageItem* RowShowing(int mid) override;
    void CloseAndQueueBehind(int popupID) override;
    void FBLoginButton();
    void OnPermissionOkClick();
    void OnAfterSharingAction(SharingResult result);
    void ClearAllMessageObjects();
    void InitGDPR();
    void InitPopup() { InitGDPR(); }
    void TweenComp();
    void TweenCompClose();

    // The notice's buttons.
    void OnPressReadMore();
    void OnPressPolicyLink();
    void OnPressGDPRClose();
    void OnPressDeleteAcceptance();

protected:
    void OnPopupAwake() override;
    // ---- where the twins differ ----
    virtual PopupBlocker Blocker() const = 0;
    // Steps of an opening for a logged-in / a logged-out player.
    virtual void OnOpenLoggedIn() = 0;
    virtual void OnOpenLoggedOut() = 0;
    // The notice shows while this holds.
    virtual bool NeedsPolicyNotice() const = 0;
    virtual bool IsPolicyAccepted() const = 0;
    virtual void SavePolicyAccepted() = 0;
    virtual bool ClosesAfterShare(SharingResult result) const = 0;

private:
    void RefreshTestStatus();
    void DestroyRows();
    void BuildRows();
    void SetLoading(bool show);

    // The notice's read-more and close buttons act once per opening, however often it opens.
    bool readMorePressed_ = false;
    bool policyClosePressed_ = false;
};
