/*
 * While the button is held, each frame turns the pointer's screen position into a world point
 * through the main camera and raycasts at its x and y.
 */
#include "core/devtest/Test.h"

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"

void Test::Update() {
    if (!engine::Input::GetMouseButton(0)) return;
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vector3 world = camera->ScreenToWorldPoint(engine::Input::mousePosition());
    if (engine::Physics2D::Raycast({world.x, world.y}).collider) engine::Debug::Log("sdsd");
}
