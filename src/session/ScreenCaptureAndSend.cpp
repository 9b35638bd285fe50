/*
 * Puts a button on a canvas whose tap uploads one screenshot. The tap starts a coroutine that asks
 * for a capture, lets the frame end, hands the post to LevelScreenshotUpload and waits for the
 * reply. Both a post that was refused and an upload that failed end as an error line in the log.
 */
#include "session/ScreenCaptureAndSend.h"

#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "engine/ScreenCapture.h"
#include "engine/UIControls.h"
#include "session/LevelScreenshotUpload.h"

ScreenCaptureAndSend* ScreenCaptureAndSend::Build(engine::GameObject& canvas) {
    auto* sender = canvas.AddComponent<ScreenCaptureAndSend>();
    engine::Button* button = PopupLayout::AddButton(canvas, "Capture", "devtest_button", {0.f, 0.f},
                                                    {kButtonSize, kButtonSize}, *sender,
                                                    &ScreenCaptureAndSend::OnClickCapture);
    engine::RectData& rect = button->gameObject()->transform().rectData();
    // Anchors and pivot share the parent's top left corner and y grows upward, hence the minus
    // below: with 300 and 100 the button's own top left corner lies 300 right of and 100 below it.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.f, 1.f};
    rect.anchoredPosition = {kButtonX, -kButtonY};
    PopupLayout::AddText(*button->gameObject(), "Label", "Capture", {0.f, 0.f}, {kButtonSize, kButtonSize}, 22);
    return sender;
}

void ScreenCaptureAndSend::OnClickCapture() {
    StartCoroutine(
        RecordFrame(LevelScreenshotUpload::UploadUrl(), kLevel, true, std::string(LevelScreenshotUpload::kAppName)));
}

engine::Routine ScreenCaptureAndSend::RecordFrame(std::string uri, int level, bool isDev, std::string appName) {
    engine::ScreenCapture::Request();
    co_await engine::WaitForEndOfFrame();
    std::string refused;
    engine::HttpRequestPtr request = LevelScreenshotUpload::Post(uri, level, isDev, appName, &refused);
    // No request means nothing was sent, so this comes before the wait.
    if (!request) {
        engine::Debug::LogError("[Capture] not uploaded: " + refused);
        co_return;
    }
    co_await engine::WaitForRequest(request);
    const std::string failure = LevelScreenshotUpload::FailureOf(*request);
    if (failure.empty()) engine::Debug::Log("Finished Uploading Screenshot");
    else engine::Debug::LogError(failure);
}
