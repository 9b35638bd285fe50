#pragma once
// JSON values and the record layer that reads and writes the server's records by field name.
//
// A record lists its fields once, inside its own body:
//
//     struct GameInfo_Json {
//         int gid = 0;
//         std::string block_data;
//         int moves = 0;
//         std::string clazz;
//         DORVANE_RECORD(GameInfo_Json, gid, block_data,
//                        (moves, engine::JsonNumericString),   // also accepts "42"
//                        (clazz, "class"))                     // JSON key differs from the member
//     };
//
// A plain name uses the member name as the key. A parenthesised entry is the member followed by
// options in any order: a string literal (the JSON key) and/or engine::JsonNumericString.
// Records live at namespace scope or inside another class (a function-local struct can't hold
// the member template the macro declares).
//
// Reading rules (the game's records were written against these):
//  - unknown keys are ignored; absent keys keep the constructor value;
//  - null counts as absent, so nested records and lists are never left "missing" — they keep
//    their (empty) constructor value. std::optional reads null as nullopt, Json keeps the null;
//  - a present list or map replaces the constructor contents;
//  - integer fields take JSON integers and floats without a fraction (3.0), in range for the type;
//  - float fields take any JSON number, integers included;
//  - with JsonNumericString an integer field also takes "42" and a float field "1.5" (also in lists,
//    optionals and map values of that field);
//  - enums read and write their underlying integer;
//  - anything else of the wrong type fails the whole read with a message naming the field path,
//    e.g. "stage_list[3].gid: expected integer".
// Reading never throws: every entry point returns a JsonResult.
//
// Text is read in one pass whose cost follows its length: FromJson streams the document
// straight into the record, ParseJson builds a value by appending members (a repeated key
// keeps its first place and takes the last value). Every read of text stands under a
// JsonBudget: its bytes, nesting (512 levels), values and object members. Past a limit the
// read fails with one line that names the limit, whatever record was being read.
//
// Writing: fields in declared order, every field present (nullopt is written as null);
// numeric-string fields are written as plain numbers.
#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Object members keep document order; the game relies on it.
using Json = nlohmann::ordered_json;

enum class JsonFieldFlag : unsigned { None = 0, NumericString = 1 };
inline constexpr JsonFieldFlag JsonNumericString = JsonFieldFlag::NumericString;

// Either a value or an error text. value() of a failed result is a default-constructed T,
// so a caller that forgets to check reads empty data rather than crashing.
template <class T>
class JsonResult {
public:
    static JsonResult Ok(T value) {
        JsonResult r;
        r.value_ = std::move(value);
        r.ok_ = true;
        return r;
    }
    static JsonResult Fail(std::string error) {
        JsonResult r;
        r.error_ = std::move(error);
        return r;
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const T& value() const& { return value_; }
    T& value() & { return value_; }
    T value() && { return std::move(value_); }  // by value: safe in a range-for over a temporary
    const std::string& error() const { return error_; }

private:
    T value_{};
    std::string error_;
    bool ok_ = false;
};

// Limits on one document of text, for data that comes from outside the game: files a user can
// edit, downloads, server replies. The defaults are far above anything the game writes or
// reads; readers of a known kind of data pass tighter ones.
struct JsonBudget {
    std::size_t maxBytes = std::size_t{32} << 20;
    std::size_t maxDepth = 512;             // arrays and objects inside each other
    std::size_t maxValues = 2'000'000;      // every value: members, elements and the root
    std::size_t maxMembers = 1'000'000;     // object members, all objects together

    // For text of a kind capped at maxBytes: values and members in proportion, at eight bytes
    // a value, so that a document within the cap cannot be made of nothing but tiny values.
    static constexpr JsonBudget ForBytes(std::size_t bytes) { return {bytes, 512, bytes / 8 + 64, bytes / 8 + 64}; }
};

// Units of work this thread's JSON reads have done so far: values and members visited and key
// comparisons made. Tests and benchmarks compare it before and after a read to check that the
// cost follows the length of the text.
std::size_t JsonReadWork();

namespace json_detail {
extern thread_local std::size_t readWork;
}

// Counts one document's values against its budget. The JSON readers use it, and so can a
// reader of a JSON-based format of its own. Each call answers false once a limit is passed;
// error() then holds the line that says which.
class JsonBudgetCounter {
public:
    explicit JsonBudgetCounter(const JsonBudget& budget) : budget_(budget) {}

