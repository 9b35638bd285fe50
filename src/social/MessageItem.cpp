/*
 * Shows one inbox message as a row and carries out its answer or dismissal. SetItem fills a
 * reusable row; a press either accepts a given life or sends one to a friend, and both end in
 * SendReceipt, which tells the server. Receipts are tracked by message id in one shared table
 * rather than in the row, because rows are destroyed and refilled while replies are on their way.
 * When a reply comes, the row now showing that id is looked up, unlocked and, on success, passed
 * to the inbox's Callback.
 */
#include "social/MessageItem.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/MessageBoxPopup.h"
#include "social/RequestsInFlight.h"
#include "social/SocialId.h"

namespace {

using D = POPUP_DEFINE;

std::string Locale(std::string_view key) {
    // Without a locale manager the key itself is shown, so the text is never blank for that
    // reason.
    const LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : std::string(key);
}

std::string DefaultTexture() {
    const ImageManager* images = ImageManager::Instance();
    // The downloaded default comes second: ImageManager's picture is used when it exists and has a
    // name.
    return images && !images->textureDefaultPic.empty() ? images->textureDefaultPic : NetworkManager::DefaultPicture();
}

// Takes a served message off the run's inbox when its row is gone before the reply came.
void ForgetMessage(int mid) {
    NetworkManager* network = NetworkManager::Instance();
    std::vector<MessageInfo_Json>* inbox = network ? network->messageList() : nullptr;
    if (!inbox) return;
    // Used when no row shows the message, so Callback cannot take it off. A message already gone
    // is no error.
    const auto found = std::find_if(inbox->begin(), inbox->end(), [mid](const MessageInfo_Json& m) { return m.mid == mid; });
    if (found != inbox->end()) inbox->erase(found);
}

// The receipts on their way, by message id; the detail says whether a life comes with success.
RequestsInFlight<int>& ReceiptsInFlight() {
    // Made on first use and kept for the rest of the run, so it outlives rows, popups and scene
    // changes.
    static RequestsInFlight<int> inFlight;
    return inFlight;
}

// The lives that receipts on their way will add: they count against the room for one more.
int LivesOnTheirWay() { return ReceiptsInFlight().Count(true); }

} // namespace

bool MessageItem::IsReceiptInFlight(int mid) { return ReceiptsInFlight().Contains(mid); }

void MessageItem::SetItem(const MessageInfo_Json& msg) {
    // The row object may have shown another message before. The press is forgotten, and the lock
    // is looked up for the new id: if message 7 has a receipt on its way, the row that shows 7
    // again starts locked.
    bPressed = false;
    SetSendPending(IsReceiptInFlight(msg.mid));
    // Set before the lookup, so the previous sender's photo does not stay while the new one loads.
    if (engine::Image* photo = ImageProfile.get()) photo->sprite = DefaultTexture();
    message = msg;
    // Form 1 is a life received and becomes messageType 1; form 2 is a request for one and becomes
    // 0. Other values leave messageType as it was, which is why the uses below test lifeMessage
    // first.
    const bool lifeMessage = message.message_type == 1 && (message.message_form == 1 || message.message_form == 2);
    if (message.message_type == 1) {
        engine::SetActive(MessageItemBasic, true);
        if (message.message_form == 1) messageType = 1;
        if (message.message_form == 2) messageType = 0;
    }
    // A sender id that is not a plain social id becomes no recipient and no picture key.
    answerable_ = lifeMessage && SocialId::IsSafe(message.fb_uid);

    if (engine::Text* title = BasicTitle.get()) title->text = message.fname;
    if (engine::Text* description = BasicDescription.get())
        description->text = lifeMessage ? Locale(messageType == 1 ? strID_LifeReceive : strID_LifeRequest) : std::string();
    // Hides the answer button alone; the close button stays, so a message that cannot be answered
    // can still be dismissed.
    if (engine::Button* main = BasicBtnReceive.get()) engine::SetActive(main->gameObject(), answerable_);
    engine::SetActive(BasicReceiveArrow, lifeMessage && messageType == 1);
    engine::SetActive(BasicSendArrow, lifeMessage && messageType == 0);
    SetPhoto();
}

