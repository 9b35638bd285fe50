#pragma once
// The boot scene's one component: starts the analytics timers and the consent lookups,
// fixes the frame rate and loads the title scene.
#include <string_view>

#include "core/Singleton.h"
#include "engine/Routine.h"

namespace engine {
class Scene;
}

class GameStart : public Singleton<GameStart> {
public:
    static constexpr std::string_view kSceneName = "Boot";
    static constexpr int kTargetFrameRate = 60;

    static void Build(engine::Scene& scene);
    // Registers the boot, title and lobby scenes with the running engine.
    static void RegisterScenes();

protected:
    void Start() override;

private:
    engine::Routine MoveToScene();
};
