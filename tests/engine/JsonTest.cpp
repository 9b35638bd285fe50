/*
 * Converts C++ records to JSON text and back and checks both directions. Each record lists its
 * fields in DORVANE_RECORD, where an entry may also carry another key or a numeric-string option.
 * ToJson writes the records, while FromJson and FromJsonArray return a result read through ok(),
 * value() and error(). The tests compare whole output strings and whole error messages, so a
 * change in key order, number format or wording fails here.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::FromJson;
using engine::FromJsonArray;
using engine::Json;
using engine::ToJson;

// Travels as its integer: Moves appears as 0 in the expected text, so renumbering the values
// changes the JSON.
enum class Mode : int { Moves = 0, Timed = 1 };

struct Reward {
    std::string kind = "coin";
    int count = 1;
    DORVANE_RECORD(Reward, kind, count)
};

// Several fields start at values other than zero or empty, so a read that wiped an absent field
// would fail the default checks.
struct Stage {
    int gid = -1;
    std::string block_data = "unset";
    float drop_rate = 0.5f;
    int moves = 0;
    double star_point_1 = 0;
    std::string clazz;
    bool locked = true;
    Mode mode = Mode::Moves;
    std::vector<int> goal;
    // Differs from Reward's own defaults, coin and 1. Reading back gem and 2 therefore shows that
    // Stage's initializer survived, not that a new Reward was built.
    Reward reward{"gem", 2};
    std::vector<Reward> rewards;
    // The order here is the output order. The C++ keyword "class" cannot name a member, so clazz
    // gets its key separately. JsonNumericString affects reading only: moves accepts "42" but is
    // written as a bare number, and for goal the option applies to each element.
    DORVANE_RECORD(Stage, gid, block_data, (drop_rate, engine::JsonNumericString),
                   (moves, engine::JsonNumericString), star_point_1, (clazz, "class"), locked, mode,
                   (goal, engine::JsonNumericString), reward, rewards)
};

struct Chapter {
    std::string name;
    std::vector<Stage> stage_list;
    // The map sorts its keys, so entries added as b, a are written as a, b.
    std::map<std::string, int> bonus;
    std::optional<int> best;
    Json extra;
    DORVANE_RECORD(Chapter, name, stage_list, bonus, best, extra)
};

// Integer fields of different widths and signs, for the range checks. The short field takes no
// numeric strings, while i64 combines a changed key with that option.
struct Narrow {
    std::uint8_t u8 = 7;
    std::int16_t i16 = 7;
    std::uint64_t u64 = 7;
    std::int64_t i64 = 7;
    DORVANE_RECORD(Narrow, (u8, engine::JsonNumericString), (i16, "short"), (u64, engine::JsonNumericString),
                   (i64, "long", engine::JsonNumericString))
};

struct WithList {
    std::vector<int> v{1, 2, 3};
    DORVANE_RECORD(WithList, v)
};

struct Node {
    int id = 0;
    std::vector<Node> children;
    DORVANE_RECORD(Node, id, children)
};

TEST(Json, WritesFieldsInDeclaredOrder) {
    Stage s;
    s.gid = 12;
    s.goal = {3, 4};
    s.rewards = {{"star", 5}};
    // A double keeps its fraction even when whole, so star_point_1 prints 0.0 where the integer
    // moves prints 0.
    EXPECT_EQ(ToJson(s),
              R"({"gid":12,"block_data":"unset","drop_rate":0.5,"moves":0,"star_point_1":0.0,"class":"",)"
              R"("locked":true,"mode":0,"goal":[3,4],"reward":{"kind":"gem","count":2},)"
              R"("rewards":[{"kind":"star","count":5}]})");

    Chapter c;
    c.bonus = {{"b", 2}, {"a", 1}};
    EXPECT_EQ(ToJson(c), R"({"name":"","stage_list":[],"bonus":{"a":1,"b":2},"best":null,"extra":null})");
    // Passing true selects the indented form: two spaces per level and no newline at the end.
    EXPECT_EQ(ToJson(Reward{}, true), "{\n  \"kind\": \"coin\",\n  \"count\": 1\n}");
}

TEST(Json, ReadingKeepsDefaultsAndIgnoresUnknownKeys) {
    // Keys out of declared order, unknown keys mixed in, most fields absent.
    auto r = FromJson<Stage>(R"({"zzz":{"deep":[1,2]},"moves":9,"unknown":null,"gid":4,"class":"boss"})");
    ASSERT_TRUE(r.ok()) << r.error();
    const Stage& s = r.value();
    EXPECT_EQ(s.gid, 4);
    EXPECT_EQ(s.moves, 9);
    EXPECT_EQ(s.clazz, "boss");
    EXPECT_EQ(s.block_data, "unset");
    EXPECT_FLOAT_EQ(s.drop_rate, 0.5f);
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.reward.kind, "gem");
    EXPECT_EQ(s.reward.count, 2);
    EXPECT_TRUE(s.rewards.empty());
}

TEST(Json, AbsentOrNullNestedValuesAreEmptyNotMissing) {
    // An empty object and one with explicit nulls must read the same way.
    for (const char* text : {R"({})", R"({"name":null,"stage_list":null,"bonus":null,"best":null,"extra":null})"}) {
        auto r = FromJson<Chapter>(text);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error();
        EXPECT_TRUE(r.value().stage_list.empty()) << text;
        EXPECT_TRUE(r.value().bonus.empty()) << text;
        EXPECT_FALSE(r.value().best.has_value()) << text;
        EXPECT_TRUE(r.value().extra.is_null()) << text;
    }
    // A null nested record and null list entries read as fresh defaults.
    auto r = FromJson<Chapter>(R"({"stage_list":[null,{"reward":null,"goal":[1,null]}]})");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value().stage_list.size(), 2u);
    // The null entry still takes its place in the list, as a default Stage with gid -1.
    EXPECT_EQ(r.value().stage_list[0].gid, -1);
    EXPECT_EQ(r.value().stage_list[1].reward.kind, "gem");
    // A null element becomes the element type's zero value and is not dropped, so [1,null] reads
    // as 1, 0.
    EXPECT_EQ(r.value().stage_list[1].goal, (std::vector<int>{1, 0}));
    // A present list replaces the constructor's contents.
    EXPECT_EQ(FromJson<WithList>(R"({"v":[9]})").value().v, std::vector<int>{9});
    EXPECT_EQ(FromJson<WithList>(R"({})").value().v, (std::vector<int>{1, 2, 3}));
}

TEST(Json, NumberConversions) {
    // Numeric strings only where the field opts in; floats without a fraction fill integer fields.
    auto ok = FromJson<Stage>(R"({"moves":"42","drop_rate":"1.5","goal":["3",4,"+5"],"gid":3.0,"star_point_1":7})");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok.value().moves, 42);
    EXPECT_FLOAT_EQ(ok.value().drop_rate, 1.5f);
    EXPECT_EQ(ok.value().goal, (std::vector<int>{3, 4, 5}));
    // The text holds 3.0, a number and not a string, so gid takes it without the numeric-string
    // option.
    EXPECT_EQ(ok.value().gid, 3);
    EXPECT_DOUBLE_EQ(ok.value().star_point_1, 7.0);

    auto narrow = FromJson<Narrow>(R"({"u8":"255","short":-32768,"u64":"18446744073709551615","long":-9007199254740992.0})");
    ASSERT_TRUE(narrow.ok()) << narrow.error();
    EXPECT_EQ(narrow.value().u8, 255);
    EXPECT_EQ(narrow.value().i16, -32768);
    // This value needs all 64 bits. A detour through double would round it, so the match shows
    // that the digits are parsed as an integer.
    EXPECT_EQ(narrow.value().u64, UINT64_MAX);
    EXPECT_EQ(narrow.value().i64, -9007199254740992LL);
}

TEST(Json, WrongTypesNameTheFieldPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each message is the field path, a colon and the reason; a wrong top-level type has no path.
    // Text that is no whole number gives "expected integer", while a whole number too large for
    // the field gives "out of range": 99999999999 is well formed but exceeds a 32-bit int.
    const Case cases[] = {
        {R"({"gid":"42"})", "gid: expected integer"},  // no numeric-string option on gid
        {R"({"star_point_1":"1.5"})", "star_point_1: expected number"},
        {R"({"moves":"4x"})", "moves: expected integer"},
        {R"({"moves":""})", "moves: expected integer"},
        {R"({"moves":"1.5"})", "moves: expected integer"},
        {R"({"moves":2.5})", "moves: expected integer"},
        {R"({"moves":"99999999999"})", "moves: integer out of range"},
        {R"({"drop_rate":"nan"})", "drop_rate: expected number"},
        {R"({"drop_rate":1e300})", "drop_rate: number out of range"},
        {R"({"block_data":5})", "block_data: expected string"},
        {R"({"locked":1})", "locked: expected boolean"},
        {R"({"goal":{"a":1}})", "goal: expected array"},
        {R"({"goal":[1,true]})", "goal[1]: expected integer"},
        {R"({"reward":[]})", "reward: expected object"},
        {R"({"rewards":[{},{"count":"x"}]})", "rewards[1].count: expected integer"},
        {R"([1])", "expected object"},
    };
    for (const Case& c : cases) {
        auto r = FromJson<Stage>(c.text);
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
        // value() may be called after a failure and must not expose fields filled before the
        // error.
        EXPECT_EQ(r.value().gid, -1) << "a failed read hands out defaults: " << c.text;
    }

    // List positions count from zero, so the fourth stage is stage_list[3]. Map entries are named
    // by their quoted key.
    const Case chapter_cases[] = {
        {R"({"stage_list":[{},{},{},{"gid":"x"}]})", "stage_list[3].gid: expected integer"},
        {R"({"bonus":{"gold":"x"}})", R"(bonus["gold"]: expected integer)"},
        {R"({"best":"x"})", "best: expected integer"},
    };
    for (const Case& c : chapter_cases) EXPECT_EQ(FromJson<Chapter>(c.text).error(), c.error) << c.text;

    // Both forms of 9223372036854775808 are one above the int64 maximum. 40000.0 is whole, so it
    // passes the fraction check and then fails the 16-bit limit of 32767.
    const Case narrow_cases[] = {
        {R"({"u8":256})", "u8: integer out of range"},
        {R"({"u8":"-1"})", "u8: expected integer"},
        {R"({"u64":-1})", "u64: integer out of range"},
        {R"({"short":40000.0})", "short: integer out of range"},
        {R"({"long":9223372036854775808})", "long: integer out of range"},
        {R"({"long":"9223372036854775808"})", "long: integer out of range"},
    };
    for (const Case& c : narrow_cases) EXPECT_EQ(FromJson<Narrow>(c.text).error(), c.error) << c.text;
}

TEST(Json, MalformedInputIsAnErrorNotAThrow) {
    for (const char* text : {"", "{", R"({"gid":1,})", R"({"gid":1} trailing)", "{'gid':1}", "\xff"}) {
        auto r = FromJson<Stage>(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error().find("parse error"), std::string::npos) << r.error();
    }
    // Nesting this deep could exhaust the stack of a recursive reader, so it has to come back as
    // an error. The 100 levels below must still parse, which keeps the depth limit from being set
    // too low.
    std::string deep(100000, '[');
    auto r = engine::ParseJson(deep + std::string(100000, ']'));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find("nested deeper"), std::string::npos) << r.error();
    EXPECT_TRUE(engine::ParseJson(std::string(100, '[') + std::string(100, ']')).ok());
}

TEST(Json, TopLevelArrayOfRecords) {
    auto r = FromJsonArray<Reward>(R"([{"kind":"a","count":1},{"kind":"b"},{}])");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.value().size(), 3u);
    EXPECT_EQ(r.value()[1].kind, "b");
    EXPECT_EQ(r.value()[1].count, 1);
    EXPECT_EQ(r.value()[2].kind, "coin");
    // With an array at the top, the path starts at the index.
    EXPECT_EQ(FromJsonArray<Reward>(R"([{},{"count":[]}])").error(), "[1].count: expected integer");
    EXPECT_EQ(FromJsonArray<Reward>(R"({"Items":[]})").error(), "expected array");
}

TEST(Json, RoundTrip) {
    Chapter c;
    c.name = "forest \"one\"\n\xE2\x98\x85";
    c.best = 3;
    c.bonus = {{"gold", 10}, {"gems", -2}};
    c.extra = Json::parse(R"({"z":1,"a":[true,null,"x"]})");
    Stage s;
    s.gid = 101;
    s.block_data = std::string(160, '7');
    // 1.1f is not exactly 1.1; widened to double it would print as 1.10000002 and more digits.
    s.drop_rate = 1.1f;
    s.star_point_1 = 12345.678;
    s.locked = false;
    s.mode = Mode::Timed;
    s.goal = {1, 2, 3};
    s.rewards = {{"gem", 3}, {"coin", 100}};
    c.stage_list = {s, Stage{}};

    const std::string text = ToJson(c);
    // The comma in the searched text matters: without it, a longer number such as 1.10000002 would
    // match too.
    EXPECT_NE(text.find("\"drop_rate\":1.1,"), std::string::npos) << "floats written by their shortest text";
    auto back = FromJson<Chapter>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    // Comparing the second text with the first covers all written fields at once.
    EXPECT_EQ(ToJson(back.value()), text);
    EXPECT_EQ(back.value().stage_list[0].mode, Mode::Timed);
    EXPECT_EQ(back.value().extra.dump(), R"({"z":1,"a":[true,null,"x"]})") << "raw values keep member order";

    // Node 1 has children 2 and 3, and 3 has child 4, so children[1].children[0] below is 4.
    // Writing it indented also checks that the reader accepts whitespace.
    Node tree{1, {{2, {}}, {3, {{4, {}}}}}};
    auto t = FromJson<Node>(ToJson(tree, true));
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t.value().children[1].children[0].id, 4);
}

TEST(Json, WritingInvalidUtf8DoesNotThrow) {
    // 0xC3 opens a two-byte UTF-8 sequence that never ends. The writer puts U+FFFD, the bytes EF
    // BF BD, in its place.
    Reward r{"bad \xC3", 1};
    EXPECT_EQ(ToJson(r), "{\"kind\":\"bad \xEF\xBF\xBD\",\"count\":1}");
}

} // namespace
