/*
 * Holds interstitial settings, copying constructor arguments into their fields without clamping or
 * conversion.
 */
#include "economy/InterstitialInfo.h"

InterstitialInfo::InterstitialInfo(bool enabled_, int unlock, int since_, int before, int after, bool /*toPayer*/)
    : enabled(enabled_), unlockLv(unlock), since(since_), count_before(before), count_after(after) {}
