#include "core/Version_PL.h"

#include "engine/Debug.h"

void Version_PL::Start() {
    // The build reports itself as the android variant whatever store it targets.
    isAmazon = false;
    deviceText = "android";
    engine::Debug::LogDebug("[Version] Device: " + deviceText);
}
