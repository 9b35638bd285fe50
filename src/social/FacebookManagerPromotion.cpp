// The cross-promotion events of the analytics catalogue.
#include <string>

#include "platform/EventParameters.h"
#include "social/FacebookManager.h"

namespace {

// The digit at the front of each text equals the step, and `studio` picks between the two sets of
// names. The texts are string literals, so the returned pointer stays valid after the call; null
// marks a step outside 0 to 2.
const char* PromotionStep(int step, bool studio) {
    switch (step) {
    case 0: return studio ? "0: SHOW_PELLORA_CROSS_PROMOTION_POPUP" : "0: SHOW_HALVIND_CROSS_PROMOTION_POPUP";
    case 1:
        return studio ? "1: CLICK_PELLORA_CROSS_PROMOTION_MARKET_LINK" : "1: CLICK_HALVIND_CROSS_PROMOTION_MARKET_LINK";
    case 2: return studio ? "2: CLICK_PELLORA_CROSS_PROMOTION_CLOSE" : "2: CLICK_HALVIND_CROSS_PROMOTION_CLOSE";
    default: return nullptr;
    }
}

} // namespace

void FacebookManager::SendAppEventCrossPromotionHalvind(int step) {
    platform::EventParameters parameters;
    // Step 1 gives the market link text. Step 5 gives null, so STEP is left out, yet the event
    // still goes out with its funnel block.
    if (const char* text = PromotionStep(step, false)) parameters.Set("STEP", std::string(text));
    AddFunnelBlock(parameters);
    SendAppEvent("CROSS_PROMOITON_HALVIND", 0.f, parameters);
}

void FacebookManager::SendAppEventCrossPromotionPellora(int step) {
    platform::EventParameters parameters;
    if (const char* text = PromotionStep(step, true)) parameters.Set("STEP", std::string(text));
    AddFunnelBlock(parameters);
    SendAppEvent("CROSS_PROMOITON_PELLORA", 0.f, parameters);
}