void MessageItem::SetPhoto() {
    engine::Image* photo = ImageProfile.get();
    if (!photo) return;
    const std::string id = message.fb_uid;
    if (id.empty()) {
        const ImageManager* images = ImageManager::Instance();
        if (images && !images->defaultPortrait.empty()) photo->sprite = images->defaultPortrait;
        return;
    }
    if (!SocialId::IsSafe(id)) return;   // keeps the default picture
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // A cached picture avoids another request each time the row is refilled while scrolling.
    if (const auto cached = network->userPictureDictionary.find(id); cached != network->userPictureDictionary.end()) {
        photo->sprite = cached->second;
        return;
    }
    network->GetImage(id, [self = engine::Ref<MessageItem>(this), id](const std::string& picture) {
        if (picture.empty()) return;
        // Cached before the row is checked, so the download is kept even when the row has gone. If
        // two rows asked for the same sender, try_emplace keeps the first picture.
        if (NetworkManager* live = NetworkManager::Instance()) live->userPictureDictionary.try_emplace(id, picture);
        MessageItem* row = self.get();
        if (!row || row->message.fb_uid != id) return;   // the row shows another sender now
        if (engine::Image* image = row->ImageProfile.get()) image->sprite = picture;
    });
}

void MessageItem::SetSendPending(bool pending) {
    // Both buttons are locked together, so a message cannot be dismissed while its answer is under
    // way.
    sendPending_ = pending;
    if (engine::Button* main = BasicBtnReceive.get()) main->interactable = !pending;
    if (engine::Button* close = BasicBtnClose.get()) close->interactable = !pending;
}

void MessageItem::OnPressMessageButton() {
    if (bPressed || !answerable_ || sendPending_) return;
    // Stays set until SetItem fills the row again, so one press is handled per filling.
    bPressed = true;
    MessageBox* box = MessageBox::Current();
    if (NetworkManager::IsOffLine()) {
        if (box) box->CloseAndQueueBehind(D::POPUP_CONNECTION);
        return;
    }
    FacebookManager* social = FacebookManager::Instance();
    const std::vector<std::string> recipients{message.fb_uid};
    const std::string sendType(GameConstant::FB_SENDTYPE_SEND_LIFE);
    if (messageType == 1) {
        const LifeManager* lives = LifeManager::Instance();
        // Lives still on their way count as held. With 3 lives and one receipt out, 3 + 1 = 4
        // leaves room; with two out, 5 does not. A missing LifeManager or isFreeLife 1 also counts
        // as no room.
        const bool room = lives && lives->life + LivesOnTheirWay() <= 4 && lives->isFreeLife != 1;
        if (!room) {
            if (box) box->ShowAlertMessage();
            return;
        }
        // The thank-you life opens now; the given life is added once the server has taken the
        // message, so a failed receipt cannot hand out the same life twice.
        if (social) social->CallAPI_AppRequest(recipients, Locale(kTitleRespond), Locale(kDescriptionRespond), sendType, {});
        SetSendPending(true);
        SendReceipt(message.mid, true);
        return;
    }
    // Locked before the dialog opens, because the receipt follows only after its answer.
    SetSendPending(true);
    // Without the social manager there is no dialog to wait for, so the receipt goes out directly.
    // No life is added here, as this branch answers a friend's request.
    if (!social) {
        SendReceipt(message.mid, false);
        return;
    }
    // Whatever the dialog's outcome, the request counts as answered, also when the row has
    // gone meanwhile.
    social->CallAPI_AppRequest(recipients, Locale(kTitleSend), Locale(kDescriptionSend), sendType,
                               [mid = message.mid](bool) { SendReceipt(mid, false); });
}