    bool Bytes(std::size_t size);
    bool Value() {
        ++json_detail::readWork;
        return ++values_ <= budget_.maxValues || Exceeded("values", budget_.maxValues);
    }
    bool Member() {
        ++json_detail::readWork;
        return ++members_ <= budget_.maxMembers || Exceeded("object members", budget_.maxMembers);
    }
    bool Enter() { return ++depth_ <= budget_.maxDepth || Deep(); }
    void Leave() { --depth_; }

    const std::string& error() const { return error_; }
    std::size_t values() const { return values_; }
    std::size_t members() const { return members_; }

private:
    bool Exceeded(const char* what, std::size_t limit);
    bool Deep();

    JsonBudget budget_;
    std::size_t values_ = 0;
    std::size_t members_ = 0;
    std::size_t depth_ = 0;
    std::string error_;
};

// Parses JSON text (strict: no comments, no trailing content).
JsonResult<Json> ParseJson(std::string_view text, const JsonBudget& budget = {});

// Text of a value; invalid UTF-8 in strings is replaced rather than thrown about.
std::string DumpJson(const Json& value, bool pretty = false);

namespace json_detail {

template <class C, class M>
struct Field {
    std::string_view key;
    M C::*member;
    unsigned flags;
};

constexpr void ApplyFieldOption(std::string_view& key, unsigned&, const char* option) { key = option; }
constexpr void ApplyFieldOption(std::string_view&, unsigned& flags, JsonFieldFlag option) {
    flags |= static_cast<unsigned>(option);
}

template <class C, class M, class... Options>
constexpr Field<C, M> MakeField(std::string_view name, M C::*member, Options... options) {
    Field<C, M> f{name, member, 0};
    (ApplyFieldOption(f.key, f.flags, options), ...);
    return f;
}

template <class T>
concept Record = requires { typename T::DorvaneJsonSelf; };

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
concept Integer = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Where a read failed. The path is built outwards while unwinding, so the happy path pays nothing.
struct ReadError {
    std::string path;
    std::string what;
    bool document = false;  // malformed text or a passed budget: about the text, not a field
    void PrependKey(std::string_view key);
    void PrependIndex(std::size_t index);
    void PrependMapKey(std::string_view key);
    std::string Text() const;
};

// Non-template leaves, in Json.cpp.
bool ReadSigned(const Json& j, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags,
                ReadError& err);
bool ReadUnsigned(const Json& j, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err);
bool ReadDouble(const Json& j, double& out, unsigned flags, ReadError& err);
bool ReadFloat(const Json& j, float& out, unsigned flags, ReadError& err);
bool ReadBool(const Json& j, bool& out, ReadError& err);
bool ReadString(const Json& j, std::string& out, ReadError& err);
bool ExpectArray(const Json& j, ReadError& err);
bool ExpectObject(const Json& j, ReadError& err);
Json WriteFloat(float value);

// The document being streamed, in Json.cpp. It stands at one value at a time: the root, then
// whatever NextElement or NextMember moved to. Every call reads (consumes) or inspects that
// value; false means the read failed, with err set.
class Input;
enum class Kind : unsigned char { Null, Boolean, Number, String, Array, Object };
bool InKind(Input& in, Kind& kind, ReadError& err);
bool InNull(Input& in, ReadError& err);
bool InSigned(Input& in, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags, ReadError& err);
bool InUnsigned(Input& in, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err);
bool InDouble(Input& in, double& out, unsigned flags, ReadError& err);
bool InFloat(Input& in, float& out, unsigned flags, ReadError& err);
bool InBool(Input& in, bool& out, ReadError& err);
bool InString(Input& in, std::string& out, ReadError& err);
bool InJson(Input& in, Json& out, ReadError& err);  // the value as a whole, kept as it stands
bool InSkip(Input& in, ReadError& err);             // checked and counted like any other value
bool InBeginArray(Input& in, ReadError& err);
bool InNextElement(Input& in, bool& more, ReadError& err);
bool InBeginObject(Input& in, ReadError& err);
bool InNextMember(Input& in, bool& more, std::string_view& key, ReadError& err);
// How many arrays and objects are open; InFinishTo reads (checks and counts) the rest of those
// above `level`, after a value inside them failed to read.
std::size_t InLevel(const Input& in);
bool InFinishTo(Input& in, std::size_t level, ReadError& err);
// Runs read on the root value of text and checks that the document ends after it.
bool InDocument(std::string_view text, const JsonBudget& budget, bool (*read)(Input&, void*, ReadError&),
                void* target, ReadError& err);

template <class T>
bool ReadIn(Input& in, T& out, unsigned flags, ReadError& err);

template <class T>
bool Read(const Json& j, T& out, unsigned flags, ReadError& err);

template <class T>
Json Write(const T& value);

// Fields are visited one statement each. (A tuple of all fields made g++'s sequence-point
// check take minutes on records with a couple of hundred fields.)
template <class T>
constexpr std::size_t FieldCount() {
    std::size_t n = 0;
    T::DorvaneJsonFields([&](const auto&) { ++n; });
    return n;
}

template <class T>
constexpr bool KeysUnique() {
    std::array<std::string_view, FieldCount<T>()> keys{};
    std::size_t i = 0;
    T::DorvaneJsonFields([&](const auto& f) { keys[i++] = f.key; });
    for (std::size_t a = 0; a < keys.size(); ++a)
        for (std::size_t b = a + 1; b < keys.size(); ++b)
            if (keys[a] == keys[b]) return false;
    return true;
}

// Members of a large object by key, so that a record's fields find theirs in one pass.
class MemberIndex {
public:
    explicit MemberIndex(const Json::object_t& obj);
    const Json* Find(std::string_view key, std::size_t& next) const;

private:
    const Json::object_t& obj_;
    std::vector<std::pair<std::string_view, std::size_t>> sorted_;  // only for large objects
};

template <Record T>
bool ReadRecord(const Json& j, T& out, ReadError& err) {
    static_assert(KeysUnique<T>(), "two fields of this record use the same JSON key");
    if (!ExpectObject(j, err)) return false;
    const MemberIndex members(j.get_ref<const Json::object_t&>());
    std::size_t next = 0;
    bool ok = true;
    T::DorvaneJsonFields([&](const auto& f) {
        if (!ok) return;
        const Json* member = members.Find(f.key, next);
        if (member == nullptr || Read(*member, out.*f.member, f.flags, err)) return;
        err.PrependKey(f.key);
        ok = false;
    });
    return ok;
}

// The record's keys in sorted order with their field numbers, built once per record type.
template <Record T>
std::size_t FieldNumber(std::string_view key) {
    static const auto table = [] {
        std::array<std::pair<std::string_view, std::size_t>, FieldCount<T>()> keys{};
        std::size_t i = 0;
        T::DorvaneJsonFields([&](const auto& f) {
            keys[i] = {f.key, i};
            ++i;
        });
        std::sort(keys.begin(), keys.end());
        return keys;
    }();
    const auto found = std::lower_bound(table.begin(), table.end(), key, [](const auto& entry, std::string_view k) {
        ++readWork;
        return entry.first < k;
    });
    return found != table.end() && found->first == key ? found->second : FieldCount<T>();
}

// One pass over the object's members, each to its field; unknown members are still checked.
// A repeated key is read again over the first, so the last one wins, as it does in a value: a
// field whose value fails to read fails the record only if no later member of that key reads.
// The error reported is that of the first failed field in declared order, as in a value.
template <Record T>
bool ReadRecordIn(Input& in, T& out, ReadError& err) {
    static_assert(KeysUnique<T>(), "two fields of this record use the same JSON key");
    constexpr std::size_t kFields = FieldCount<T>();
    if (!InBeginObject(in, err)) return false;
    const std::size_t level = InLevel(in);
    std::array<bool, kFields> seen{};
    std::vector<std::pair<std::size_t, ReadError>> failed;  // rare: only bad input fills it
    for (;;) {
        bool more = false;
        std::string_view key;
        if (!InNextMember(in, more, key, err)) return false;
        if (!more) break;
        const std::size_t number = FieldNumber<T>(key);
        if (number == kFields) {
            if (!InSkip(in, err)) return false;
            continue;
        }
        bool ok = true;
        std::size_t i = 0;
        T::DorvaneJsonFields([&](const auto& f) {
            if (i++ != number) return;
            // A field named twice takes its last value, read from what the constructor made:
            // a nested record is not merged, and a repeat of null leaves the constructor's value.
            if (seen[number]) out.*f.member = T{}.*f.member;
            seen[number] = true;
            if (ReadIn(in, out.*f.member, f.flags, err)) return;
            err.PrependKey(f.key);
            ok = false;
        });
        std::erase_if(failed, [&](const auto& entry) { return entry.first == number; });
        if (ok) continue;
        if (err.document) return false;
        failed.emplace_back(number, std::move(err));
        err = ReadError{};
        if (!InFinishTo(in, level, err)) return false;
    }
    if (failed.empty()) return true;
    err = std::move(std::min_element(failed.begin(), failed.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; })
                        ->second);
    return false;
}

template <class T>
bool ReadIn(Input& in, T& out, unsigned flags, ReadError& err) {
    if constexpr (std::is_same_v<T, Json>) {
        return InJson(in, out, err);
    } else {
        Kind kind{};
        if (!InKind(in, kind, err)) return false;
        if constexpr (IsOptional<T>::value) {
            if (kind == Kind::Null) {
                out.reset();
                return InNull(in, err);
            }
            typename T::value_type inner{};
            if (!ReadIn(in, inner, flags, err)) return false;
            out = std::move(inner);
            return true;
        } else {
            if (kind == Kind::Null) return InNull(in, err);  // counts as absent
            if constexpr (Record<T>) {
                return ReadRecordIn(in, out, err);
            } else if constexpr (std::is_same_v<T, bool>) {
                return InBool(in, out, err);
            } else if constexpr (std::is_enum_v<T>) {
                std::underlying_type_t<T> raw{};
                if (!ReadIn(in, raw, flags, err)) return false;
                out = static_cast<T>(raw);
                return true;
            } else if constexpr (Integer<T> && std::is_signed_v<T>) {
                std::int64_t v = 0;
                if (!InSigned(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, flags, err))
                    return false;
                out = static_cast<T>(v);
                return true;
            } else if constexpr (Integer<T>) {
                std::uint64_t v = 0;
                if (!InUnsigned(in, std::numeric_limits<T>::max(), v, flags, err)) return false;
                out = static_cast<T>(v);
                return true;
            } else if constexpr (std::is_same_v<T, float>) {
                return InFloat(in, out, flags, err);
            } else if constexpr (std::is_floating_point_v<T>) {
                double v = 0;
                if (!InDouble(in, v, flags, err)) return false;
                out = static_cast<T>(v);
                return true;
            } else if constexpr (std::is_same_v<T, std::string>) {
                return InString(in, out, err);
            } else if constexpr (IsVector<T>::value) {
                if (!InBeginArray(in, err)) return false;
                out.clear();
                for (std::size_t i = 0;; ++i) {
                    bool more = false;
                    if (!InNextElement(in, more, err)) return false;
                    if (!more) return true;
                    bool ok;
                    if constexpr (std::is_same_v<typename T::value_type, bool>) {
                        bool item = false;
                        ok = ReadIn(in, item, flags, err);
                        out.push_back(item);
                    } else {
                        ok = ReadIn(in, out.emplace_back(), flags, err);
                    }
                    if (!ok) {
                        err.PrependIndex(i);
                        return false;
                    }
                }
            } else if constexpr (IsStringMap<T>::value) {
                if (!InBeginObject(in, err)) return false;
                out.clear();
                for (;;) {
                    bool more = false;
                    std::string_view key;
                    if (!InNextMember(in, more, key, err)) return false;
                    if (!more) return true;
                    // A repeated key: the last value wins, read into a fresh one.
                    typename T::mapped_type& slot = out[std::string(key)];
                    slot = typename T::mapped_type{};
                    if (!ReadIn(in, slot, flags, err)) {
                        err.PrependMapKey(key);
                        return false;
                    }
                }
            } else {
                static_assert(sizeof(T) == 0, "type not supported by the JSON record layer");
                return false;
            }
        }
    }
}

template <class T>
bool Read(const Json& j, T& out, unsigned flags, ReadError& err) {
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!Read(j, inner, flags, err)) return false;
        out = std::move(inner);
        return true;
    } else {
        if (j.is_null()) return true;  // null counts as absent: keep what the constructor made
        if constexpr (Record<T>) {
            return ReadRecord(j, out, err);
        } else if constexpr (std::is_same_v<T, bool>) {
            return ReadBool(j, out, err);
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> raw{};
            if (!Read(j, raw, flags, err)) return false;
            out = static_cast<T>(raw);
            return true;
        } else if constexpr (Integer<T> && std::is_signed_v<T>) {
            std::int64_t v = 0;
            if (!ReadSigned(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v, flags, err))
                return false;
            out = static_cast<T>(v);
            return true;
        } else if constexpr (Integer<T>) {
            std::uint64_t v = 0;
            if (!ReadUnsigned(j, std::numeric_limits<T>::max(), v, flags, err)) return false;
            out = static_cast<T>(v);
            return true;
        } else if constexpr (std::is_same_v<T, float>) {
            return ReadFloat(j, out, flags, err);
        } else if constexpr (std::is_floating_point_v<T>) {
            double v = 0;
            if (!ReadDouble(j, v, flags, err)) return false;
            out = static_cast<T>(v);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ReadString(j, out, err);
        } else if constexpr (IsVector<T>::value) {
            if (!ExpectArray(j, err)) return false;
            const auto& arr = j.get_ref<const Json::array_t&>();
            out.clear();
            out.reserve(arr.size());
            for (std::size_t i = 0; i < arr.size(); ++i) {
                bool ok;
                if constexpr (std::is_same_v<typename T::value_type, bool>) {
                    bool item = false;  // vector<bool> hands out proxies, not references
                    ok = Read(arr[i], item, flags, err);
                    out.push_back(item);
                } else {
                    ok = Read(arr[i], out.emplace_back(), flags, err);
                }
                if (!ok) {
                    err.PrependIndex(i);
                    return false;
                }
            }
            return true;
        } else if constexpr (IsStringMap<T>::value) {
            if (!ExpectObject(j, err)) return false;
            out.clear();
            for (const auto& [key, value] : j.get_ref<const Json::object_t&>()) {
                if (!Read(value, out[key], flags, err)) {
                    err.PrependMapKey(key);
                    return false;
                }
            }
            return true;
        } else {
            static_assert(sizeof(T) == 0, "type not supported by the JSON record layer");
            return false;
        }
    }
}

