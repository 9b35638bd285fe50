#pragma once
// A bare scene for popup tests: a canvas with the popup blocker and the popup root, registered
// for the scenes a test names, and a pump that opens the next queued popup through the popup
// manager whenever none is on screen and closes the one on screen at the back key, as a
// scene's own dispatcher does.
#include <initializer_list>
#include <string_view>

#include "engine/Component.h"
#include "support/EngineHarness.h"

namespace testing_support {

class PopupPump : public engine::Component {
protected:
    void Update() override;
};

// Loads scene `name` with those objects; each of `sceneIDs` (GameGlobalData's scene numbers)
// gets the same root and blocker, and GameGlobalData::CURRENT_SCENE says which one a popup sees.
// Without `pump` nothing opens queued popups: the play scene's twins are opened directly.
void LoadPopupScene(EngineHarness& h, std::string_view name, std::initializer_list<int> sceneIDs, bool pump = true);

} // namespace testing_support
