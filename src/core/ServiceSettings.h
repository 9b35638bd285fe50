#pragma once
// Addresses and keys of the outside services the game talks to. They are settings, not
// constants (engine::Settings: the settings file, or DORVANE_* environment variables), so
// a deployment (or a test) sets them without a rebuild. The defaults carry no key and point
// at no real service.
//
//   ip-api.host       IP-geolocation service, scheme and host      (DORVANE_IP_API_HOST)
//   ip-api.key        its access key (empty: the lookup is refused) (DORVANE_IP_API_KEY)
//   language.store    file store of the language tables, up to "/dorvane/" (DORVANE_LANGUAGE_STORE)
//   policy.host       site of the privacy-policy page              (DORVANE_POLICY_HOST)
//
// Nothing here logs: the key must never reach a log line.
#include <string>
#include <string_view>

class ServiceSettings {
public:
    static constexpr std::string_view kDefaultIpApiHost = "https://ipgeo.example.com";
    static constexpr std::string_view kDefaultLanguageStore = "https://files.example.com/dorvane-assets";
    static constexpr std::string_view kDefaultPolicyHost = "https://studio.example.com";

    static std::string IpApiHost();
    static std::string IpApiKey();
    static std::string LanguageStore();
    static std::string PolicyHost();

private:
    // The setting's value, or the fallback when it is unset or empty.
    static std::string Read(const char* key, std::string_view fallback);
};
