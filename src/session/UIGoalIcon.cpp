/*
 * Sets a goal's sprite and shows its done or open mark, skipping references left unset.
 */
#include "session/UIGoalIcon.h"

void UIGoalIcon::Init(const std::string& icon, bool isComplete) {
    if (engine::Image* image = imgIcon.get()) image->sprite = icon;
    if (engine::GameObject* done = goComplete.get()) done->SetActive(isComplete);
    if (engine::GameObject* open = goNotComplete.get()) open->SetActive(!isComplete);
}
