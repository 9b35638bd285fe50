#pragma once
// Posts to the team messenger's incoming webhook: the deep links the game is opened with, the
// debug console's log and the developer mirror of analytics events.
//
// The address, token included, is the one setting "developer-mirror.webhook" (empty: nothing is
// posted). Only an https address (or this machine's, for tests) is used, and it never reaches
// the log. Posts are fire-and-forget: no reply is read, nothing is retried.
#include <string>
#include <string_view>

#include "engine/Json.h"

class JandiWebhook {
public:
    // The setting's address; empty when unset. An address that is not https is refused with a
    // warning that does not show it.
    static std::string Address();

    // Posts the message as JSON with the messenger's headers; false (nothing sent) without an
    // address, with one that is not https, or without a running engine.
    static bool Post(std::string_view url, const engine::Json& message);
};
