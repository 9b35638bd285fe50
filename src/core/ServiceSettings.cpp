#include "core/ServiceSettings.h"

#include <cstdlib>

namespace {
// Addresses are joined with paths that start with '/'.
std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}
} // namespace

std::string ServiceSettings::Read(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::string(fallback);
    return value;
}

std::string ServiceSettings::IpApiHost() {
    return WithoutTrailingSlash(Read("DORVANE_IP_API_HOST", kDefaultIpApiHost));
}

std::string ServiceSettings::IpApiKey() { return Read("DORVANE_IP_API_KEY", {}); }

std::string ServiceSettings::LanguageStore() {
    return WithoutTrailingSlash(Read("DORVANE_LANGUAGE_STORE", kDefaultLanguageStore));
}

std::string ServiceSettings::PolicyHost() {
    return WithoutTrailingSlash(Read("DORVANE_POLICY_HOST", kDefaultPolicyHost));
}
