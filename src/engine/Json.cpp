#include "engine/Json.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine {

namespace {

namespace od = simdjson::ondemand;

// Numeric text as the game's own parsing takes it: optional sign, nothing around it.
std::string_view NumericText(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
}

// One scalar, from a parsed value or from the stream, for the checks both readers share.
struct Scalar {
    enum class Type { Signed, Unsigned, Float, String, Other } type = Type::Other;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string_view s;
};

Scalar ScalarOf(const Json& j) {
    Scalar v;
    switch (j.type()) {
    case Json::value_t::number_integer:
        v.type = Scalar::Type::Signed;
        v.i = j.get_ref<const Json::number_integer_t&>();
        break;
    case Json::value_t::number_unsigned:
        v.type = Scalar::Type::Unsigned;
        v.u = j.get_ref<const Json::number_unsigned_t&>();
        break;
    case Json::value_t::number_float:
        v.type = Scalar::Type::Float;
        v.d = j.get_ref<const Json::number_float_t&>();
        break;
    case Json::value_t::string:
        v.type = Scalar::Type::String;
        v.s = j.get_ref<const Json::string_t&>();
        break;
    default:
        break;
    }
    return v;
}

template <class N>
std::errc ParseWhole(std::string_view s, N& out) {
    if (s.empty()) return std::errc::invalid_argument;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc()) return ec;
    if (end != s.data() + s.size()) return std::errc::invalid_argument;
    return std::errc();
}

bool Fail(json_detail::ReadError& err, const char* what) {
    err.what = what;
    return false;
}

} // namespace

namespace json_detail {

void ReadError::PrependKey(std::string_view key) {
    if (document) return;
    if (path.empty() || path[0] == '[') path.insert(0, key);
    else path.insert(0, std::string(key) + ".");
}

void ReadError::PrependIndex(std::size_t index) {
    if (document) return;
    std::string segment = "[" + std::to_string(index) + "]";
    if (path.empty() || path[0] == '[') path.insert(0, segment);
    else path.insert(0, segment + ".");
}

void ReadError::PrependMapKey(std::string_view key) {
    if (document) return;
    std::string segment = "[\"" + std::string(key) + "\"]";
    if (path.empty() || path[0] == '[') path.insert(0, segment);
    else path.insert(0, segment + ".");
}

std::string ReadError::Text() const { return path.empty() ? what : path + ": " + what; }

MemberIndex::MemberIndex(const Json::object_t& obj) : obj_(obj) {
    // Small objects are searched in place; a sorted copy pays off only for many members.
    constexpr std::size_t kSortFrom = 16;
    if (obj.size() < kSortFrom) return;
    sorted_.reserve(obj.size());
    for (std::size_t i = 0; i < obj.size(); ++i) sorted_.emplace_back((obj.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
    std::sort(sorted_.begin(), sorted_.end());
}

const Json* MemberIndex::Find(std::string_view key, std::size_t& next) const {
    // Documents usually list keys in declared order, so the member after the last match is
    // tried before searching.
    ++readWork;
    if (next < obj_.size()) {
        const auto& guess = *(obj_.begin() + static_cast<std::ptrdiff_t>(next));
        if (guess.first == key) {
            ++next;
            return &guess.second;
        }
    }
    if (!sorted_.empty()) {
        const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                                            [](const auto& entry, std::string_view k) {
                                                ++readWork;
                                                return entry.first < k;
                                            });
        if (found == sorted_.end() || found->first != key) return nullptr;
        next = found->second + 1;
        return &(obj_.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
    }
    for (std::size_t i = 0; i < obj_.size(); ++i) {
        ++readWork;
        const auto& member = *(obj_.begin() + static_cast<std::ptrdiff_t>(i));
        if (member.first == key) {
            next = i + 1;
            return &member.second;
        }
    }
    return nullptr;
}

} // namespace json_detail

namespace {

using json_detail::ReadError;

bool CheckSigned(const Scalar& j, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags,
                 ReadError& err) {
    std::int64_t v = 0;
    switch (j.type) {
    case Scalar::Type::Signed:
        v = j.i;
        break;
    case Scalar::Type::Unsigned: {
        if (j.u > static_cast<std::uint64_t>(max)) return Fail(err, "integer out of range");
        v = static_cast<std::int64_t>(j.u);
        break;
    }
    case Scalar::Type::Float: {
        // A float without a fraction (3.0) is taken: some tools write every number as a float.
        double d = j.d;
        if (!std::isfinite(d) || std::trunc(d) != d) return Fail(err, "expected integer");
        if (d < -0x1p63 || d >= 0x1p63) return Fail(err, "integer out of range");
        v = static_cast<std::int64_t>(d);
        break;
    }
    case Scalar::Type::String: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected integer");
        std::errc ec = ParseWhole(NumericText(j.s), v);
        if (ec == std::errc::result_out_of_range) return Fail(err, "integer out of range");
        if (ec != std::errc()) return Fail(err, "expected integer");
        break;
    }
    default:
        return Fail(err, "expected integer");
    }
    if (v < min || v > max) return Fail(err, "integer out of range");
    out = v;
    return true;
}

bool CheckUnsigned(const Scalar& j, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err) {
    std::uint64_t v = 0;
    switch (j.type) {
    case Scalar::Type::Signed: {
        if (j.i < 0) return Fail(err, "integer out of range");
        v = static_cast<std::uint64_t>(j.i);
        break;
    }
    case Scalar::Type::Unsigned:
        v = j.u;
        break;
    case Scalar::Type::Float: {
        double d = j.d;
        if (!std::isfinite(d) || std::trunc(d) != d) return Fail(err, "expected integer");
        if (d < 0 || d >= 0x1p64) return Fail(err, "integer out of range");
        v = static_cast<std::uint64_t>(d);
        break;
    }
    case Scalar::Type::String: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected integer");
        std::errc ec = ParseWhole(NumericText(j.s), v);
        if (ec == std::errc::result_out_of_range) return Fail(err, "integer out of range");
        if (ec != std::errc()) return Fail(err, "expected integer");
        break;
    }
    default:
        return Fail(err, "expected integer");
    }
    if (v > max) return Fail(err, "integer out of range");
    out = v;
    return true;
}

bool CheckDouble(const Scalar& j, double& out, unsigned flags, ReadError& err) {
    switch (j.type) {
    case Scalar::Type::Signed:
        out = static_cast<double>(j.i);
        return true;
    case Scalar::Type::Unsigned:
        out = static_cast<double>(j.u);
        return true;
    case Scalar::Type::Float:
        out = j.d;
        return true;
    case Scalar::Type::String: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected number");
        double d = 0;
        std::errc ec = ParseWhole(NumericText(j.s), d);
        if (ec == std::errc::result_out_of_range) return Fail(err, "number out of range");
        // from_chars also takes "inf" and "nan", which no server number is.
        if (ec != std::errc() || !std::isfinite(d)) return Fail(err, "expected number");
        out = d;
        return true;
    }
    default:
        return Fail(err, "expected number");
    }
}

