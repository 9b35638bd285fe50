/*
 * Runs the message inbox for two scenes from one template. Opening picks between login panel,
 * permission panel and list; the list path fetches into the message list held by NetworkManager,
 * then builds a limited set of row objects that the scroll list refills through GetReplaceObject.
 * Rows reach the inbox through MessageBox::Current and hand a finished message to Callback, which
 * erases it, slides the row out and rebuilds or closes. Replies and tween ends arrive later, so
 * they hold a Ref to the popup and check it before use. The privacy notice runs beside all this,
 * with its acceptance stored by the twin.
 */
#include "social/MessageBoxPopup.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GDPR.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Templates.h"
#include "engine/Tween.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/InGameMessagePopup.h"
#include "social/MessageItem.h"
#include "social/MessagePopup.h"
#include "social/UIShareButton.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr float kRowOutX = -1000.f;     // where an answered row slides to
constexpr float kRowOutSeconds = 0.5f;

// The list belongs to NetworkManager and is shared with the rows' code, so it is looked up anew at
// each use. Null means there is no manager, which the code here treats as an empty inbox.
std::vector<MessageInfo_Json>* Inbox() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->messageList() : nullptr;
}

FacebookManager* Social() { return FacebookManager::Instance(); }

void PolicyEvent(std::string_view step) {
    if (FacebookManager* social = Social()) social->SendAppEventPolicyUpdate(step);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// what the rows ask

MessageBox* MessageBox::Current() {
    // Looked up at the time of the call, because a reply can arrive after the scene has changed.
    // Callers test the result for null.
    if (G::CURRENT_SCENE == G::INGAME_SCENE) return InGameMessagePopup::Instance();
    return MessagePopup::Instance();
}

void MessageBox::ShowAlertMessage() { CloseAndQueueBehind(D::POPUP_FULLLIFE); }

// ---------------------------------------------------------------------------------------------
// opening and fetching

template <class T>
void MessageBoxPopup<T>::ShowPopup() {
    // A second call during the opening or closing slide is dropped; TweenComp clears the flag once
    // the opening is done.
    if (this->isTween) return;
    if (!this->BeginShow(D::POPUP_MESSAGE, Blocker(), &T::TweenComp)) return;
    // Runs before the login check, so the notice can also appear above the login panel.
    InitGDPR();
    // Hidden until a fetch has answered; otherwise the text of an earlier opening would show while
    // messages are still loading.
    engine::SetActive(NoMessageText, false);
    FacebookManager* social = Social();
    if (social && social->isFBLogin) {
        OnOpenLoggedIn();
        engine::SetActive(GuestLoginObject, false);
        // Without the friends permission nothing is fetched yet. OnPermissionOkClick starts the
        // fetch once the player has granted it.
        if (!social->Permission_User_Friends) {
            engine::SetActive(goPermission, true);
            return;
        }
        G::isShowMesaage = true;   // the lobby's badge stays hidden meanwhile
        GetMessageFromServer();
        return;
    }
    OnOpenLoggedOut();
    // The login button stays visible but dead unless the age check passes.
    if (engine::Button* login = FBButton.get()) login->interactable = GoogleFamilyPolicyManager::IsOver13Age();
    engine::SetActive(GuestLoginObject, true);
    engine::SetActive(goPermission, false);
}

template <class T>
void MessageBoxPopup<T>::GetMessageFromServer() {
    // Reached from an opening and from a granted permission, so the permission panel is put away
    // here for both.
    engine::SetActive(goPermission, false);
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    SetLoading(true);
    // The reply can come after the popup is destroyed; the Ref then gives null and the reply is
    // dropped instead of touching a dead object.
    engine::Ref<T> self(static_cast<T*>(this));
    network->GetMessageList(this->gameObject(), [self](engine::Ref<engine::GameObject>) {
        T* live = self.get();
        if (!live) return;
        live->SetLoading(false);
        const std::vector<MessageInfo_Json>* inbox = Inbox();
        // Set from the fetched list itself, with a missing list counting as empty.
        engine::SetActive(live->NoMessageText, !inbox || inbox->empty());
        live->LoadMessageList();
    });
}

template <class T>
void MessageBoxPopup<T>::SetLoading(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, false);
}

// ---------------------------------------------------------------------------------------------
// rows

