#pragma once
// The player's server id ("hv_uid") is the protocol's only credential, and a social access
// token stands in for the account too. Neither may travel in clear text: every sender asks
// here first and refuses a plain-HTTP address unless it is this machine (tests, local
// servers). The refusal is logged with the address's host part only.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CredentialPolicy {
public:
    // HTTPS anywhere, or plain HTTP to 127.0.0.1, localhost or [::1].
    static bool IsProtectedUrl(std::string_view url);

    // True when the text holds a real "hv_uid" (not empty, "none" or "off") or a non-empty
    // "access_token", at any depth of JSON; text that is not JSON counts when it names either.
    static bool CarriesCredentials(std::string_view text);

    // False, with a log line, when the text carries credentials to an unprotected address.
    static bool AllowsSending(std::string_view url, std::string_view text);
    static bool AllowsSending(std::string_view url,
                              const std::vector<std::pair<std::string, std::string>>& fields);
};