bool CheckFloat(const Scalar& j, float& out, unsigned flags, ReadError& err) {
    double d = 0;
    if (!CheckDouble(j, d, flags, err)) return false;
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Fail(err, "number out of range");
    out = static_cast<float>(d);
    return true;
}

} // namespace

namespace json_detail {

bool ReadSigned(const Json& j, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags,
                ReadError& err) {
    return CheckSigned(ScalarOf(j), min, max, out, flags, err);
}
bool ReadUnsigned(const Json& j, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err) {
    return CheckUnsigned(ScalarOf(j), max, out, flags, err);
}
bool ReadDouble(const Json& j, double& out, unsigned flags, ReadError& err) {
    return CheckDouble(ScalarOf(j), out, flags, err);
}
bool ReadFloat(const Json& j, float& out, unsigned flags, ReadError& err) {
    return CheckFloat(ScalarOf(j), out, flags, err);
}

bool ReadBool(const Json& j, bool& out, ReadError& err) {
    if (!j.is_boolean()) return Fail(err, "expected boolean");
    out = j.get_ref<const Json::boolean_t&>();
    return true;
}

bool ReadString(const Json& j, std::string& out, ReadError& err) {
    if (!j.is_string()) return Fail(err, "expected string");
    out = j.get_ref<const Json::string_t&>();
    return true;
}

bool ExpectArray(const Json& j, ReadError& err) { return j.is_array() || Fail(err, "expected array"); }

bool ExpectObject(const Json& j, ReadError& err) { return j.is_object() || Fail(err, "expected object"); }

Json WriteFloat(float value) {
    // Write the shortest text that reads back as this float (1.1f as 1.1, not 1.100000023841858).
    if (!std::isfinite(value)) return Json(nullptr);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    double d = static_cast<double>(value);
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return Json(d);
}

} // namespace json_detail

