/*
 * Reads the webhook address from the settings and posts a JSON message to it without waiting for
 * the answer. Address and Post each check for a protected address, so a caller that brings its own
 * url is held to the same rule.
 */
#include "server/JandiWebhook.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Settings.h"
#include "server/CredentialPolicy.h"
#include "social/FacebookManager.h"

std::string JandiWebhook::Address() {
    std::string url = engine::Settings::Get(FacebookManager::kMirrorWebhookSetting);
    // An unset address returns quietly, since having no webhook is an ordinary setup and needs no
    // warning.
    if (url.empty() || CredentialPolicy::IsProtectedUrl(url)) return url;
    engine::Debug::LogWarning("[Jandi] the webhook address is not https: nothing is posted");
    return {};
}

bool JandiWebhook::Post(std::string_view url, const engine::Json& message) {
    if (url.empty() || !engine::Engine::HasCurrent()) return false;
    // The token is the address's path: a clear-text hop would hand it out.
    if (!CredentialPolicy::IsProtectedUrl(url)) {
        engine::Debug::LogWarning("[Jandi] the webhook address is not https: nothing is posted");
        return false;
    }
    engine::HttpOptions options;
    options.headers = {{"Accept", "application/vnd.tosslab.jandi-v2+json"}, {"Content-Type", "application/json"}};
    options.secretUrl = true;
    engine::Engine::Current().http().PostBody(std::string(url), engine::DumpJson(message), std::move(options));
    return true;
}
