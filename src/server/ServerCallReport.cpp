#include "server/ServerCallReport.h"

#include <string>

engine::Event<const std::string&, float>& ServerCallReport::Reported() {
    static engine::Event<const std::string&, float> reported;
    return reported;
}

void ServerCallReport::Send(std::string_view state, float valueToSum) {
    const std::string text(state);
    // FacebookManager::SendAppEventSerVerCall(text, valueToSum) lands with the social manager.
    Reported().Invoke(text, valueToSum);
}

void ServerCallReport::ResetForTest() { Reported().Clear(); }