// ---- budgets ----------------------------------------------------------------------------

namespace json_detail {
thread_local std::size_t readWork = 0;
}

std::size_t JsonReadWork() { return json_detail::readWork; }

bool JsonBudgetCounter::Bytes(std::size_t size) {
    if (size <= budget_.maxBytes) return true;
    error_ = "JSON text of " + std::to_string(size) + " bytes is above the limit of " +
             std::to_string(budget_.maxBytes);
    return false;
}

bool JsonBudgetCounter::Exceeded(const char* what, std::size_t limit) {
    if (error_.empty()) error_ = "JSON document holds more than " + std::to_string(limit) + " " + what;
    return false;
}

bool JsonBudgetCounter::Deep() {
    // Copying and writing values recurse, and no record nests this far.
    if (error_.empty()) error_ = "JSON nested deeper than " + std::to_string(budget_.maxDepth) + " levels";
    return false;
}

// ---- the stream ---------------------------------------------------------------------------

namespace json_detail {

// simdjson's on-demand parser over the text wrapped as "[text]": every value, the root
// included, is then an array element, and the text is one JSON value exactly when the wrapper
// holds one element and nothing follows it.
class Input {
public:
    explicit Input(const JsonBudget& budget) : counter(budget) {}

    struct Frame {
        bool object = false;
        bool started = false;
        bool counted = true;  // the wrapper is no level of the document
        od::array_iterator element, elementsEnd;
        od::object_iterator member, membersEnd;
    };

    od::parser parser;
    simdjson::padded_string text;
    od::document doc;
    od::value current;
    std::vector<Frame> frames;
    JsonBudgetCounter counter;
};

namespace {

bool Malformed(ReadError& err, simdjson::error_code code) {
    err.document = true;
    err.path.clear();
    err.what = std::string("JSON parse error: ") + simdjson::error_message(code);
    return false;
}

bool OverBudget(Input& in, ReadError& err) {
    err.document = true;
    err.path.clear();
    err.what = in.counter.error();
    return false;
}

// Integers beyond 64 bits are read as the nearest double, as a parsed value holds them.
bool BigInteger(std::string_view token, double& out) {
    std::size_t i = token.starts_with('-') ? 1 : 0;
    if (i == token.size()) return false;
    for (std::size_t k = i; k < token.size(); ++k)
        if (token[k] < '0' || token[k] > '9') return false;
    if (token.size() > i + 1 && token[i] == '0') return false;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
    return ec == std::errc() && end == token.data() + token.size() && std::isfinite(out);
}

bool NumberOf(od::value& value, Scalar& out, ReadError& err) {
    std::string_view token = value.raw_json_token();
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
        token.remove_suffix(1);
    od::number number;
    if (simdjson::error_code code = value.get_number().get(number)) {
        if (code == simdjson::NUMBER_ERROR && BigInteger(token, out.d)) {
            out.type = Scalar::Type::Float;
            return true;
        }
        return Malformed(err, code);
    }
    switch (number.get_number_type()) {
    case od::number_type::signed_integer:
        out.type = Scalar::Type::Signed;
        out.i = number.get_int64();
        break;
    case od::number_type::unsigned_integer:
        out.type = Scalar::Type::Unsigned;
        out.u = number.get_uint64();
        break;
    default: {
        // simdjson reads a fraction after 18 or more integer digits as 0; the validated token is
        // read again exactly.
        // Past the range of a double (an underflow) simdjson's own value stands.
        out.type = Scalar::Type::Float;
        double exact = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), exact);
        out.d = ec == std::errc() && end == token.data() + token.size() ? exact : number.get_double();
        break;
    }
    }
    return true;
}

bool KindOf(od::value& value, Kind& kind, ReadError& err) {
    od::json_type type;
    if (simdjson::error_code code = value.type().get(type)) return Malformed(err, code);
    switch (type) {
    case od::json_type::array: kind = Kind::Array; return true;
    case od::json_type::object: kind = Kind::Object; return true;
    case od::json_type::number: kind = Kind::Number; return true;
    case od::json_type::string: kind = Kind::String; return true;
    case od::json_type::boolean: kind = Kind::Boolean; return true;
    case od::json_type::null: kind = Kind::Null; return true;
    }
    return Malformed(err, simdjson::TAPE_ERROR);
}