template <class T>
Json Write(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (Record<T>) {
        static_assert(KeysUnique<T>(), "two fields of this record use the same JSON key");
        Json j = Json::object();
        auto& obj = j.get_ref<Json::object_t&>();
        obj.reserve(FieldCount<T>());
        // Keys are unique, so append without the map's search.
        T::DorvaneJsonFields(
            [&](const auto& f) { obj.emplace_back(std::string(f.key), Write(value.*f.member)); });
        return j;
    } else if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(value);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        return Json(value);
    } else if constexpr (IsVector<T>::value) {
        Json j = Json::array();
        auto& arr = j.get_ref<Json::array_t&>();
        arr.reserve(value.size());
        for (const auto& item : value) arr.push_back(Write(item));
        return j;
    } else if constexpr (IsStringMap<T>::value) {
        Json j = Json::object();
        auto& obj = j.get_ref<Json::object_t&>();
        obj.reserve(value.size());
        for (const auto& [key, item] : value) obj.emplace_back(key, Write(item));
        return j;
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the JSON record layer");
        return Json();
    }
}

} // namespace json_detail

// Reads any supported type (a record, a list of records, a number, ...) from a parsed value.
template <class T>
JsonResult<T> FromJsonValue(const Json& json) {
    try {
        T value{};
        json_detail::ReadError err;
        if (!json_detail::Read(json, value, 0, err)) return JsonResult<T>::Fail(err.Text());
        return JsonResult<T>::Ok(std::move(value));
    } catch (const std::exception& e) {
        return JsonResult<T>::Fail(e.what());
    }
}

