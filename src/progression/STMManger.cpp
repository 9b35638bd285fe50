#include "progression/STMManger.h"

void STMManger::ResetForTest() {
    StartLevel = 26;
    Show_SuccessCount = 2;
    Show_FailCount = 1;
    MaxLevelGap = 45;
}