// The scalar the current value holds, or Other for what is not a number or a string.
bool ScalarIn(Input& in, Scalar& out, ReadError& err) {
    Kind kind{};
    if (!KindOf(in.current, kind, err)) return false;
    if (kind == Kind::Number) return NumberOf(in.current, out, err);
    if (kind == Kind::String) {
        if (simdjson::error_code code = in.current.get_string().get(out.s)) return Malformed(err, code);
        out.type = Scalar::Type::String;
        return true;
    }
    out.type = Scalar::Type::Other;
    return InSkip(in, err);
}

// Builds the value as ParseJson's result holds it. A repeated key keeps its first place and
// takes the last value; past a few members the keys are found through a hash index.
bool Build(Input& in, od::value& value, Json& out, ReadError& err) {
    Kind kind{};
    if (!KindOf(value, kind, err)) return false;
    switch (kind) {
    case Kind::Null: {
        bool null = false;
        if (simdjson::error_code code = value.is_null().get(null)) return Malformed(err, code);
        if (!null) return Malformed(err, simdjson::N_ATOM_ERROR);
        out = nullptr;
        return true;
    }
    case Kind::Boolean: {
        bool b = false;
        if (simdjson::error_code code = value.get_bool().get(b)) return Malformed(err, code);
        out = b;
        return true;
    }
    case Kind::Number: {
        Scalar number;
        if (!NumberOf(value, number, err)) return false;
        // As a parsed value holds numbers: negative integers signed, the others unsigned.
        if (number.type == Scalar::Type::Float) out = number.d;
        else if (number.type == Scalar::Type::Unsigned) out = number.u;
        else if (number.i >= 0) out = static_cast<std::uint64_t>(number.i);
        else out = number.i;
        return true;
    }
    case Kind::String: {
        std::string_view text;
        if (simdjson::error_code code = value.get_string().get(text)) return Malformed(err, code);
        out = std::string(text);
        return true;
    }
    case Kind::Array: {
        if (!in.counter.Enter()) return OverBudget(in, err);
        od::array array;
        if (simdjson::error_code code = value.get_array().get(array)) return Malformed(err, code);
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        for (auto element : array) {
            od::value child;
            if (simdjson::error_code code = element.get(child)) return Malformed(err, code);
            if (!in.counter.Value()) return OverBudget(in, err);
            if (!Build(in, child, items.emplace_back(), err)) return false;
        }
        in.counter.Leave();
        return true;
    }
    case Kind::Object: {
        if (!in.counter.Enter()) return OverBudget(in, err);
        od::object object;
        if (simdjson::error_code code = value.get_object().get(object)) return Malformed(err, code);
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        constexpr std::size_t kIndexFrom = 16;
        std::vector<std::string_view> keys;  // views into the parser's buffer, which outlives this
        std::unordered_map<std::string_view, std::size_t> index;
        for (auto member : object) {
            od::field field;
            if (simdjson::error_code code = std::move(member).get(field)) return Malformed(err, code);
            std::string_view key;
            if (simdjson::error_code code = field.unescaped_key().get(key)) return Malformed(err, code);
            if (!in.counter.Member() || !in.counter.Value()) return OverBudget(in, err);
            std::size_t at = keys.size();
            if (keys.size() < kIndexFrom) {
                for (std::size_t i = 0; i < keys.size(); ++i)
                    if (keys[i] == key) at = i;
                readWork += keys.size();
            } else {
                if (index.empty()) {
                    for (std::size_t i = 0; i < keys.size(); ++i) index.emplace(keys[i], i);
                    readWork += keys.size();
                }
                const auto [slot, added] = index.emplace(key, keys.size());
                at = slot->second;
                ++readWork;
            }
            if (at == keys.size()) {
                keys.push_back(key);
                members.emplace_back(std::string(key), nullptr);
            }
            Json& target = (members.begin() + static_cast<std::ptrdiff_t>(at))->second;
            target = nullptr;
            if (!Build(in, field.value(), target, err)) return false;
        }
        in.counter.Leave();
        return true;
    }
    }
    return Malformed(err, simdjson::TAPE_ERROR);
}

