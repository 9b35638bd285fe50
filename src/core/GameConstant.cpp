/*
 * Builds the outside-service addresses from ServiceSettings as each function is called; the two
 * language paths keep {0} for the caller to fill in.
 */
#include "core/GameConstant.h"

#include "core/ServiceSettings.h"

// Stops the build when a country is added or lost unnoticed.
static_assert(GameConstant::listEUCountryCode.size() == 34);
static_assert(GameConstant::listMainCountries.size() == 28);

std::string GameConstant::LOCALE_LANGUAGE_PACK_PATH_DEV_FORAMT() {
    return ServiceSettings::LanguageStore() + "/dorvane/language/dev/{0}.txt";
}

std::string GameConstant::LOCALE_LANGUAGE_PACK_PATH_REAL_FORAMT() {
    return ServiceSettings::LanguageStore() + "/dorvane/language/real/{0}.txt";
}

std::string GameConstant::IP_API_URL() {
    return ServiceSettings::IpApiHost() + "/json/?fields=49155&key=" + ServiceSettings::IpApiKey();
}

std::string GameConstant::urlPolicy() { return ServiceSettings::PolicyHost() + "/pp.html"; }
