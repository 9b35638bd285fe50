/*
 * Both kinds of share go through one step that records them and marks the sheet open; closing it,
 * at once or later, raises the completion event.
 */
#include "support/ScriptedShareSheet.h"

#include <utility>

namespace testing_support {

void ScriptedShareSheet::ShareText(std::string_view subject, std::string_view message, std::string_view targetApp) {
    Opened(Share{false, 0, 0, std::string(subject), std::string(message), std::string(targetApp)});
}

void ScriptedShareSheet::SharePicture(const engine::RgbaImage& picture, std::string_view subject,
                                      std::string_view message, std::string_view targetApp) {
    Opened(Share{true, picture.width, picture.height, std::string(subject), std::string(message),
                 std::string(targetApp)});
}

void ScriptedShareSheet::Opened(Share share) {
    shares.push_back(std::move(share));
    open_ = true;
    if (answerAtOnce) Close();
}

bool ScriptedShareSheet::Close(std::optional<Result> answer) {
    if (!open_) return false;
    // Cleared before the event, so a handler that shares again opens a new sheet whose open state
    // is not overwritten.
    open_ = false;
    ShareCompleted.Invoke(answer.value_or(result));
    return true;
}

} // namespace testing_support
