#pragma once
// The developer test scene ("DevTest", `--dev --test-scene`): the spawn panel (mainTest) with
// its seven buttons along the bottom, the pointer hit test (Test), the "Capture" upload button
// (ScreenCaptureAndSend) and a camera over the spawn cells. The game never opens it.
#include <string_view>

namespace engine {
class Scene;
}

class DevTestScene {
public:
    static constexpr std::string_view kSceneName = "DevTest";
    static void Register();
    static void Build(engine::Scene& scene);
};