template <class T>
void MessageBoxPopup<T>::DestroyRows() {
    if (DynamicScrollRect* list = dynamicScrollRect.get()) list->RemoveAllListObjects();
    // Refs whose object is already gone give null and are skipped. Once listObj is cleared,
    // Callback no longer counts an older row as held and rebuilds without a slide.
    for (const engine::Ref<engine::GameObject>& row : listObj)
        if (engine::GameObject* live = row.get()) engine::Destroy(live);
    listObj.clear();
}

template <class T>
void MessageBoxPopup<T>::LoadMessageList() {
    // The old rows go first, or a second fetch would stack new rows on top of them.
    DestroyRows();
    BuildRows();
}

template <class T>
void MessageBoxPopup<T>::BuildRows() {
    const std::vector<MessageInfo_Json>* inbox = Inbox();
    const int count = inbox ? static_cast<int>(inbox->size()) : 0;
    // At most kMaxRowObjects rows exist, however long the inbox is. With 50 messages 20 objects
    // are made and the scroll list is told of all 50; with 3 messages 3 are made.
    const int made = std::min(kMaxRowObjects, count);
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < made; ++i) {
        engine::GameObject* row = engine::Templates::Instantiate(ItemsMessagesTemplate, ScrollViewContent.get());
        // A row that cannot be made ends the loop, so the list works with the rows made so far.
        if (!row) break;
        engine::RectData& rect = row->transform().rectData();
        // Anchored and pivoted at the top centre, so row positions count down from the content's
        // upper edge.
        rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
        rect.pivot = {0.5f, 1.f};
        if (MessageItem* item = row->GetComponent<MessageItem>()) item->SetItem((*inbox)[static_cast<std::size_t>(i)]);
        listObj.emplace_back(row);
        objects.push_back(row);
    }
    // Init gets count, not made: the messages beyond the first rows are reached by refilling
    // objects through GetReplaceObject. An empty inbox skips Init, as there is no row to hand
    // over.
    if (DynamicScrollRect* list = dynamicScrollRect.get(); list && !objects.empty())
        list->Init(this, 0, objects, 0, count, ItemHeightSize, ItemHeightSpacing, 1, 0.f, 0.f, ItemHeightSize, false);
}

template <class T>
engine::GameObject* MessageBoxPopup<T>::GetReplaceObject(engine::GameObject* replaceObj, int index) {
    const std::vector<MessageInfo_Json>* inbox = Inbox();
    // The inbox can be shorter than the count given to Init, because Callback erases a message
    // before the rebuild tells the list. The index is therefore checked against the present size.
    if (!replaceObj || !inbox || index < 0 || index >= static_cast<int>(inbox->size())) return nullptr;
    // The same object is reused for another message, so SetItem has to reset whatever the previous
    // one left on the row.
    if (MessageItem* item = replaceObj->GetComponent<MessageItem>())
        item->SetItem((*inbox)[static_cast<std::size_t>(index)]);
    return replaceObj;
}

template <class T>
void MessageBoxPopup<T>::Callback(MessageItem* row) {
    if (!row) return;
    // The message leaves the list at once, before the slide: the rebuild at the end of another
    // row's slide destroys this row, slide and all, and must not bring its message back.
    const MessageInfo_Json served = row->message;
    // Matched by message id and sender together. If the message is already off the list, nothing
    // is erased and the row still leaves.
    if (std::vector<MessageInfo_Json>* inbox = Inbox()) {
        const auto found = std::find_if(inbox->begin(), inbox->end(), [&served](const MessageInfo_Json& m) {
            return m.mid == served.mid && m.fb_uid == served.fb_uid;
        });
        if (found != inbox->end()) inbox->erase(found);
    }
    // The popup may be gone when the slide ends, so the rebuild goes through a Ref rather than
    // this.
    engine::Ref<T> self(static_cast<T*>(this));
    const auto rebuild = [self] {
        T* live = self.get();
        if (!live) return;
        live->DestroyRows();
        const std::vector<MessageInfo_Json>* inbox = Inbox();
        // When the last message has been answered the inbox closes itself instead of showing an
        // empty list.
        if (!inbox || inbox->empty()) {
            live->Close();
            return;
        }
        live->BuildRows();
    };
    engine::GameObject* object = row->gameObject();
    // The slide is kept for rows this popup made and still holds. For any other row there is
    // nothing to animate here, so the list is rebuilt at once.
    const bool held = std::any_of(listObj.begin(), listObj.end(),
                                  [object](const engine::Ref<engine::GameObject>& r) { return r.get() == object; });
    if (!held) {
        rebuild();
        return;
    }
    // The rebuild waits for the slide to end; run earlier, it would destroy the row while it is
    // still moving.
    engine::tween::DOLocalMoveX(object->transform(), kRowOutX, kRowOutSeconds).OnComplete(rebuild);
}

