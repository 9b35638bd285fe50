#pragma once
// Answers the birth-date picker the way a player would: OK on a date in 2000, or the close button.

namespace testing_support {

// False when no picker is open. OK picks January 2000 (an adult) before pressing it.
bool AnswerPicker(bool ok);

} // namespace testing_support
