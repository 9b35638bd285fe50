// The one-pass reader against the library's own parser, and the budget every read of text has.
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::FromJson;
using engine::Json;
using engine::JsonBudget;
using engine::ParseJson;

struct Prize {
    std::string kind = "coin";
    int count = 1;
    DORVANE_RECORD(Prize, kind, count)
};

struct Level {
    int gid = -1;
    std::string block_data = "unset";
    float drop_rate = 0.5f;
    std::uint64_t big = 0;
    double score = 0;
    bool locked = true;
    std::vector<int> goal;
    Prize prize{"gem", 2};
    std::vector<Prize> prizes;
    std::map<std::string, int> bonus;
    std::optional<int> best;
    Json extra;
    DORVANE_RECORD(Level, gid, block_data, (drop_rate, engine::JsonNumericString), big, score, locked,
                   (goal, engine::JsonNumericString), prize, prizes, bonus, best, extra)
};

// What reading gave before the one-pass reader: the library's parse, then the value reader.
std::optional<std::string> ThroughTheLibrary(const std::string& text) {
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto read = engine::FromJsonValue<Level>(parsed);
    if (!read.ok()) return std::nullopt;
    return engine::ToJson(read.value());
}

// Accepted or refused alike, and what is accepted reads the same; the parsed values dump alike.
TEST(JsonRead, StreamingAgreesWithTheLibraryParser) {
    const std::vector<std::string> texts = {
        // accepted
        R"({})", R"({"gid":4,"zzz":{"deep":[1,{"a":null}]},"goal":["3",4,"+5"],"drop_rate":"1.5"})",
        R"({"gid":3.0,"big":18446744073709551615,"score":-0,"best":null,"extra":{"b":1,"a":[true,false]}})",
        R"({"gid":1,"gid":2})", R"({"prize":{"count":5},"prize":{"kind":"x"}})", R"({"bonus":{"a":1,"a":2,"b":3}})",
        R"({"goal":[1],"goal":[2,3]})", R"({"g\u0069d":7,"block_data":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})",
        R"({"unknown":123456789012345678901234567890,"score":1e308,"extra":-12.5e-3})",
        " \t\r\n{\"gid\" : 9 }\n ", "\xEF\xBB\xBF{\"gid\":1}", R"({"extra":"\u0000"})", "null", R"({"prizes":[null,{}]})",
        // refused
        "", " ", "{", "}", "[]", "{} {}", "{}x", R"({"gid":1,})", R"({"gid":1 "score":2})", R"({"gid" 1})",
        R"({'gid':1})", R"({"gid":01})", R"({"gid":1.})", R"({"gid":-})", R"({"gid":tru})", R"({"gid":nul})",
        R"({"zzz":[1,,2]})", R"({"zzz":{"a":1,}})", R"({"zzz":"\x"})", R"({"zzz":"\ud800"})", R"({"zzz":"\ud800\u0041"})",
        "{\"zzz\":\"a\x01\"}", "{\"zzz\":\"\xff\"}", R"({"zzz":1e400})", R"({"gid":"7"})", R"({"gid":2147483648})",
        R"({"locked":1})", R"({"prize":[]})", R"({"gid":1} trailing)", R"({"gid":1}})", R"({"zzz":[1]]})",
        R"({"zzz":NaN})", R"({"zzz":Infinity})", R"({"zzz":+1})", std::string("{\"gid\":1}\0", 10), R"({"zzz":[)",
        R"({"zzz":"\udc00"})", R"({"zzz":"\ud83d"})", "{\"zzz\":\"\xed\xa0\x80\"}", "{\"zzz\":\"\xc0\xaf\"}",
        // a field that fails and is then named again: the last value decides, as in a parsed value
        R"({"gid":"x","gid":1})", R"({"gid":1,"gid":"x"})", R"({"goal":[1,"y"],"goal":[2]})",
        R"({"prize":{"count":"z"},"prize":{"count":3}})", R"({"gid":"x","block_data":1,"gid":2})",
        R"({"gid":[1,{"a":tru}],"gid":1})", R"({"prizes":[{"count":"x"},{}],"prizes":[]})",
        // a field named again as null: absent, so the constructor's value, as in a parsed value
        R"({"prizes":[{}],"prizes":null})", R"({"gid":4,"gid":null})", R"({"prize":{"count":5},"prize":null})",
        R"({"best":3,"best":null})", R"({"bonus":{"a":1},"bonus":null})",
        // numbers at the edges of what a parsed value holds
        R"({"unknown":-9223372036854775809,"score":1e-400,"extra":[1E5,1e+5,-1.5e-7,0.0000000000000000000001]})",
        R"({"big":18446744073709551616})", R"({"gid":-0})", R"({"extra":-0.0})",
        // 18 digits and more with a fraction or an exponent: beyond every integer field
        R"({"gid":17777777777777777777777.5})", R"({"big":123456789012345678901.5})", R"({"gid":1234567890123456789e3})",
        R"({"gid":1777777777777777777777777777777777777777777777777777777777777777777777777777777777777.5})",
        R"({"score":17777777777777777777777.5,"extra":-123456789012345678901e-2})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto streamed = FromJson<Level>(text);
        const std::optional<std::string> expected = ThroughTheLibrary(text);
        ASSERT_EQ(streamed.ok(), expected.has_value()) << streamed.error();
        if (expected) {
            EXPECT_EQ(engine::ToJson(streamed.value()), *expected);
        }

        const auto value = ParseJson(text);
        bool libraryParses = true;
        Json library;
        try {
            library = Json::parse(text);
        } catch (const std::exception&) {
            libraryParses = false;
        }
        ASSERT_EQ(value.ok(), libraryParses) << value.error();
        if (libraryParses) {
            EXPECT_EQ(engine::DumpJson(value.value()), engine::DumpJson(library));
        }
    }
}

