/*
 * Assembles a small scene for trying out spawning: a camera, a pointer test object and a canvas
 * whose buttons call into the mainTest component on that same canvas. Register only hands Build to
 * the scene manager under the scene's name. The button table drives the loop, so a new button
 * takes a new row and a larger array size, and the whole row of buttons centres itself again.
 */
#include "session/DevTestScene.h"

#include <array>
#include <string>
#include <utility>

#include "core/devtest/Test.h"
#include "core/devtest/TimeLogger.h"
#include "core/devtest/mainTest.h"
#include "core/popup/PopupLayout.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "session/ScreenCaptureAndSend.h"

namespace {

struct SpawnButton {
    // The object name and the visible label are separate, and press is a member pointer: a row
    // picks the method, while Build supplies the panel it runs on.
    const char* name;
    const char* label;
    void (mainTest::*press)();
};

constexpr std::array<SpawnButton, 7> kButtons{{
    {"button1", "100", &mainTest::button1},
    {"button2", "150", &mainTest::button2},
    {"button3", "200", &mainTest::button3},
    {"button4", "300", &mainTest::button4},
    {"button5", "400", &mainTest::button5},
    {"button6", "600", &mainTest::button6},
    {"allRemove", "remove", &mainTest::allRemove},
}};

constexpr float kButtonWidth = 92.f;
constexpr float kButtonGap = 100.f;
constexpr float kButtonsFromBottom = 70.f;

} // namespace

void DevTestScene::Register() { engine::SceneManager::RegisterScene(std::string(kSceneName), Build); }

void DevTestScene::Build(engine::Scene& /*scene*/) {
    const TimeLogger built("test scene built");
    mainTest::RegisterTemplates();

    // The spawn cells (x −3..2, y −4..3) in the middle of a view 12 units high.
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    // The middle of the cell range: (−3 + 2) / 2 and (−4 + 3) / 2 both give −0.5.
    cameraObject->transform().localPosition = {-0.5f, -0.5f, -10.f};
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 6.f;
    engine::GameObject::Create("Test")->AddComponent<Test>();

    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    PopupLayout::Stretch(*canvas);
    canvas->AddComponent<engine::Canvas>();
    auto* panel = canvas->AddComponent<mainTest>();
    // Centres the row: seven buttons span six gaps, so x runs from −300 to 300.
    const float firstX = -kButtonGap * static_cast<float>(kButtons.size() - 1) / 2.f;
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const SpawnButton& spec = kButtons[i];
        engine::Button* button = PopupLayout::AddButton(*canvas, spec.name, "devtest_button",
                                                        {firstX + kButtonGap * static_cast<float>(i), 0.f},
                                                        {kButtonWidth, kButtonWidth}, *panel, spec.press);
        engine::RectData& rect = button->gameObject()->transform().rectData();
        // Anchored to the bottom centre, x stays an offset from the middle while y becomes a
        // height above the bottom edge.
        rect.anchorMin = rect.anchorMax = {0.5f, 0.f};
        rect.anchoredPosition.y = kButtonsFromBottom;
        PopupLayout::AddText(*button->gameObject(), "Label", spec.label, {0.f, 0.f}, {kButtonWidth, kButtonWidth},
                             22);
    }
    ScreenCaptureAndSend::Build(*canvas);
    built.Log();
}
