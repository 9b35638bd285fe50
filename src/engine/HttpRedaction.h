#pragma once
// Masks secrets before a request reaches the log: tokens, keys, passwords and the
// player's server id must never be written out. Matching is by name only.
#include <string>
#include <string_view>

namespace engine {

class HttpRedaction {
public:
    static constexpr std::string_view kMask = "***";
    // Stands for text nested deeper than the JSON reader goes, which is never shown.
    static constexpr std::string_view kTooDeep = "(nested too deep to show)";

    // True for names that look like tokens, keys, secrets or ids (case-insensitive).
    static bool IsSecretName(std::string_view name);

    // The noted settings' secret texts, query parameter values, path parameters
    // ("/a;token=T"), the path segment after one with a secret name ("/token/T") and a
    // password in the user part replaced by the mask.
    static std::string Url(std::string_view url);

    // A setting as the log must hide it wherever an address holds it, whatever its place: the
    // whole value of a setting named like a secret, the path and query of an address setting (a
    // token may be a plain segment there). Settings hands every value it reads to this.
    static void NoteSetting(std::string_view name, std::string_view value);
    static void ForgetSettingsForTest();

    // The header value, or the mask when the header name is secret.
    static std::string HeaderValue(std::string_view name, std::string_view value);

    // A form field value: masked when the name is secret; a JSON value has its
    // secret members masked at any depth; anything else is returned unchanged.
    static std::string FieldValue(std::string_view name, std::string_view value);

    // JSON text with secret members masked at any depth, JSON with nothing to mask as it
    // is. Text that does not read as JSON has each secret "name": value masked as far as
    // the text goes; text nested deeper than the reader goes comes back as kTooDeep.
    static std::string JsonText(std::string_view text);
};

// Percent-decoding of a URL or form component ('+' reads as a space).
std::string UrlDecode(std::string_view text);

} // namespace engine
