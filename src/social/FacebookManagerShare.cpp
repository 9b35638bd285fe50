// The share funnel of the analytics catalogue.
#include "social/FacebookManager.h"

void FacebookManager::HardwareShareAppEvent(std::string_view step) { SendStepsEvent("HARDWARE_SHARE_M", step); }

// A kind other than 1 or 2, 0 included, gives step 0-7. The views point at literals, so they
// outlive the call.
std::string_view FacebookManager::SuccessShareOpenedStep(int kind) {
    switch (kind) {
    case 1: return "0-8. Continuous Failure Popup Opened";
    case 2: return "0-9. Move Zero Success Popup Opened";
    default: return "0-7. Successive Success Popup Opened";
    }
}