// Reads text straight into the type, in one pass and within the budget. The rules are those
// of FromJsonValue over ParseJson; where a document has more than one fault, the first in
// document order is the one reported.
template <class T>
JsonResult<T> FromJson(std::string_view text, const JsonBudget& budget = {}) {
    try {
        T value{};
        json_detail::ReadError err;
        auto read = [](json_detail::Input& in, void* target, json_detail::ReadError& e) {
            return json_detail::ReadIn(in, *static_cast<T*>(target), 0, e);
        };
        if (!json_detail::InDocument(text, budget, read, &value, err)) return JsonResult<T>::Fail(err.Text());
        return JsonResult<T>::Ok(std::move(value));
    } catch (const std::exception& e) {
        return JsonResult<T>::Fail(e.what());
    }
}

// A top-level JSON array of records (the server's list replies).
template <class T>
JsonResult<std::vector<T>> FromJsonArray(std::string_view text, const JsonBudget& budget = {}) {
    return FromJson<std::vector<T>>(text, budget);
}

template <class T>
Json ToJsonValue(const T& value) {
    return json_detail::Write(value);
}

template <class T>
std::string ToJson(const T& value, bool pretty = false) {
    return DumpJson(ToJsonValue(value), pretty);
}

} // namespace engine

// ---- field table macro -------------------------------------------------------------------