template <class T>
MessageItem* MessageBoxPopup<T>::RowShowing(int mid) {
    // Searches the row objects, not the inbox. With 50 messages and 20 rows, a message scrolled
    // out of view gives null although it is still in the inbox, and callers must handle that.
    for (const engine::Ref<engine::GameObject>& row : listObj)
        if (engine::GameObject* live = row.get())
            if (MessageItem* item = live->GetComponent<MessageItem>(); item && item->message.mid == mid) return item;
    return nullptr;
}

template <class T>
void MessageBoxPopup<T>::ClearAllMessageObjects() {
    // Empties the shared message list as well as the rows, so the messages are gone until the next
    // fetch.
    if (std::vector<MessageInfo_Json>* inbox = Inbox()) inbox->clear();
    DestroyRows();
}

// ---------------------------------------------------------------------------------------------
// closing

template <class T>
void MessageBoxPopup<T>::CloseAndQueueBehind(int popupID) {
    // The inbox is added before popupID, yet it is meant to come back behind it, so the two Add
    // calls must keep this order.
    Close();
    D::Add(D::POPUP_MESSAGE);
    D::Add(popupID);
}

template <class T>
void MessageBoxPopup<T>::Close() {
    // This starts the closing; the rest of the work waits in TweenCompClose, which is handed over
    // as the callback. Code after Close must not assume the popup has finished closing.
    this->BeginClose(&T::TweenCompClose);
}

template <class T>
void MessageBoxPopup<T>::TweenComp() {
    this->isTween = false;
}

template <class T>
void MessageBoxPopup<T>::TweenCompClose() {
    this->FinishClose();
    // The lobby's badge waits only while the inbox is open.
    G::isShowMesaage = false;
    PopupParts::HideBlockerWhenQueueEmpty(Blocker());
}

// ---------------------------------------------------------------------------------------------
// login, permission, share

template <class T>
void MessageBoxPopup<T>::FBLoginButton() {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // Offline, the connection popup takes over and the inbox is queued to return after it, so the
    // player can try the login again.
    if (NetworkManager::IsOffLine()) {
        CloseAndQueueBehind(D::POPUP_CONNECTION);
        return;
    }
    if (FacebookManager* social = Social()) {
        // The number tells the two uses of this event apart: 1 for a press on the login button, 0
        // for an opening while logged out.
        social->SendAppEventFBLOGIN("Message_Box", 1);
        social->CallFBLogin();
    }
}

template <class T>
void MessageBoxPopup<T>::OnPermissionOkClick() {
    FacebookManager* social = Social();
    if (!social) return;
    // A refusal changes nothing, so the permission panel stays up for another try. The
    // subscription is tied to the popup by AddTo, and the Ref is checked as well before the fetch
    // starts.
    engine::Ref<T> self(static_cast<T*>(this));
    social->FBLogInWithFriendsPermissions("MessagePopup")
        .Subscribe([self](const bool& granted) {
            if (T* live = self.get(); live && granted) live->GetMessageFromServer();
        })
        .AddTo(this);
}

template <class T>
void MessageBoxPopup<T>::OnAfterSharingAction(SharingResult result) {
    engine::Debug::Log("[MessagePopup] share result " + std::to_string(static_cast<int>(result)));
    // Which results close the inbox is left to the twin; the others leave it open.
    if (ClosesAfterShare(result)) Close();
}

// ---------------------------------------------------------------------------------------------
// the privacy notice

template <class T>
void MessageBoxPopup<T>::InitGDPR() {
    // The popup object is reused between openings, so the once-per-opening flags are reset here.
    // Without this the read-more button would work for the first opening and then stay dead.
    readMorePressed_ = false;
    policyClosePressed_ = false;
    const Version_PL* version = Version_PL::Instance();
    const bool dev = version && version->isDevVersion;
    engine::SetActive(goTestRoot, dev);
    if (dev) RefreshTestStatus();
    // Asks the twin anew at each opening, so an acceptance saved last time keeps the notice away.
    const bool show = NeedsPolicyNotice();
    engine::SetActive(goTopGDPRNotice, show);
    // The details start hidden even if the inbox was closed with them open.
    engine::SetActive(goGDPRInfo, false);
}

