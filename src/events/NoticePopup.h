#pragma once
// Popup 68, the notices: one notice at a time with its texts, picture and rewards. OK claims
// it on the server and moves on to the next; the back key closes and the same notice opens
// again, so one opening walks the held notices from the first to the last.
//
// The rewards the device keeps itself (unlimited lives, the medal buff) are applied only
// after the server accepted the claim; the others come with the reply's user record and
// items. A failed claim keeps the notice and goes on to the next one.
#include <memory>
#include <optional>

#include "core/popup/PopupBase.h"
#include "core/records/NoticeInfo_Json.h"
#include "engine/HttpClient.h"
#include "engine/Subscription.h"
#include "events/UINoticePopup.h"
#include "platform/EventParameters.h"

class NoticePopup final : public PopupBase<NoticePopup> {
public:
    static constexpr int popupID = 68;

    engine::Ref<UINoticePopup> ui;
    int noticeIndex = 0;
    platform::EventParameters appEventPayload;
    std::optional<NoticeInfo_Json> noticeInfo;   // the notice on show
    engine::HttpRequestPtr imageDownload;        // the running picture download, if any
    bool isClaiming = false;                     // the OK of this show was taken

    void ShowPopup();
    // Nothing while an animation runs or a claim waits for the server.
    void Close();
    void OnClickOK();
    // Applies one reward on the device: unlimited lives (10, 11), the medal buff (13).
    static void HandleReward(int id, int amount);

    void TweenComp();
    void OnCloseTweenCompleted();

    static void BuildTemplate(engine::GameObject& root);

private:
    void StartPictureDownload();
    void StopPictureDownload();
    void OnClaimResult(bool success);
    void LogEvent(const char* eventName);

    std::shared_ptr<int> pictureOwner_;   // one per show: a late picture of an earlier show is dropped
    engine::Subscription claim_;
};
