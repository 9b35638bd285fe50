#pragma once
// Creates popup objects from the popup pool and maps popup ids to the popup that shows
// them and to the close the back key uses.
//
// Popups are templates named after their classes, spawned under the running scene's popup
// root (PopupSceneRegistry). The templates and each id's show and close come from the popup
// registry, which the game fills when it is assembled; a route without an action logs and does
// nothing.
#include <functional>
#include <string>

#include "core/Singleton.h"

namespace engine {
class Transform;
}

class PopupManager : public Singleton<PopupManager> {
public:
    static constexpr const char* kPopupPool = "Popups";
    // The play scene draws its popups in world units: spawned popups shrink by this.
    static constexpr float kIngamePopupScaleDivisor = 80.f;

    // A popup of that class from the pool, under the running scene's popup root (the pool's
    // own root in other scenes); none when no template has that name. PopupSingleton's
    // Instance is its caller.
    engine::Transform* SpawnPopup(const std::string& className);

    // Shows the popup of an id; ids without a row do nothing.
    void Showpopup(int popupID);
    // The back-key close of the popup on screen; ids without a row do nothing.
    void ClosePopup(int popupID);

    // "Internet": the platform reports the network as reachable (GameHooks::NetworkReachable).
    // Tests may answer it through this hook instead.
    static inline std::function<bool()> internetReachable;
    static bool IsInternetReachable();

    // Registers the templates of the registry's popups that the engine does not have yet.
    // A template registered under the same name beforehand is kept.
    static void RegisterPopupTemplates();
};
