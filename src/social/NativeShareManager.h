#pragma once
// Opens the device's share sheet for a text or a picture and hands the sheet's result to
// the caller of the last share.
//
// While enabled it listens to the sheet's completion. Only the last callback is kept, and
// it stays after use: a completion with no share pending reaches the last caller again.
#include <functional>
#include <string_view>

#include "core/Singleton.h"
#include "engine/RuntimeSprites.h"
#include "platform/ShareSheet.h"

// The sheet answers 0 to 3; the game adds 4 (a completed share while the one-time reward
// was claimable) and 5 (no network, the sheet was not opened).
enum class SharingResult : int {
    Unknown = 0,
    Success = 1,
    Cancel = 2,
    Fail = 3,
    SuccessWithReward = 4,
    NotwrkNotReachable = 5,
};

std::string_view SharingResultName(SharingResult result);

class NativeShareManager : public Singleton<NativeShareManager> {
public:
    using CompleteAction = std::function<void(SharingResult)>;

    static constexpr std::string_view StringTitleKey = "";
    static constexpr std::string_view StringContextKey = "Common_Description_Share_Function_Normal_01";

    CompleteAction onComplete;

    // The shares carry no text: the subject and the message go out empty, with no target app.
    void ShareText(CompleteAction completeAction);
    // The keys are the caller's and are not used.
    void ShareTexture(CompleteAction completeAction, const engine::RgbaImage& texture, std::string_view keyTitle,
                      std::string_view keyMsg);
    // Logs "OnShareCompleted Callback: <name>" and hands the result to the stored callback.
    void OnShareCompleted(platform::ShareSheet::Result result);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The sheet listened to (the stand-in in use can be replaced, by tests).
    const platform::ShareSheet* listenedTo_ = nullptr;
    void Listen();
};
