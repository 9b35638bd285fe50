#pragma once
// Records of the consent and age gate, as the server and the IP-geolocation lookup send them.
#include <string>

#include "engine/Json.h"

namespace Halvind::GDPR {

// The consent value uploaded with "set_gdpr".
enum class GDPR_STATUS : int {
    NOT_ACCPETED = 0,
    ACCEPTED = 1,
    CONSENT = 2,
};

// The maker's own consent settings and the consent popup's texts.
struct GDPRStatus {
    int id = 0;
    int status = -1;    // -1 until read; 0 consent off, 1 new players only, anything else everybody
    std::string text_1; // the popup's header
    std::string text_2; // the popup's footer

    DORVANE_RECORD(GDPRStatus, (id, engine::JsonNumericString), (status, engine::JsonNumericString), text_1, text_2)
};

// One item of the "get_gdpr" reply.
struct GDPR_Json {
    bool success = false;
    GDPRStatus gdpr_halvind;
    int gdpr_status = 0;   // only logged
    int gdpr_policy = 0;   // 0 take it from gdpr_halvind, 1 new players only, 2 everybody, 3 off
    int is_newmember = 0;  // not read by the client
    int id = 0;            // not read by the client
    int coppa_policy = 0;  // 0 no age check, 1 ask at the title, other: before the first advertisement
    std::string coppa_birth;  // "2004,7"; empty when the server has none
    int info_shutdown = 0; // not read by the client

    DORVANE_RECORD(GDPR_Json, success, gdpr_halvind, (gdpr_status, engine::JsonNumericString),
                   (gdpr_policy, engine::JsonNumericString), (is_newmember, engine::JsonNumericString),
                   (id, engine::JsonNumericString), (coppa_policy, engine::JsonNumericString), coppa_birth,
                   (info_shutdown, engine::JsonNumericString))
};

// The IP-geolocation reply: the ISO 3166 two-letter country code. The stand-alone consent
// popup reads the same record.
struct LocationData {
    std::string countryCode;

    DORVANE_RECORD(LocationData, countryCode)
};

} // namespace Halvind::GDPR
