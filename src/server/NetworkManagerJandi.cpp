/*
 * Builds a message with the event name as its body, a fixed colour and the token as a connectInfo
 * entry, then posts it as JSON to the webhook's address.
 */
#include "server/JandiWebhook.h"
#include "server/NetworkManager.h"

JandiAppEvent NetworkManager::BuildJandiAppEvent(std::string_view eventName, std::string_view token) {
    JandiAppEvent message;
    message.body = std::string(eventName);
    message.connectColor = "#FAC11B";
    message.connectInfo.emplace_back("token", engine::Json(std::string(token)));
    return message;
}

void NetworkManager::SendAppEventToJandi(std::string_view eventName, std::string_view token) {
    JandiWebhook::Post(JandiWebhook::Address(), engine::ToJsonValue(BuildJandiAppEvent(eventName, token)));
}
