/*
 * Logs a failed handler's text, kept outside the Event template itself.
 */
#include "engine/Event.h"

#include <string>

#include "engine/Debug.h"

namespace engine::detail {

void LogEventHandlerFailure(const char* what) {
    Debug::LogError(std::string("Event handler failed: ") + what);
}

} // namespace engine::detail
