#pragma once
// Addresses and keys of the outside services the game talks to. They are settings, not
// constants: each is read from the environment when asked for, so a deployment (or a test)
// sets them without a rebuild. The defaults carry no key and point at no real service.
//
//   DORVANE_IP_API_HOST       IP-geolocation service, scheme and host
//   DORVANE_IP_API_KEY        its access key (empty by default: the lookup is refused)
//   DORVANE_LANGUAGE_STORE    file store of the language tables, up to "/dorvane/"
//   DORVANE_POLICY_HOST       site of the privacy-policy page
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
    // The variable's value, or the fallback when it is unset or empty.
    static std::string Read(const char* name, std::string_view fallback);
};
