#pragma once
// The play scene's starter pack (popup 39); see StarterPackPopup.h for the offer. It shows the
// level's coin counter above the blocker while it is open and spaces its price texts out.
#include "economy/StarterPackPopup.h"

class InGameStarterPackPopup final : public StarterPackOffer<InGameStarterPackPopup> {
public:
    static constexpr bool kInLevel = true;
    static void BuildTemplate(engine::GameObject& root);
};
