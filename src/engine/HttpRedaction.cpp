#include "engine/HttpRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <set>

#include "engine/Json.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Query names may arrive encoded ("access%5Ftoken"); decode before matching.
std::string DecodeComponent(std::string_view text) {  // see UrlDecode
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns true when anything below was masked.
bool MaskJson(Json& value) {
    bool changed = false;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (HttpRedaction::IsSecretName(it.key())) {
                it.value() = std::string(HttpRedaction::kMask);
                changed = true;
            } else {
                changed = MaskJson(it.value()) || changed;
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value) changed = MaskJson(item) || changed;
    }
    return changed;
}

// Deeper than the JSON reader goes; such text is never parsed here and never shown.
constexpr int kMaxShownDepth = 512;

bool NestedTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > kMaxShownDepth) return true;
        } else if (c == '}' || c == ']') {
            depth = std::max(0, depth - 1);
        }
    }
    return false;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

// Every name=value whose name is secret, wherever it stands ("hv_uid=77&x=1" in a page): the
// value up to the next separator becomes the mask.
std::string MaskNamedPairs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsNameChar(text[i]) || (i > 0 && IsNameChar(text[i - 1]))) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        out.append(text.substr(i, end - i));
        const bool secret =
            end < text.size() && text[end] == '=' && HttpRedaction::IsSecretName(text.substr(i, end - i));
        i = end;
        if (!secret) continue;
        out += '=';
        std::size_t stop = end + 1;
        while (stop < text.size() && !std::isspace(static_cast<unsigned char>(text[stop])) &&
               std::string_view("&;,\"'<>}]").find(text[stop]) == std::string_view::npos)
            ++stop;
        out.append(HttpRedaction::kMask);
        i = stop;
    }
    return out;
}

// Text that does not read as JSON (a cut-off reply, a parser's "last read" excerpt): every
// "name": value and name=value whose name is secret gets its value masked, as far as the text goes.
std::string MaskMembersInText(std::string_view original) {
    const std::string paired = MaskNamedPairs(original);
    const std::string_view text = paired;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        // A quoted run; a member name when a colon follows it.
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        if (end >= text.size()) {
            out.append(text.substr(i));
            break;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        out.append(text.substr(i, end - i + 1));
        i = end + 1;
        std::size_t j = i;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j >= text.size() || text[j] != ':' || !HttpRedaction::IsSecretName(name)) continue;
        ++j;
        while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        out.append(text.substr(i, j - i));
        if (j < text.size() && text[j] == '"') {
            std::size_t close = j + 1;
            while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
            out += '"';
            out.append(HttpRedaction::kMask);
            if (close < text.size()) out += '"';
            i = std::min(text.size(), close + 1);
        } else {
            std::size_t stop = j;
            while (stop < text.size() && text[stop] != ',' && text[stop] != '}' && text[stop] != ']' &&
                   !std::isspace(static_cast<unsigned char>(text[stop])))
                ++stop;
            out.append(HttpRedaction::kMask);
            i = stop;
        }
    }
    return out;
}

} // namespace

bool HttpRedaction::IsSecretName(std::string_view name) {
    const std::string lower = Lower(name);
    // "user_id": the analytics records carry the player's server id under that name.
    static constexpr std::array<std::string_view, 6> kExact = {"key", "uid", "hv_uid", "user_id", "access_token",
                                                               "x-api-key"};
    // "receipt": a store receipt is proof of payment and can be redeemed by whoever holds it.
    static constexpr std::array<std::string_view, 11> kContains = {
        "token", "secret", "password", "passwd", "api_key", "apikey", "api-key",
        "authorization", "cookie", "session", "receipt"};
    for (auto exact : kExact)
        if (lower == exact) return true;
    for (auto part : kContains)
        if (lower.find(part) != std::string::npos) return true;
    // "private_key", "app-key", "device_uid": a key or id under another name.
    return EndsWith(lower, "_key") || EndsWith(lower, "-key") || EndsWith(lower, "_uid") ||
           EndsWith(lower, "-uid");
}

namespace {

// "name=value" pairs split by `separator`: the value of a secret name becomes the mask.
std::string MaskPairs(std::string_view text, char separator) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && HttpRedaction::IsSecretName(DecodeComponent(pair.substr(0, eq)))) {
            out.append(pair.substr(0, eq + 1));
            out.append(HttpRedaction::kMask);
        } else {
            out.append(pair);
        }
        if (end == text.size()) return out;
        out += separator;
        start = end + 1;
    }
}

// Secrets in the path: "name=value" parameters of a segment ("/auth;token=T", "/key=K"),
// and the segment that follows one named like a secret ("/token/T").
std::string MaskPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    bool maskNext = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) {
            // "//" changes nothing.
        } else if (maskNext) {
            out.append(HttpRedaction::kMask);
            maskNext = false;
        } else {
            out.append(MaskPairs(segment, ';'));
            const std::string_view name = segment.substr(0, segment.find(';'));
            maskNext = name.find('=') == std::string_view::npos && HttpRedaction::IsSecretName(DecodeComponent(name));
        }
        if (slash == std::string_view::npos) return out;
        out += '/';
        start = slash + 1;
    }
}

