/*
 * Runs tables of addresses, headers, form fields and reply texts through HttpRedaction and
 * compares each result with an exact expected string. The first two tests decide by name, so they
 * need no setup. The last one decides by value: it fills the static Settings first, checks that
 * those values vanish from addresses with no telling name beside them, and then resets the
 * settings.
 */
#include "engine/HttpRedaction.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"

namespace {

using engine::HttpRedaction;

// Case and separators don't matter here: ApiKey, api_key and X-Api-Key all count as secret.
TEST(HttpRedactionTest, SecretNames) {
    for (const char* name : {"access_token", "ACCESS_TOKEN", "hv_uid", "key", "Key", "x-api-key", "X-Api-Key",
                             "refresh_token", "clientSecret", "Password", "api_key", "ApiKey", "Authorization",
                             "private_key", "device_uid", "user_id"})
        EXPECT_TRUE(HttpRedaction::IsSecretName(name)) << name;
    // Near misses: "key" inside keyboard or monkey_count is not a match, and a bare "id" stays
    // readable although user_id is secret. An empty name is not secret either.
    for (const char* name : {"level", "keyboard", "monkey_count", "uuid_version", "commands", "page", "id", ""})
        EXPECT_FALSE(HttpRedaction::IsSecretName(name)) << name;
}

// One row of a table. The plain function pointer lets rows for addresses, headers, fields and JSON
// share one loop, which is why the wrappers below fix the header or field name themselves.
struct Case {
    const char* what;
    std::string (*redact)(std::string_view);
    std::string input;
    std::string expected;
};

std::string Url(std::string_view text) { return HttpRedaction::Url(text); }
std::string Json(std::string_view text) { return HttpRedaction::JsonText(text); }
std::string ApiKeyHeader(std::string_view value) { return HttpRedaction::HeaderValue("X-Api-Key", value); }
std::string AcceptHeader(std::string_view value) { return HttpRedaction::HeaderValue("Accept", value); }
// The name alone is secret, so the whole value goes, even when it is JSON with harmless members.
std::string TokenField(std::string_view value) { return HttpRedaction::FieldValue("token", value); }
// The name is not secret, so the value is searched inside, both as JSON and as name=value text.
std::string CommandsField(std::string_view value) { return HttpRedaction::FieldValue("commands", value); }

TEST(HttpRedactionTest, MasksValuesByName) {
    const Case cases[] = {
        {"query params", Url, "https://h.example/api?key=K1&page=2&hv_uid=77#top",
         "https://h.example/api?key=***&page=2&hv_uid=***#top"},
        {"encoded query name", Url, "http://h/a?access%5Ftoken=T&x=1", "http://h/a?access%5Ftoken=***&x=1"},
        {"query without value or query", Url, "http://h/a?flag&b=&token=", "http://h/a?flag&b=&token=***"},
        {"url password", Url, "http://user:pw@h/a", "http://user:***@h/a"},
        {"url without query", Url, "http://h/a/b", "http://h/a/b"},
        {"token segment in the path", Url, "https://h/api/token/abc123/info?x=1", "https://h/api/token/***/info?x=1"},
        {"encoded name in the path", Url, "https://h/access%5Ftoken/T", "https://h/access%5Ftoken/***"},
        {"path parameters", Url, "https://h/a;session=S1;v=2/b", "https://h/a;session=***;v=2/b"},
        {"name=value segment", Url, "https://h/key=K9/x", "https://h/key=***/x"},
        {"secret name as the last segment", Url, "https://h/oauth/access_token", "https://h/oauth/access_token"},
        {"password and path token", Url, "http://u:pw@h/token/T#f", "http://u:***@h/token/***#f"},
        {"relative path", Url, "/v1/token//T", "/v1/token//***"},
        {"secret header", ApiKeyHeader, "AK-1", "***"},
        {"plain header", AcceptHeader, "application/json", "application/json"},
        {"secret form field", TokenField, "{\"a\":1}", "***"},
        {"json in a form field", CommandsField,
         R"({"cmd":"login","params":{"access_token":"T","level":3,"deep":[{"password":"P"}]}})",
         R"({"cmd":"login","params":{"access_token":"***","level":3,"deep":[{"password":"***"}]}})"},
        {"json array of commands", CommandsField, R"([{"cmd":"a","hv_uid":5},{"cmd":"b","auth":{"key":{"x":1}}}])",
         R"([{"cmd":"a","hv_uid":"***"},{"cmd":"b","auth":{"key":"***"}}])"},
        {"json with nothing to mask keeps its text", CommandsField, "{ \"cmd\" : \"ping\" }", "{ \"cmd\" : \"ping\" }"},
        {"name=value text masked like members", CommandsField, "token=abc", "token=***"},
        {"unreadable reply with the id as a pair", Json, "<p>bad request hv_uid=77f0&page=2</p>",
         "<p>bad request hv_uid=***&page=2</p>"},
        {"cut-off json quoting a pair", Json, R"([{"msg":"hv_uid=77f0 unknown","uid":9)",
         R"([{"msg":"hv_uid=*** unknown","uid":***)"},
        {"a longer name is not the secret one", Json, "my_hv_uidx=1 level=3", "my_hv_uidx=1 level=3"},
        {"broken json masked as far as it goes", Json, R"({"token":"T")", R"({"token":"***")"},
        {"broken json without secrets left alone", Json, R"({"cmd":"a")", R"({"cmd":"a")"},
        {"member order kept", Json, R"({"z":1,"secret":2,"a":3})", R"({"z":1,"secret":"***","a":3})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.redact(c.input), c.expected) << c.what;
}

// A secret is hidden by what the setting holds, wherever an address carries it: a token as a plain
// path segment, a key after a segment that names nothing secret, and nothing else of the address.
TEST(HttpRedactionTest, MasksWhatTheSettingsHoldWhereverItStands) {
    // The path part of this address is what has to disappear; the host must stay readable in the
    // results.
    engine::Settings::Set("server.live-url", "https://h.example/g7Hq2TokenPart");
    engine::Settings::Set("store.receipt-key", "K3yValue");
    // This path is only a slash, so it must add nothing to mask; otherwise the plain /check
    // address below would change.
    engine::Settings::Set("server.reachability-url", "http://127.0.0.1:8080/");
    // Reads every setting once before the first redaction and drops the results, so the cases run
    // on values that were both set and read.
    for (const char* key : {"server.live-url", "store.receipt-key", "server.reachability-url"})
        static_cast<void>(engine::Settings::Get(key));
    const Case cases[] = {
        {"a token as the address's path", Url, "https://h.example/g7Hq2TokenPart/game_init_v2",
         "https://h.example/***/game_init_v2"},
        {"the same token in a query", Url, "https://h.example/x?ref=g7Hq2TokenPart", "https://h.example/x?ref=***"},
        {"a key as a segment", Url, "https://s.example/verify/K3yValue/receipt", "https://s.example/verify/***/receipt"},
        {"an address without a path keeps its own", Url, "http://127.0.0.1:8080/check", "http://127.0.0.1:8080/check"},
        {"other segments stay", Url, "https://h.example/news/2/list", "https://h.example/news/2/list"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.redact(c.input), c.expected) << c.what;
    // Settings outlive the test, so these values would reach later tests in the same process. A
    // failed EXPECT above doesn't return early, so this line is still reached.
    engine::Settings::ResetForTest();
}

} // namespace
