#pragma once
// The debug console's send-log button: posts the console's shown log to the team's webhook.
// StartDebugConsole is the one way to start the console: developer builds call it at boot, the
// staff path of release builds from the options popup.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Json.h"

class SRLogSendToJandi : public engine::Component {
public:
    // Starts the console (once a run) and puts one send-log button handler on it.
    static void StartDebugConsole();
    // The handler in place, if the console was started in this engine.
    static SRLogSendToJandi* Existing();

    std::string url; // the webhook address, from the setting when the handler is made

    // The console's log label as it reads now.
    std::string LogString() const;
    // Posts the log ("Debug Log Trace"); nothing without an address.
    void OnPressSendToJandi();

    // The message of a log text.
    static engine::Json BuildLogMessage(const std::string& log);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventHandlerId pressHandler_ = 0;
};
