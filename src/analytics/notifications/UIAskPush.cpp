/*
 * Switches the three content objects on every call, so nothing from an earlier occasion stays
 * visible; a type matching none hides them all.
 */
#include "analytics/notifications/UIAskPush.h"

#include "analytics/notifications/AskPushPopup.h"

void UIAskPush::ShowContent(int type) {
    using Type = AskPushPopup::Type;
    engine::SetActive(goLevelClear, type == static_cast<int>(Type::LEVEL_CLEAR));
    engine::SetActive(goLastLevelClear, type == static_cast<int>(Type::LAST_LEVEL_CLEAR));
    engine::SetActive(goNoMoreLife, type == static_cast<int>(Type::NO_MORE_LIFE));
}
