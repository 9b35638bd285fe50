#pragma once
// Where the play scene's world camera looks. The board's 9 × 9 cells (one world unit each,
// centred on the world origin) fill the screen's width less a margin on either side, and sit
// in the middle of the band the HUD leaves free between its top bar and its item bar.
#include "engine/Math.h"

namespace engine {
class Camera;
class GameObject;
}

// The play scene's popup layer: the root popups spawn under and the blocker behind them.
struct PopupLayer {
    engine::GameObject* root = nullptr;
    engine::GameObject* blocker = nullptr;
};

class GamePlayLayout {
public:
    static constexpr float kBoardUnits = 9.f;
    // Each side: enough to keep the edge blocks off the screen's edge and let their hint
    // letters breathe, small enough to keep the blocks large on a phone-shaped window.
    static constexpr float kMarginUnits = 0.35f;
    // The HUD's bars in design pixels (IngameUIManager's default HUD).
    static constexpr float kTopBarPixels = 240.f;
    static constexpr float kBottomBarPixels = 170.f;

    // Half the view height for a design screen of `design` pixels.
    static float OrthographicSize(engine::Vector2 design);
    // The camera's world position: the board centred in the free band.
    static engine::Vector3 CameraPosition(engine::Vector2 design);

    // "Main Camera", set up for the current design resolution; made once per scene.
    static engine::Camera* AddCamera();

    // The popup layer sorts above the HUD's canvas (order 0).
    static constexpr int kPopupSortingOrder = 100;
    // In-level popups are authored in units of 80 design pixels (PopupManager shrinks each
    // spawned popup by that much), so one unit of the popup root is 80 design pixels.
    static constexpr float kPopupUnitPixels = 80.f;

    // A screen canvas above the HUD holding the hidden full-screen blocker ("popUpBlocker",
    // which takes every press while it shows) and then the popup root ("PopupTr").
    static PopupLayer AddPopupLayer();
};
