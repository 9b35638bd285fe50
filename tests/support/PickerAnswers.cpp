/*
 * Finds the open birth-date picker and calls its own wheel and button handlers, so a test runs the
 * picker's real input code.
 */
#include "support/PickerAnswers.h"

#include <gtest/gtest.h>

#include "analytics/consent/CoppaPopup2.h"
#include "engine/Scene.h"

namespace testing_support {

bool AnswerPicker(bool ok) {
    const auto found = engine::FindObjectsOfType<CoppaPopup2>();
    if (found.empty() || !found.front()->IsOpen()) return false;
    CoppaPopup2* picker = found.front();
    if (!ok) {
        picker->OnClickClose();
        return true;
    }
    picker->OnMonthStopped(1);
    picker->OnYearStopped(2 + (2000 - CoppaPopup2::YEAR_MIN) + 1); // past the "----" row
    // Checks the row arithmetic above; a mismatch fails the test but OK is still pressed.
    EXPECT_EQ(picker->selectedYear, 2000);
    picker->OnClickOK();
    return true;
}

} // namespace testing_support
