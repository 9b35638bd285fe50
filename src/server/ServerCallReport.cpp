/*
 * Passes a report first to the Facebook manager, if there is one, and then to the Reported
 * listeners, which hear it even when no manager exists.
 */
#include "server/ServerCallReport.h"

#include <string>

#include "social/FacebookManager.h"

engine::Event<const std::string&, float>& ServerCallReport::Reported() {
    static engine::Event<const std::string&, float> reported;
    return reported;
}

void ServerCallReport::Send(std::string_view state, float valueToSum) {
    const std::string text(state);
    if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendAppEventSerVerCall(text, valueToSum);
    Reported().Invoke(text, valueToSum);
}

void ServerCallReport::ResetForTest() { Reported().Clear(); }
