#pragma once
// The popups this build has, filled once where the game is assembled (each subsystem's popups
// come from its own folder): the templates popups spawn from, by class name, and for each popup
// id the show the queue runs and the close the back key runs. The popup manager only reads it.
#include <string>
#include <string_view>

#include "engine/TypeName.h"

namespace engine {
class GameObject;
}

class PopupRegistry {
public:
    using Action = void (*)();
    using Build = void (*)(engine::GameObject& root);

    struct Route {
        int popupID = 0;
        std::string_view popupClass; // the class behind the id, for the log (a literal)
        Action action = nullptr;
        bool needsServer = false; // without internet the connection popup opens instead
    };

    // A second template under a class name already held is ignored.
    static void AddTemplate(const std::string& className, Build build);
    template <class T>
    static void AddTemplate() {
        AddTemplate(engine::TypeName<T>(), &T::BuildTemplate);
    }
    // Runs after the templates are in the engine: what the popups load by asset name.
    static void AddAssets(Action registerAssets);
    // A second route for an id already held is ignored.
    static void AddShow(const Route& route);
    static void AddClose(const Route& route);

    // None for an id without a route.
    static const Route* FindShow(int popupID);
    static const Route* FindClose(int popupID);

    // Puts each template the engine does not have yet into it (one it holds under the same
    // name is kept), then runs the asset registrations.
    static void RegisterTemplates();
};
