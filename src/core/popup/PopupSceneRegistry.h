#pragma once
// Where each scene keeps its popups: the popup root that spawned popups go under and
// the full-screen blocker that stops input to the scene while a popup is up.
//
// The lobby, the play scene and the title scene register theirs when they wake, keyed
// by their `GameGlobalData` scene identifier. Entries are weak: once the scene's objects
// are gone, its root and blocker read as none. The registry belongs to the running engine.
namespace engine {
class GameObject;
}

class PopupSceneRegistry {
public:
    // Either may be none; a second registration for the scene replaces the first.
    static void Register(int sceneID, engine::GameObject* popupRoot, engine::GameObject* popupBlocker);
    // None when the scene registered nothing or its objects were destroyed.
    static engine::GameObject* PopupRoot(int sceneID);
    static engine::GameObject* PopupBlocker(int sceneID);
};
