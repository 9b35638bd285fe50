#pragma once
// Where the main request sender's "SERVER_CALL" reports leave the server protocol: the
// state text of one attempt ("[game_init_v2]_0_ServerCall_0", ...) and its value to sum.
//
// The analytics builder that turns a report into the event joins here once the social
// manager's catalogue lands; listeners (tests, the debug console) hear every report.
#include <string>
#include <string_view>

#include "engine/Event.h"

class ServerCallReport {
public:
    static void Send(std::string_view state, float valueToSum);

    static engine::Event<const std::string&, float>& Reported();
    static void ResetForTest();
};
