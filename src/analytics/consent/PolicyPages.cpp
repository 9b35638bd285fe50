/*
 * Looks up the addresses of the privacy and terms pages and hands an address to the platform only
 * after IsWebPage has passed it. Open returns false for a refused address, else the result of the
 * platform call.
 */
#include "analytics/consent/PolicyPages.h"

#include <algorithm>
#include <cctype>

#include "core/GameConstant.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Settings.h"

std::string PolicyPages::PrivacyPolicyUrl() { return GameConstant::urlPolicy(); }

std::string PolicyPages::TermsOfServiceUrl() { return engine::Settings::Get(kTermsUrlSetting); }

bool PolicyPages::IsWebPage(std::string_view url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && engine::Application::IsOpenableUrl(url);
}

bool PolicyPages::Open(std::string_view url) {
    if (!IsWebPage(url)) {
        engine::Debug::LogWarning(url.empty() ? "[GDPR] no page address is set"
                                              : "[GDPR] the page address is no web page: not opened");
        return false;
    }
    return engine::Application::OpenURL(url);
}