#define DORVANE_JSON_CAT_(a, b) a##b
#define DORVANE_JSON_CAT(a, b) DORVANE_JSON_CAT_(a, b)

// 1 when the argument is parenthesised, else 0.
#define DORVANE_JSON_PROBE_(...) ~, 1
#define DORVANE_JSON_SECOND_(a, b, ...) b
#define DORVANE_JSON_CHECK_(...) DORVANE_JSON_SECOND_(__VA_ARGS__, 0, ~)
#define DORVANE_JSON_IS_PAREN_(x) DORVANE_JSON_CHECK_(DORVANE_JSON_PROBE_ x)

#define DORVANE_JSON_UNPAREN_(...) __VA_ARGS__
#define DORVANE_JSON_FIELD_0(Type, m) ::engine::json_detail::MakeField(#m, &Type::m)
#define DORVANE_JSON_FIELD_1(Type, x) DORVANE_JSON_FIELD_OPT_(Type, DORVANE_JSON_UNPAREN_ x)
#define DORVANE_JSON_FIELD_OPT_(Type, ...) DORVANE_JSON_FIELD_OPT_I_(Type, __VA_ARGS__)
#define DORVANE_JSON_FIELD_OPT_I_(Type, m, ...) \
    ::engine::json_detail::MakeField(#m, &Type::m __VA_OPT__(, ) __VA_ARGS__)
#define DORVANE_JSON_FIELD_(Type, x) DORVANE_JSON_CAT(DORVANE_JSON_FIELD_, DORVANE_JSON_IS_PAREN_(x))(Type, x)

// One visitor call per field (up to 256 fields).
#define DORVANE_JSON_PARENS_ ()
#define DORVANE_JSON_EXPAND_(...) DORVANE_JSON_EXPAND4_(DORVANE_JSON_EXPAND4_(DORVANE_JSON_EXPAND4_(DORVANE_JSON_EXPAND4_(__VA_ARGS__))))
#define DORVANE_JSON_EXPAND4_(...) DORVANE_JSON_EXPAND3_(DORVANE_JSON_EXPAND3_(DORVANE_JSON_EXPAND3_(DORVANE_JSON_EXPAND3_(__VA_ARGS__))))
#define DORVANE_JSON_EXPAND3_(...) DORVANE_JSON_EXPAND2_(DORVANE_JSON_EXPAND2_(DORVANE_JSON_EXPAND2_(DORVANE_JSON_EXPAND2_(__VA_ARGS__))))
#define DORVANE_JSON_EXPAND2_(...) DORVANE_JSON_EXPAND1_(DORVANE_JSON_EXPAND1_(DORVANE_JSON_EXPAND1_(DORVANE_JSON_EXPAND1_(__VA_ARGS__))))
#define DORVANE_JSON_EXPAND1_(...) __VA_ARGS__
#define DORVANE_JSON_FOR_EACH_(Type, ...) __VA_OPT__(DORVANE_JSON_EXPAND_(DORVANE_JSON_FOR_EACH_STEP_(Type, __VA_ARGS__)))
#define DORVANE_JSON_FOR_EACH_STEP_(Type, x, ...)      \
    dorvane_json_visit_(DORVANE_JSON_FIELD_(Type, x)); \
    __VA_OPT__(DORVANE_JSON_FOR_EACH_AGAIN_ DORVANE_JSON_PARENS_(Type, __VA_ARGS__))
#define DORVANE_JSON_FOR_EACH_AGAIN_() DORVANE_JSON_FOR_EACH_STEP_

// Declares the record's fields, in write order. Place it inside the struct body.
#define DORVANE_RECORD(Type, ...)                                                              \
    using DorvaneJsonSelf = Type;                                                              \
    template <class DorvaneJsonVisitor>                                                        \
    static constexpr void DorvaneJsonFields([[maybe_unused]] DorvaneJsonVisitor&& dorvane_json_visit_) { \
        DORVANE_JSON_FOR_EACH_(Type, __VA_ARGS__)                                              \
    }
