/*
 * Reads service addresses and a key from the engine settings on every call, so nothing is cached
 * here. Read puts a default in place of an empty value, and the addresses then lose their trailing
 * slashes while the key is returned unchanged.
 */
#include "core/ServiceSettings.h"

#include "engine/Settings.h"

namespace {
// Addresses are joined with paths that start with '/'.
std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    // All trailing slashes go, not just one. A value made only of slashes comes out empty, and no
    // default replaces it because Read has already run.
    return address;
}
} // namespace

std::string ServiceSettings::Read(const char* key, std::string_view fallback) {
    std::string value = engine::Settings::Get(key);
    return value.empty() ? std::string(fallback) : value;
}

std::string ServiceSettings::IpApiHost() {
    return WithoutTrailingSlash(Read("ip-api.host", kDefaultIpApiHost));
}

std::string ServiceSettings::IpApiKey() { return Read("ip-api.key", {}); }

std::string ServiceSettings::LanguageStore() {
    return WithoutTrailingSlash(Read("language.store", kDefaultLanguageStore));
}

std::string ServiceSettings::PolicyHost() {
    return WithoutTrailingSlash(Read("policy.host", kDefaultPolicyHost));
}
