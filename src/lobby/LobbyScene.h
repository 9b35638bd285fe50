#pragma once
// The lobby scene "Lobby", built in code: the lobby's canvas with the map area, the top bar
// (lives, coins, medals with their glows and goods targets), the bottom bar with the feature
// buttons, the network-wait display and the popup layer, wired into the scene's Lobby.
#include <string>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

class Lobby;
class StageManager;

class LobbyScene {
public:
    // Registers Build under "Lobby" with the running engine.
    static void Register();
    static void Build(engine::Scene& scene);
    // The level map under `mapArea`: the page list, its positioner and the map's manager on one
    // object (the pool's templates registered on first use).
    static StageManager* BuildStageMap(engine::GameObject& mapArea);

    // The popup layer's sorting order, above the lobby's bars (9 and 12 are the counters').
    static constexpr int kPopupSortingOrder = 100;
    // The counters' resting sorting orders (SetTopUIDepth puts them back to these).
    static constexpr int kCoinBarOrder = 9;
    static constexpr int kMedalBarOrder = 8;
};