template <class T>
void MessageBoxPopup<T>::RefreshTestStatus() {
    // Reads the stored state back instead of taking a value, so it must run after a save or a
    // delete.
    if (engine::Text* status = txtStatus.get()) status->text = IsPolicyAccepted() ? "Accepted" : "Not Accept";
}

template <class T>
void MessageBoxPopup<T>::OnPressReadMore() {
    // A repeated press would save, upload and report the acceptance again.
    if (readMorePressed_) return;
    readMorePressed_ = true;
    engine::SetActive(goTopGDPRNotice, false);
    engine::SetActive(goGDPRInfo, true);
    // Opening the details is what counts as acceptance, not closing them. It is stored before the
    // status text reads it back, and before the upload, so the local record does not depend on a
    // connection.
    SavePolicyAccepted();
    RefreshTestStatus();
    if (!NetworkManager::IsOffLine())
        if (NetworkManager* network = NetworkManager::Instance())
            network->UploadGDPRStatus(static_cast<int>(Halvind::GDPR::GDPR_STATUS::ACCEPTED));
    PolicyEvent(APPEVT_POPUP_OPEN);
}

template <class T>
void MessageBoxPopup<T>::OnPressPolicyLink() {
    // Unlike the read-more and close buttons this one has no flag: each press opens the page and
    // is reported.
    engine::Application::OpenURL(GameConstant::urlPolicy());
    PolicyEvent(APPEVT_POPUP_URL_LINK);
}

template <class T>
void MessageBoxPopup<T>::OnPressGDPRClose() {
    // One flag is enough, because OnPressReadMore opens the details at most once per opening.
    if (policyClosePressed_) return;
    policyClosePressed_ = true;
    PolicyEvent(APPEVT_POPUP_CLOSE);
    engine::SetActive(goGDPRInfo, false);
}

template <class T>
void MessageBoxPopup<T>::OnPressDeleteAcceptance() {
    // Where acceptance is read straight from Prefs, a missing key falls back to 0, which is not
    // accepted. The notice itself is decided again when InitGDPR next runs.
    engine::Prefs::DeleteKey(CoppaGDPRChecker::SavePPKey);
    RefreshTestStatus();
}

// ---------------------------------------------------------------------------------------------
// layout

template <class T>
void MessageBoxPopup<T>::RegisterRowTemplate() {
    // Both twins use the same template name, so whichever comes second finds it registered and
    // leaves it alone.
    if (!engine::Templates::Has(kRowTemplate)) engine::Templates::Register(std::string(kRowTemplate), &MessageItem::BuildTemplate);
}

