/*
 * Builds and switches the pictures of a five-ball progress strip. Build creates each picture once
 * and hands back references to them; after that the setters only turn objects on and off.
 * SetCleared and SetReached begin by hiding everything, icons included, so ShowIcons or ShowIcon
 * has to be called after them.
 */
#include "events/TreasureBallRow.h"

#include <string>

#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

TreasureBallRow TreasureBallRow::Build(engine::GameObject& parent, engine::Vector2 position) {
    TreasureBallRow row;
    engine::GameObject* strip = PopupLayout::Place(parent, "TreasureBalls", position, {560.f, 110.f});
    for (int k = 0; k < kBalls; ++k) {
        // Centres run from -220 to 220 in steps of 110; with slots 90 wide the row spans -265 to
        // 265 and fits the 560 strip.
        const engine::Vector2 at{-220.f + 110.f * static_cast<float>(k), 0.f};
        engine::GameObject* slot = PopupLayout::Place(*strip, "Ball_" + std::to_string(k + 1), at, {90.f, 90.f});
        const auto i = static_cast<std::size_t>(k);
        row.ClearBallObject[i] =
            PopupLayout::AddImage(*slot, "Clear", "option_treasure_ball_on", {}, {80.f, 80.f})->gameObject();
        row.NoneClearBallObject[i] =
            PopupLayout::AddImage(*slot, "NoneClear", "option_treasure_ball_off", {}, {80.f, 80.f})->gameObject();
        row.TreasureIconObj[i] =
            PopupLayout::AddImage(*slot, "TreasureIcon", "icon_treasure_ball", {0.f, 4.f}, {50.f, 50.f})->gameObject();
        row.ClearCheckObject[i] =
            PopupLayout::AddImage(*slot, "Check", "icon_check", {22.f, -22.f}, {44.f, 44.f})->gameObject();
    }
    return row;
}

void TreasureBallRow::HideAll() {
    for (std::size_t k = 0; k < kBalls; ++k) {
        SetActive(ClearBallObject[k], false);
        SetActive(NoneClearBallObject[k], false);
        SetActive(ClearCheckObject[k], false);
        SetActive(TreasureIconObj[k], false);
    }
}

// For level 3, balls 1 to 3 show the cleared picture, 1 and 2 also the check mark, and 4 and 5 the
// not-cleared one.
void TreasureBallRow::SetCleared(int level) {
    HideAll();
    for (int ball = 1; ball <= kBalls; ++ball) {
        const auto k = static_cast<std::size_t>(ball - 1);
        SetActive(ClearBallObject[k], ball <= level);
        SetActive(ClearCheckObject[k], ball < level);
        SetActive(NoneClearBallObject[k], ball > level);
    }
}

void TreasureBallRow::SetReached(int level) {
    HideAll();
    for (int ball = 1; ball <= kBalls; ++ball) {
        const auto k = static_cast<std::size_t>(ball - 1);
        SetActive(ClearBallObject[k], ball <= level);
        SetActive(NoneClearBallObject[k], ball > level);
    }
}

// A count above 5 stops at the last ball, and zero or less shows nothing.
void TreasureBallRow::ShowIcons(int count) {
    for (int ball = 1; ball <= count && ball <= kBalls; ++ball) ShowIcon(ball);
}

void TreasureBallRow::ShowIcon(int ball) {
    if (ball < 1 || ball > kBalls) return;
    SetActive(TreasureIconObj[static_cast<std::size_t>(ball - 1)], true);
}
