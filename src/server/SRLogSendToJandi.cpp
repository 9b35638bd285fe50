/*
 * Puts a handler on the debug console's send-log button that posts the console's text as a webhook
 * message. The handler lives on one named object kept across scene loads, and Existing finds it by
 * that name, so repeated starts add no second one.
 */
#include "server/SRLogSendToJandi.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/DebugConsole.h"
#include "server/JandiWebhook.h"

namespace {
constexpr const char* kObjectName = "SRLogSendToJandi";
}

void SRLogSendToJandi::StartDebugConsole() {
    platform::DebugConsole::Current().Start();
    // Without an engine there is nowhere to create the object, so only the console itself starts.
    if (!engine::Engine::HasCurrent() || Existing()) return;
    engine::GameObject* object = engine::GameObject::Create(kObjectName);
    object->AddComponent<SRLogSendToJandi>();
    engine::DontDestroyOnLoad(object);
}

SRLogSendToJandi* SRLogSendToJandi::Existing() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    engine::GameObject* object = engine::GameObject::Find(kObjectName);
    return object ? object->GetComponent<SRLogSendToJandi>() : nullptr;
}

void SRLogSendToJandi::Awake() {
    url = JandiWebhook::Address();
    // The handler captures this, so its id is kept for OnDestroy; left registered, a later press
    // would call into a destroyed component.
    pressHandler_ = platform::DebugConsole::Current().SendLogPressed.Add(this, [this] { OnPressSendToJandi(); });
}

void SRLogSendToJandi::OnDestroy() { platform::DebugConsole::Current().SendLogPressed.Remove(pressHandler_); }

std::string SRLogSendToJandi::LogString() const { return platform::DebugConsole::Current().LogText(); }

engine::Json SRLogSendToJandi::BuildLogMessage(const std::string& log) {
    engine::Json message = engine::Json::object();
    message["body"] = "Debug Log Trace";
    message["connectColor"] = "#FF9966";
    message["connectInfo"] = engine::Json::array({engine::Json{{"title", "Log"}, {"description", log}}});
    return message;
}

void SRLogSendToJandi::OnPressSendToJandi() {
    if (url.empty()) return;
    JandiWebhook::Post(url, BuildLogMessage(LogString()));
}
