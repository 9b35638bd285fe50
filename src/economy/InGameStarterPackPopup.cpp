#include "economy/InGameStarterPackPopup.h"

// The twins share their steps (StarterPackOffer, built in StarterPackPopup.cpp).
void InGameStarterPackPopup::BuildTemplate(engine::GameObject& root) {
    BuildBody(root, *root.AddComponent<InGameStarterPackPopup>());
}