// Reads every part of the value to check it, keeping nothing.
bool Skip(Input& in, od::value& value, ReadError& err) {
    Kind kind{};
    if (!KindOf(value, kind, err)) return false;
    switch (kind) {
    case Kind::Null: {
        bool null = false;
        if (simdjson::error_code code = value.is_null().get(null)) return Malformed(err, code);
        return null || Malformed(err, simdjson::N_ATOM_ERROR);
    }
    case Kind::Boolean: {
        bool b = false;
        if (simdjson::error_code code = value.get_bool().get(b)) return Malformed(err, code);
        return true;
    }
    case Kind::Number: {
        Scalar number;
        return NumberOf(value, number, err);
    }
    case Kind::String: {
        std::string_view text;
        if (simdjson::error_code code = value.get_string().get(text)) return Malformed(err, code);
        return true;
    }
    case Kind::Array: {
        if (!in.counter.Enter()) return OverBudget(in, err);
        od::array array;
        if (simdjson::error_code code = value.get_array().get(array)) return Malformed(err, code);
        for (auto element : array) {
            od::value child;
            if (simdjson::error_code code = element.get(child)) return Malformed(err, code);
            if (!in.counter.Value()) return OverBudget(in, err);
            if (!Skip(in, child, err)) return false;
        }
        in.counter.Leave();
        return true;
    }
    case Kind::Object: {
        if (!in.counter.Enter()) return OverBudget(in, err);
        od::object object;
        if (simdjson::error_code code = value.get_object().get(object)) return Malformed(err, code);
        for (auto member : object) {
            od::field field;
            if (simdjson::error_code code = std::move(member).get(field)) return Malformed(err, code);
            std::string_view key;
            if (simdjson::error_code code = field.unescaped_key().get(key)) return Malformed(err, code);
            if (!in.counter.Member() || !in.counter.Value()) return OverBudget(in, err);
            if (!Skip(in, field.value(), err)) return false;
        }
        in.counter.Leave();
        return true;
    }
    }
    return Malformed(err, simdjson::TAPE_ERROR);
}

} // namespace

bool InKind(Input& in, Kind& kind, ReadError& err) { return KindOf(in.current, kind, err); }

bool InNull(Input& in, ReadError& err) { return Skip(in, in.current, err); }

bool InSigned(Input& in, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags, ReadError& err) {
    Scalar v;
    return ScalarIn(in, v, err) && CheckSigned(v, min, max, out, flags, err);
}

bool InUnsigned(Input& in, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err) {
    Scalar v;
    return ScalarIn(in, v, err) && CheckUnsigned(v, max, out, flags, err);
}

bool InDouble(Input& in, double& out, unsigned flags, ReadError& err) {
    Scalar v;
    return ScalarIn(in, v, err) && CheckDouble(v, out, flags, err);
}

bool InFloat(Input& in, float& out, unsigned flags, ReadError& err) {
    Scalar v;
    return ScalarIn(in, v, err) && CheckFloat(v, out, flags, err);
}

bool InBool(Input& in, bool& out, ReadError& err) {
    Kind kind{};
    if (!KindOf(in.current, kind, err)) return false;
    if (kind != Kind::Boolean) return InSkip(in, err) && Fail(err, "expected boolean");
    if (simdjson::error_code code = in.current.get_bool().get(out)) return Malformed(err, code);
    return true;
}

bool InString(Input& in, std::string& out, ReadError& err) {
    Kind kind{};
    if (!KindOf(in.current, kind, err)) return false;
    if (kind != Kind::String) return InSkip(in, err) && Fail(err, "expected string");
    std::string_view text;
    if (simdjson::error_code code = in.current.get_string().get(text)) return Malformed(err, code);
    out.assign(text);
    return true;
}

bool InJson(Input& in, Json& out, ReadError& err) { return Build(in, in.current, out, err); }

bool InSkip(Input& in, ReadError& err) { return Skip(in, in.current, err); }

bool InBeginArray(Input& in, ReadError& err) {
    Kind kind{};
    if (!KindOf(in.current, kind, err)) return false;
    if (kind != Kind::Array) return InSkip(in, err) && Fail(err, "expected array");
    if (!in.counter.Enter()) return OverBudget(in, err);
    od::array array;
    if (simdjson::error_code code = in.current.get_array().get(array)) return Malformed(err, code);
    Input::Frame& frame = in.frames.emplace_back();
    if (simdjson::error_code code = array.begin().get(frame.element)) return Malformed(err, code);
    if (simdjson::error_code code = array.end().get(frame.elementsEnd)) return Malformed(err, code);
    return true;
}

bool InNextElement(Input& in, bool& more, ReadError& err) {
    Input::Frame& frame = in.frames.back();
    if (frame.started) ++frame.element;
    frame.started = true;
    if (!(frame.element != frame.elementsEnd)) {
        if (frame.counted) in.counter.Leave();
        in.frames.pop_back();
        more = false;
        return true;
    }
    if (simdjson::error_code code = (*frame.element).get(in.current)) return Malformed(err, code);
    if (!in.counter.Value()) return OverBudget(in, err);
    more = true;
    return true;
}