void MessageItem::SendReceipt(int mid, bool addLifeOnSuccess) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Entered before the request starts, so even an immediate reply finds the entry to remove.
    ReceiptsInFlight().Add(mid, network, addLifeOnSuccess);
    MessageBox* box = MessageBox::Current();
    // Looks the row up by id, since the one that was pressed may be gone or may show another
    // message by now.
    if (MessageItem* row = box ? box->RowShowing(mid) : nullptr) row->SetSendPending(true);
    network->GetLifeByMessageForNetwork(
        mid,
        [mid, addLifeOnSuccess] {
            // Removed before the life is added; otherwise the same life would count both as held
            // and as on its way. The life is given whether or not a row still shows the message.
            ReceiptsInFlight().Remove(mid);
            if (addLifeOnSuccess)
                if (LifeManager* lives = LifeManager::Instance()) lives->AddLife1();
            MessageBox* current = MessageBox::Current();
            MessageItem* row = current ? current->RowShowing(mid) : nullptr;
            if (!row) {
                ForgetMessage(mid);
                return;
            }
            // Unlocked before Callback, which takes the message off the list and may destroy the
            // row at once.
            row->SetSendPending(false);
            current->Callback(row);
        },
        [mid] {
            // The message stays and can be taken again.
            ReceiptsInFlight().Remove(mid);
            MessageBox* current = MessageBox::Current();
            if (MessageItem* row = current ? current->RowShowing(mid) : nullptr) row->SetSendPending(false);
        });
}

void MessageItem::OnPressCloseButton() {
    // Does not ask for answerable_, so messages without an answer button can be cleared away too.
    if (bPressed || sendPending_) return;
    bPressed = true;
    MessageBox* box = MessageBox::Current();
    if (NetworkManager::IsOffLine()) {
        if (box) box->CloseAndQueueBehind(D::POPUP_CONNECTION);
        return;
    }
    // Nothing goes to the server: the message comes back with the next fetch.
    if (box) box->Callback(this);
}

void MessageItem::BuildTemplate(engine::GameObject& root) {
    constexpr float kWidth = 600.f;
    constexpr engine::Color kRowTextColour{0.17f, 0.23f, 0.4f, 1.f};
    // The height equals the inbox's default ItemHeightSize of 110, so change both together. The
    // body is 104 high, which leaves 3 above and below it.
    root.transform().rectData().sizeDelta = {kWidth, 110.f};
    auto* row = root.AddComponent<MessageItem>();
    engine::GameObject* body = PopupLayout::Place(root, "MessageItemBasic", {0.f, 0.f}, {kWidth, 104.f});
    body->AddComponent<engine::Image>()->sprite = "message_row_bg";
    row->MessageItemBasic = body;
    row->ImageProfile = PopupLayout::AddImage(*body, "ImageProfile", "", {-245.f, 0.f}, {80.f, 80.f});
    row->BasicTitle = PopupLayout::AddText(*body, "BasicTitle", "", {-50.f, 22.f}, {280.f, 40.f}, 28);
    row->BasicTitle->alignment = engine::TextAnchor::MiddleLeft;
    row->BasicTitle->color = kRowTextColour;
    row->BasicDescription = PopupLayout::AddText(*body, "BasicDescription", "", {-50.f, -20.f}, {280.f, 40.f}, 22);
    row->BasicDescription->alignment = engine::TextAnchor::MiddleLeft;
    row->BasicDescription->color = kRowTextColour;
    row->BasicReceiveArrow = PopupLayout::AddImage(*body, "BasicReceiveArrow", "message_arrow_in", {-212.f, -32.f},
                                                   {36.f, 36.f})
                                 ->gameObject();
    // Shares its place with the receive arrow; SetItem shows at most one of the two.
    row->BasicSendArrow = PopupLayout::AddImage(*body, "BasicSendArrow", "message_arrow_out", {-212.f, -32.f},
                                                {36.f, 36.f})
                              ->gameObject();
    // Taking positions as centres, this button starts at 160 - 70 = 90, exactly where the texts
    // end at -50 + 140, and ends at 230, 7 short of the close button.
    row->BasicBtnReceive = PopupLayout::AddButton(*body, "BasicBtnReceive", "btn_buy", {160.f, 0.f},
                                                  {140.f, 70.f}, *row, &MessageItem::OnPressMessageButton);
    PopupLayout::AddLocaleText(*row->BasicBtnReceive->gameObject(), "Label", "Popup_Button_Message_Box_Accept",
                               {0.f, 0.f}, {130.f, 60.f}, 24);
    row->BasicBtnClose = PopupLayout::AddButton(*body, "BasicBtnClose", "btn_close", {265.f, 0.f}, {56.f, 56.f}, *row,
                                                &MessageItem::OnPressCloseButton);
}
