#pragma once
// The device's share sheet: a text or a picture handed to the system's sheet, which tells
// afterwards how the player left it.
//
// The desktop has no sheet. A picture share saves the picture as a JPG under "shares/" in
// the data folder; nothing carries a text anywhere. The desktop cannot tell whether the
// picture was passed on, so every share there answers Unknown (a picture that could not be
// saved answers Fail).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/RuntimeSprites.h"
#include "platform/PlatformService.h"

namespace platform {

class ShareSheet : public PlatformService<ShareSheet> {
public:
    // How the sheet was left. The values are the ones the game's share results start with.
    enum class Result : int { Unknown = 0, Success = 1, Cancel = 2, Fail = 3 };

    static constexpr std::string_view kSharesFolder = "shares";

    virtual ~ShareSheet() = default;

    // Raised on the main thread once per share, when the sheet is closed.
    engine::Event<Result> ShareCompleted;

    // An empty target app lets the player choose.
    virtual void ShareText(std::string_view subject, std::string_view message, std::string_view targetApp) = 0;
    // False where no sheet opens (the desktop): a text share goes nowhere.
    virtual bool OpensSheet() const { return true; }
    virtual void SharePicture(const engine::RgbaImage& picture, std::string_view subject, std::string_view message,
                              std::string_view targetApp) = 0;

    static std::unique_ptr<ShareSheet> CreateDesktop();
    static std::string_view ResultName(Result result);
};

} // namespace platform