bool InBeginObject(Input& in, ReadError& err) {
    Kind kind{};
    if (!KindOf(in.current, kind, err)) return false;
    if (kind != Kind::Object) return InSkip(in, err) && Fail(err, "expected object");
    if (!in.counter.Enter()) return OverBudget(in, err);
    od::object object;
    if (simdjson::error_code code = in.current.get_object().get(object)) return Malformed(err, code);
    Input::Frame& frame = in.frames.emplace_back();
    frame.object = true;
    if (simdjson::error_code code = object.begin().get(frame.member)) return Malformed(err, code);
    if (simdjson::error_code code = object.end().get(frame.membersEnd)) return Malformed(err, code);
    return true;
}

bool InNextMember(Input& in, bool& more, std::string_view& key, ReadError& err) {
    Input::Frame& frame = in.frames.back();
    if (frame.started) ++frame.member;
    frame.started = true;
    if (!(frame.member != frame.membersEnd)) {
        in.counter.Leave();
        in.frames.pop_back();
        more = false;
        return true;
    }
    od::field field;
    if (simdjson::error_code code = (*frame.member).get(field)) return Malformed(err, code);
    if (simdjson::error_code code = field.unescaped_key().get(key)) return Malformed(err, code);
    if (!in.counter.Member() || !in.counter.Value()) return OverBudget(in, err);
    in.current = field.value();
    more = true;
    return true;
}

std::size_t InLevel(const Input& in) { return in.frames.size(); }

bool InFinishTo(Input& in, std::size_t level, ReadError& err) {
    while (in.frames.size() > level) {
        bool more = false;
        std::string_view key;
        if (!(in.frames.back().object ? InNextMember(in, more, key, err) : InNextElement(in, more, err))) return false;
        if (more && !InSkip(in, err)) return false;
    }
    return true;
}

bool InDocument(std::string_view text, const JsonBudget& budget, bool (*read)(Input&, void*, ReadError&),
                void* target, ReadError& err) {
    Input in(budget);
    if (!in.counter.Bytes(text.size())) return OverBudget(in, err);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark, as editors write
    // The text ends at a NUL byte, which valid JSON never holds: files padded with NULs read
    // as the text before them.
    text = text.substr(0, text.find('\0'));
    // One allocation for the wrapped copy and simdjson's padding.
    in.text = simdjson::padded_string(text.size() + 2);
    char* at = in.text.data();
    at[0] = '[';
    std::memcpy(at + 1, text.data(), text.size());
    at[text.size() + 1] = ']';
    if (simdjson::error_code code = in.parser.allocate(in.text.size(), budget.maxDepth + 2)) return Malformed(err, code);
    if (simdjson::error_code code = in.parser.iterate(in.text).get(in.doc)) return Malformed(err, code);
    od::array wrapper;
    if (simdjson::error_code code = in.doc.get_array().get(wrapper)) return Malformed(err, code);
    Input::Frame& frame = in.frames.emplace_back();
    frame.counted = false;
    if (simdjson::error_code code = wrapper.begin().get(frame.element)) return Malformed(err, code);
    if (simdjson::error_code code = wrapper.end().get(frame.elementsEnd)) return Malformed(err, code);
    bool more = false;
    if (!InNextElement(in, more, err)) return false;
    if (!more) return Malformed(err, simdjson::EMPTY);
    if (!read(in, target, err)) return false;
    if (!InNextElement(in, more, err)) return false;
    if (more) return Malformed(err, simdjson::TRAILING_CONTENT);
    const char* rest = nullptr;
    if (!in.doc.current_location().get(rest)) return Malformed(err, simdjson::TRAILING_CONTENT);
    return true;
}

} // namespace json_detail

JsonResult<Json> ParseJson(std::string_view text, const JsonBudget& budget) {
    try {
        Json result;
        json_detail::ReadError err;
        auto read = [](json_detail::Input& in, void* target, json_detail::ReadError& e) {
            return json_detail::InJson(in, *static_cast<Json*>(target), e);
        };
        if (!json_detail::InDocument(text, budget, read, &result, err)) return JsonResult<Json>::Fail(err.Text());
        return JsonResult<Json>::Ok(std::move(result));
    } catch (const std::exception& e) {
        return JsonResult<Json>::Fail(e.what());
    }
}

std::string DumpJson(const Json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

} // namespace engine