template <class T>
void MessageBoxPopup<T>::BuildTemplate(engine::GameObject& root) {
    // BuildRows makes rows by template name, so the row template has to be known before an inbox
    // can show messages.
    RegisterRowTemplate();
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {680.f, 1100.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", std::string(strID_Title), {0.f, 490.f}, {440.f, 70.f}, 44);
    frame.tween->CloseButton =
        PopupLayout::AddButton<MessageBoxPopup<T>>(body, "CloseButton", "btn_close", {300.f, 490.f}, {80.f, 80.f}, *popup, &T::Close)
            ->gameObject();

    // The privacy notice strip and its details.
    engine::GameObject* strip = PopupLayout::Place(body, "goTopGDPRNotice", {0.f, 400.f}, {620.f, 80.f});
    strip->AddComponent<engine::Image>()->sprite = "message_notice_bg";
    // The text keeps inside the strip's inner panel, left of the read-more button.
    PopupLayout::AddLocaleText(*strip, "Text", "Popup_Description_Message_Box_Policy_Notice", {-55.f, 0.f},
                               {400.f, 70.f}, 22)
        ->color = {0.35f, 0.25f, 0.05f, 1.f};
    // Taking positions as centres, the text beside it ends at -55 + 200 = 145 and this button
    // starts at 230 - 70 = 160. Widening either one by more than the 15 between them makes them
    // overlap.
    popup->btnReadMore = PopupLayout::AddButton<MessageBoxPopup<T>>(*strip, "btnReadMore", "btn_link", {230.f, 0.f}, {140.f, 56.f},
                                                *popup, &T::OnPressReadMore);
    PopupLayout::AddLocaleText(*popup->btnReadMore->gameObject(), "Label", "Popup_Button_Message_Box_Read_More",
                               {0.f, 0.f}, {130.f, 50.f}, 22);
    popup->goTopGDPRNotice = strip;

    // The list, its empty text, and the two panels that stand in for it.
    constexpr float kViewHeight = 700.f;
    DynamicScrollRectVertical* list =
        PopupLayout::AddVerticalList(body, "ScrollView", {0.f, -20.f}, {620.f, kViewHeight}, 600.f);
    popup->dynamicScrollRect = list;
    // BuildRows parents the rows to the list's own content object, so this must be the content and
    // not the scroll view around it.
    popup->ScrollViewContent = list->content;

    popup->NoMessageText =
        PopupLayout::AddLocaleText(body, "NoMessageText", std::string(strID_NoMessage), {0.f, 0.f}, {560.f, 80.f}, 30)
            ->gameObject();
    popup->NoMessageText->SetActive(false);

    engine::GameObject* guest = PopupLayout::Place(body, "GuestLoginObject", {0.f, 0.f}, {620.f, 500.f});
    PopupLayout::AddLocaleText(*guest, "Text", "Popup_Description_Message_Box_Login", {0.f, 80.f}, {560.f, 160.f}, 30);
    popup->FBButton = PopupLayout::AddButton<MessageBoxPopup<T>>(*guest, "FBButton", "btn_login", {0.f, -100.f}, {360.f, 96.f}, *popup,
                                             &T::FBLoginButton);
    PopupLayout::AddLocaleText(*popup->FBButton->gameObject(), "Label", "Popup_Button_Login", {0.f, 0.f},
                               {340.f, 80.f}, 30);
    guest->SetActive(false);
    popup->GuestLoginObject = guest;

    engine::GameObject* permission = PopupLayout::Place(body, "goPermission", {0.f, 0.f}, {620.f, 500.f});
    PopupLayout::AddLocaleText(*permission, "Text", "Popup_Description_Message_Box_Permission", {0.f, 80.f},
                               {560.f, 160.f}, 30);
    PopupLayout::AddOKButton<MessageBoxPopup<T>>(*permission, {0.f, -100.f}, {240.f, 90.f}, *popup, &T::OnPermissionOkClick);
    permission->SetActive(false);
    popup->goPermission = permission;

    // The share button sits at the foot; its result callback is set once, here.
    UIShareButton* share = UIShareButton::Build(body, {0.f, -470.f});
    // Captures a Ref because a share result can come back after the popup has been destroyed.
    share->SetAfterSharingAction([ref = engine::Ref<T>(popup)](SharingResult result) {
        if (T* live = ref.get()) live->OnAfterSharingAction(result);
    });
    popup->shareButtonScript = share;

    // The notice's details, over everything.
    engine::GameObject* info = PopupLayout::Place(body, "goGDPRInfo", {0.f, 0.f}, {640.f, 900.f});
    info->AddComponent<engine::Image>()->sprite = "popup_bg";
    PopupLayout::AddLocaleText(*info, "Text", "Popup_Description_Message_Box_Policy_Details", {0.f, 120.f},
                               {560.f, 500.f}, 26);
    popup->btnPolicyLink = PopupLayout::AddButton<MessageBoxPopup<T>>(*info, "btnPolicyLink", "btn_link", {0.f, -250.f}, {300.f, 70.f},
                                                  *popup, &T::OnPressPolicyLink);
    PopupLayout::AddLocaleText(*popup->btnPolicyLink->gameObject(), "Label", "Popup_Button_Message_Box_Policy_Link",
                               {0.f, 0.f}, {290.f, 60.f}, 24);
    popup->btnGDPRClose = PopupLayout::AddButton<MessageBoxPopup<T>>(*info, "btnGDPRClose", "btn_close", {280.f, 410.f}, {70.f, 70.f},
                                                 *popup, &T::OnPressGDPRClose);
    info->SetActive(false);
    popup->goGDPRInfo = info;

    // The developer build's acceptance panel.
    engine::GameObject* test = PopupLayout::Place(body, "goTestRoot", {0.f, -400.f}, {620.f, 60.f});
    // Left blank here; RefreshTestStatus fills it in when InitGDPR shows the panel.
    popup->txtStatus = PopupLayout::AddText(*test, "txtStatus", "", {-120.f, 0.f}, {300.f, 50.f}, 22);
    popup->btnDelete = PopupLayout::AddButton<MessageBoxPopup<T>>(*test, "btnDelete", "btn_link", {200.f, 0.f}, {160.f, 50.f}, *popup,
                                              &T::OnPressDeleteAcceptance);
    PopupLayout::AddText(*popup->btnDelete->gameObject(), "Label", "Delete PP", {0.f, 0.f}, {150.f, 44.f}, 20);
    // Off by default, so a normal build does not show it; InitGDPR turns it on for a developer
    // build.
    test->SetActive(false);
    popup->goTestRoot = test;
}

// ---------------------------------------------------------------------------------------------
// the twins

void MessagePopup::OnOpenLoggedIn() {
    if (FacebookManager* social = Social()) social->HardwareShareAppEvent("0-4. Message Box Popup Opened_Aleady loged in");
}

void MessagePopup::OnOpenLoggedOut() {
    // Messages fetched during an earlier login must not stay behind for a player who is now logged
    // out.
    ClearAllMessageObjects();
    if (FacebookManager* social = Social()) {
        social->SendAppEventFBLOGIN("Message_Box", 0);
        social->HardwareShareAppEvent("0-3. Message Box Popup Opened_Not loged in");
    }
}

bool MessagePopup::NeedsPolicyNotice() const {
    // The notice needs all three: a checker, a target country and no stored acceptance. Without a
    // checker it stays hidden.
    const CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    return gate && gate->IsGDPRTargetCountry() && !IsPolicyAccepted();
}

bool MessagePopup::IsPolicyAccepted() const {
    // A living lobby answers first and the stored key is read otherwise. SavePolicyAccepted
    // chooses in the same order, so reading and writing go to the same place.
    if (const Lobby* lobby = Lobby::Existing()) return lobby->IsAcceptedGDPR();
    return engine::Prefs::GetInt(CoppaGDPRChecker::SavePPKey, 0) == 1;
}

void MessagePopup::SavePolicyAccepted() {
    if (Lobby* lobby = Lobby::Existing()) {
        lobby->SaveAceptedPP();
        return;
    }
    engine::Prefs::SetInt(CoppaGDPRChecker::SavePPKey, 1);
}

bool MessagePopup::ClosesAfterShare(SharingResult result) const {
    // Any other result, a cancelled share for instance, leaves the inbox open.
    return result == SharingResult::SuccessWithReward || result == SharingResult::NotwrkNotReachable;
}

// Nothing to add in this scene, but the base hook is pure virtual and needs a body.
void InGameMessagePopup::OnOpenLoggedIn() {}

void InGameMessagePopup::OnOpenLoggedOut() {
    // Reports the opening and, unlike the lobby twin, leaves the fetched messages alone.
    if (FacebookManager* social = Social()) social->SendAppEventFBLOGIN("Message_Box", 0);
}

bool InGameMessagePopup::IsAcceptedGDPR() const {
    return engine::Prefs::GetInt(CoppaGDPRChecker::SavePPKey, 0) == 1;
}

void InGameMessagePopup::SaveAceptedPP() { engine::Prefs::SetInt(CoppaGDPRChecker::SavePPKey, 1); }

template <class T>
void MessageBoxPopup<T>::OnPopupAwake() {
    // One body serves both twins: T settles which scene the popup belongs to, and the Close handed
    // over below is that twin's own.
    const int scene =
        std::is_same_v<T, InGameMessagePopup> ? GameGlobalData::INGAME_SCENE : GameGlobalData::LOBBY_SCENE;
    NetworkManager::ConnectStepAside(static_cast<T*>(this), scene, POPUP_DEFINE::POPUP_MESSAGE, &T::Close);
}

// The member bodies live in this source file, so other files can link against these two
// instantiations alone. Both lines must stay below the last member definition, since they
// instantiate what is defined up to this point.
template class MessageBoxPopup<MessagePopup>;
template class MessageBoxPopup<InGameMessagePopup>;
