/*
 * Hands share requests to the platform's share sheet and passes the answer back through
 * onComplete. Each share stores its callback, makes sure the handler sits on the current sheet,
 * then opens it. The completion event arrives in OnShareCompleted, which converts, logs and
 * forwards the result. listenedTo_ remembers which sheet carries the handler.
 */
#include "social/NativeShareManager.h"

#include <string>
#include <utility>

#include "engine/Debug.h"

std::string_view SharingResultName(SharingResult result) {
    switch (result) {
    case SharingResult::Unknown: return "Unknown";
    case SharingResult::Success: return "Success";
    case SharingResult::Cancel: return "Cancel";
    case SharingResult::Fail: return "Fail";
    case SharingResult::SuccessWithReward: return "SuccessWithReward";
    case SharingResult::NotwrkNotReachable: return "NotwrkNotReachable";
    }
    return "Unknown";
}

void NativeShareManager::OnEnable() { Listen(); }

void NativeShareManager::OnDisable() {
    // A sheet that was replaced meanwhile took its handlers with it.
    platform::ShareSheet& sheet = platform::ShareSheet::Current();
    if (listenedTo_ == &sheet) sheet.ShareCompleted.Remove(this, &NativeShareManager::OnShareCompleted);
    listenedTo_ = nullptr;
}

// Adds the handler at most once per sheet: a second call for the same sheet returns early, so one
// completion is not reported twice.
void NativeShareManager::Listen() {
    platform::ShareSheet& sheet = platform::ShareSheet::Current();
    if (listenedTo_ == &sheet) return;
    sheet.ShareCompleted.Add(this, &NativeShareManager::OnShareCompleted);
    listenedTo_ = &sheet;
}

void NativeShareManager::ShareText(CompleteAction completeAction) {
    onComplete = std::move(completeAction);
    Listen();
    platform::ShareSheet::Current().ShareText("", "", "");
}

void NativeShareManager::ShareTexture(CompleteAction completeAction, const engine::RgbaImage& texture,
                                      std::string_view, std::string_view) {
    onComplete = std::move(completeAction);
    Listen();
    platform::ShareSheet::Current().SharePicture(texture, "", "", "");
}

void NativeShareManager::OnShareCompleted(platform::ShareSheet::Result result) {
    // Converted by number, so both enums must keep the same values: a sheet result of 1 reads as
    // Success here.
    const auto shared = static_cast<SharingResult>(static_cast<int>(result));
    engine::Debug::Log("OnShareCompleted Callback: " + std::string(SharingResultName(shared)));
    // A copy: the callback may start the next share, which replaces the stored one.
    if (CompleteAction action = onComplete) action(shared);
}
