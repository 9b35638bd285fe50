#pragma once
// Share-sheet fake: records every share and answers with the scripted result, at once or
// when the test closes the sheet.
//
//     testing_support::ScopedShareSheet sheet;
//     sheet->result = platform::ShareSheet::Result::Cancel;
//     ... the game shares ...
//     EXPECT_EQ(sheet->shares.size(), 1u);
#include <optional>
#include <string>
#include <vector>

#include "platform/ShareSheet.h"

namespace testing_support {

class ScriptedShareSheet final : public platform::ShareSheet {
public:
    struct Share {
        bool picture = false;
        int width = 0;   // the picture's size; 0 for a text share
        int height = 0;
        std::string subject;
        std::string message;
        std::string targetApp;
    };

    // Script.
    Result result = Result::Unknown;
    bool answerAtOnce = true;   // false: the sheet stays open until Close

    // Closes the open sheet with `answer` (the scripted result when none); false when none is open.
    bool Close(std::optional<Result> answer = std::nullopt);
    bool IsOpen() const { return open_; }

    // Record.
    std::vector<Share> shares;

    void ShareText(std::string_view subject, std::string_view message, std::string_view targetApp) override;
    void SharePicture(const engine::RgbaImage& picture, std::string_view subject, std::string_view message,
                      std::string_view targetApp) override;

private:
    bool open_ = false;
    void Opened(Share share);
};

using ScopedShareSheet = platform::ScopedPlatformService<platform::ShareSheet, ScriptedShareSheet>;

} // namespace testing_support