// Shorter texts would mask ordinary words of every address.
constexpr std::size_t kShortestSecretText = 4;

// Longest first: a text that holds another is masked whole.
struct LongestFirst {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    }
};

struct SecretTexts {
    std::mutex mutex;
    std::set<std::string, LongestFirst> texts;
};

SecretTexts& Secrets() {
    static SecretTexts secrets;
    return secrets;
}

// The path and query of an address, without the slashes at its ends: "" for "https://h/".
std::string_view AddressTail(std::string_view address) {
    const std::size_t scheme = address.find("://");
    const std::size_t path = address.find('/', scheme + 3);
    if (path == std::string_view::npos) return {};
    std::string_view tail = address.substr(path);
    while (!tail.empty() && tail.front() == '/') tail.remove_prefix(1);
    while (!tail.empty() && tail.back() == '/') tail.remove_suffix(1);
    return tail;
}

std::string MaskSecretTexts(std::string_view url) {
    SecretTexts& secrets = Secrets();
    std::lock_guard lock(secrets.mutex);
    std::string out(url);
    for (const std::string& text : secrets.texts)
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + HttpRedaction::kMask.size()))
            out.replace(at, text.size(), HttpRedaction::kMask);
    return out;
}

} // namespace

void HttpRedaction::NoteSetting(std::string_view name, std::string_view value) {
    std::string_view secret;
    if (IsSecretName(name)) secret = value;
    else if (value.find("://") != std::string_view::npos) secret = AddressTail(value);
    if (secret.size() < kShortestSecretText) return;
    SecretTexts& secrets = Secrets();
    std::lock_guard lock(secrets.mutex);
    secrets.texts.emplace(secret);
}

void HttpRedaction::ForgetSettingsForTest() {
    SecretTexts& secrets = Secrets();
    std::lock_guard lock(secrets.mutex);
    secrets.texts.clear();
}

std::string HttpRedaction::Url(std::string_view rawUrl) {
    const std::string masked = MaskSecretTexts(rawUrl);
    const std::string_view url = masked;
    std::string out;
    out.reserve(url.size());

    const std::size_t queryAt = url.find('?');
    const std::size_t fragmentAt = url.find('#');
    const std::string_view head = url.substr(0, std::min(queryAt, fragmentAt));

    // A password in "scheme://user:pass@host/...".
    std::size_t pathAt = 0;
    const std::size_t schemeEnd = head.find("://");
    if (schemeEnd != std::string_view::npos) {
        const std::size_t authorityAt = schemeEnd + 3;
        const std::size_t authorityEnd = std::min(head.find('/', authorityAt), head.size());
        const std::string_view authority = head.substr(authorityAt, authorityEnd - authorityAt);
        const std::size_t at = authority.rfind('@');
        const std::size_t colon = authority.find(':');
        if (at != std::string_view::npos && colon != std::string_view::npos && colon < at) {
            out.append(head.substr(0, authorityAt + colon + 1));
            out.append(kMask);
            out.append(authority.substr(at));
        } else {
            out.append(head.substr(0, authorityEnd));
        }
        pathAt = authorityEnd;
    }
    out.append(MaskPath(head.substr(pathAt)));

    if (queryAt == std::string_view::npos || (fragmentAt != std::string_view::npos && fragmentAt < queryAt)) {
        if (fragmentAt != std::string_view::npos) out.append(url.substr(fragmentAt));
        return out;
    }

    const std::size_t queryEnd = std::min(fragmentAt, url.size());
    out += '?';
    out.append(MaskPairs(url.substr(queryAt + 1, queryEnd - queryAt - 1), '&'));
    out.append(url.substr(queryEnd));
    return out;
}

std::string HttpRedaction::HeaderValue(std::string_view name, std::string_view value) {
    return IsSecretName(name) ? std::string(kMask) : std::string(value);
}

std::string HttpRedaction::FieldValue(std::string_view name, std::string_view value) {
    return IsSecretName(name) ? std::string(kMask) : JsonText(value);
}

std::string HttpRedaction::JsonText(std::string_view text) {
    // Only objects and arrays can hold named members; skip the parse for everything else.
    if (NestedTooDeep(text)) return std::string(kTooDeep);
    const auto first = std::find_if(text.begin(), text.end(),
                                    [](unsigned char c) { return !std::isspace(c); });
    if (first == text.end() || (*first != '{' && *first != '[')) return MaskMembersInText(text);

    JsonResult<Json> parsed = ParseJson(text);
    if (!parsed.ok()) return MaskMembersInText(text);
    Json value = std::move(parsed).value();
    if (!MaskJson(value)) return std::string(text);
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string UrlDecode(std::string_view text) { return DecodeComponent(text); }

} // namespace engine
