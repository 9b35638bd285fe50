#pragma once
// One inbox row: a life a friend gave (take it, and thank the sender with one) or a life a
// friend asked for (send one), with a dismiss button.
//
// Rows of another message type, and rows whose sender id is not a plain social id, offer
// dismiss only: nothing is sent for them and no picture is fetched.
#include <string>
#include <string_view>

#include "core/records/MessageInfo_Json.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

class MessageItem : public engine::Component {
public:
    static constexpr std::string_view kTitleRespond = "Popup_Title_Message_Box_Life_Respond_Api_Script";
    static constexpr std::string_view kDescriptionRespond = "Popup_Description_Message_Box_Life_Respond_Api_Script";
    static constexpr std::string_view kTitleSend = "Popup_Title_Message_Box_Life_Send_Api_Script";
    static constexpr std::string_view kDescriptionSend = "Popup_Description_Message_Box_Life_Send_Api_Script";

    engine::Ref<engine::GameObject> MessageItemBasic;
    engine::Ref<engine::Text> BasicTitle;
    engine::Ref<engine::Text> BasicDescription;
    engine::Ref<engine::Image> ImageProfile;
    int messageType = 0;   // 1: a life received (take it); 0: a life asked for (send one)
    engine::Ref<engine::Button> BasicBtnReceive;
    engine::Ref<engine::Button> BasicBtnClose;
    engine::Ref<engine::GameObject> BasicSendArrow;
    engine::Ref<engine::GameObject> BasicReceiveArrow;
    MessageInfo_Json message;
    std::string strID_LifeReceive = "Popup_Description_Message_Box_Life_Receive";
    std::string strID_LifeRequest = "Popup_Description_Message_Box_Life_Request";
    bool bPressed = false;

    void SetItem(const MessageInfo_Json& msg);
    void OnPressMessageButton();
    void OnPressCloseButton();

    // A life message from a plain sender id: the main button acts. Other rows dismiss only.
    bool IsAnswerable() const { return answerable_; }
    // The row's receipt is on its way: its buttons wait for the reply.
    bool IsSendPending() const { return sendPending_; }
    // A receipt for message `mid` is on its way. A row rebuilt or refilled meanwhile with that
    // message waits as well, so the same message cannot be taken twice.
    static bool IsReceiptInFlight(int mid);

    static void BuildTemplate(engine::GameObject& root);

private:
    void SetPhoto();
    void SetSendPending(bool pending);
    // Sends the receipt for message `mid`; the row showing it when the server confirms goes.
    static void SendReceipt(int mid, bool addLifeOnSuccess);

    bool answerable_ = false;
    bool sendPending_ = false;
};