TEST(JsonRead, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
    const auto value = ParseJson(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(engine::DumpJson(value.value()), R"({"a":3,"b":2})");

    std::string many = "{";
    for (int i = 0; i < 100; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += R"("k5":"again"})";
    const auto large = ParseJson(many);
    ASSERT_TRUE(large.ok());
    EXPECT_EQ(large.value().size(), 100u);
    EXPECT_EQ(large.value()["k5"], "again");
    EXPECT_EQ(large.value().begin().key(), "k0");
}

// Each limit refuses the text with one line naming it, in the record reader and the value parser.
TEST(JsonRead, EveryLimitOfTheBudgetRefusesTheDocument) {
    std::string wide = "{";
    for (int i = 0; i < 50; ++i) wide += "\"k" + std::to_string(i) + "\":[1,2],";
    wide += "\"gid\":1}";
    struct Case {
        const char* name;
        JsonBudget budget;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"bytes", {.maxBytes = 10}, R"({"gid":12345})", "JSON text of 13 bytes is above the limit of 10"},
        {"nesting", {.maxDepth = 3}, R"({"zzz":[[[1]]]})", "JSON nested deeper than 3 levels"},
        {"values", {.maxValues = 120}, wide, "JSON document holds more than 120 values"},
        {"members", {.maxMembers = 40}, wide, "JSON document holds more than 40 object members"},
        {"members of a record", {.maxMembers = 1}, R"({"gid":1,"score":2})",
         "JSON document holds more than 1 object members"},
        {"elements of a list", {.maxValues = 4}, R"({"goal":[1,2,3,4]})", "JSON document holds more than 4 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = FromJson<Level>(c.text, c.budget);
        EXPECT_FALSE(record.ok());
        EXPECT_EQ(record.error(), c.error);
        const auto value = ParseJson(c.text, c.budget);
        EXPECT_FALSE(value.ok());
        EXPECT_EQ(value.error(), c.error);
        EXPECT_TRUE(FromJson<Level>(c.text).ok()) << "within the default budget";
    }
    // Exactly at each limit is still read: the root, the member and its three elements.
    EXPECT_TRUE(FromJson<Level>(R"({"goal":[1,2,3]})", {.maxValues = 5}).ok());
    EXPECT_FALSE(FromJson<Level>(R"({"goal":[1,2,3]})", {.maxValues = 4}).ok());
    EXPECT_TRUE(ParseJson(R"([[[]]])", {.maxDepth = 3}).ok());
    EXPECT_FALSE(ParseJson(R"([[[[]]]])", {.maxDepth = 3}).ok());
}

// The cost of a read follows the text: 100,000 members are counted once each, not searched.
TEST(JsonRead, AHundredThousandKeysAreReadInOnePass) {
    std::string text = "{";
    for (int i = 0; i < 100'000; ++i) text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("gid":5})";
    // Each member is visited once and costs a few key comparisons at most, in every reader.
    const std::size_t members = 100'001;
    const auto work = [&](auto read) {
        const std::size_t before = engine::JsonReadWork();
        read();
        return engine::JsonReadWork() - before;
    };
    EXPECT_LT(work([&] {
                  const auto record = FromJson<Level>(text);
                  ASSERT_TRUE(record.ok()) << record.error();
                  EXPECT_EQ(record.value().gid, 5);
              }),
              8 * members);
    Json value;
    EXPECT_LT(work([&] {
                  auto parsed = ParseJson(text);
                  ASSERT_TRUE(parsed.ok());
                  value = std::move(parsed).value();
              }),
              8 * members);
    EXPECT_EQ(value.size(), members);
    EXPECT_LT(work([&] { EXPECT_EQ(engine::FromJsonValue<Level>(value).value().gid, 5); }), 32 * members);
    using Map = std::map<std::string, int>;
    EXPECT_LT(work([&] { EXPECT_TRUE(engine::FromJson<Map>(text).ok()); }), 8 * members);
}

} // namespace
