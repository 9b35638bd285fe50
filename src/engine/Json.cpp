#include "engine/Json.h"

#include <charconv>
#include <cstring>

namespace engine {

namespace {

// Deeper documents are refused: copying and writing values recurse, and no record nests this far.
constexpr std::size_t kMaxDepth = 512;

// Builds the value like the library's own parser, but counts nesting and keeps the error text
// instead of throwing.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(Json& result) : dom_(result, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
    bool end_object() { return Leave() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
    bool end_array() { return Leave() && dom_.end_array(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error_ = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix; the rest says where and why.
        if (error_.rfind("[json.exception.", 0) == 0) {
            std::size_t close = error_.find("] ");
            if (close != std::string::npos) error_.erase(0, close + 2);
        }
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool Enter() {
        if (++depth_ <= kMaxDepth) return true;
        error_ = "JSON nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    bool Leave() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
    std::string error_;
};

// Numeric text as the game's own parsing takes it: optional sign, nothing around it.
std::string_view NumericText(const Json& j) {
    std::string_view s = j.get_ref<const Json::string_t&>();
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    return s;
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
    if (path.empty() || path[0] == '[') path.insert(0, key);
    else path.insert(0, std::string(key) + ".");
}

void ReadError::PrependIndex(std::size_t index) {
    std::string segment = "[" + std::to_string(index) + "]";
    if (path.empty() || path[0] == '[') path.insert(0, segment);
    else path.insert(0, segment + ".");
}

void ReadError::PrependMapKey(std::string_view key) {
    std::string segment = "[\"" + std::string(key) + "\"]";
    if (path.empty() || path[0] == '[') path.insert(0, segment);
    else path.insert(0, segment + ".");
}

std::string ReadError::Text() const { return path.empty() ? what : path + ": " + what; }

} // namespace json_detail

JsonResult<Json> ParseJson(std::string_view text) {
    try {
        Json result;
        DepthLimitedBuilder builder(result);
        if (!Json::sax_parse(text.data(), text.data() + text.size(), &builder))
            return JsonResult<Json>::Fail(builder.error().empty() ? "malformed JSON" : builder.error());
        return JsonResult<Json>::Ok(std::move(result));
    } catch (const std::exception& e) {
        return JsonResult<Json>::Fail(e.what());
    }
}

std::string DumpJson(const Json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

namespace json_detail {

const Json* FindMember(const Json::object_t& obj, std::size_t& next, std::string_view key) {
    if (next < obj.size()) {
        const auto& guess = *(obj.begin() + static_cast<std::ptrdiff_t>(next));
        if (guess.first == key) {
            ++next;
            return &guess.second;
        }
    }
    for (std::size_t i = 0; i < obj.size(); ++i) {
        const auto& member = *(obj.begin() + static_cast<std::ptrdiff_t>(i));
        if (member.first == key) {
            next = i + 1;
            return &member.second;
        }
    }
    return nullptr;
}

bool ReadSigned(const Json& j, std::int64_t min, std::int64_t max, std::int64_t& out, unsigned flags,
                ReadError& err) {
    std::int64_t v = 0;
    switch (j.type()) {
    case Json::value_t::number_integer:
        v = j.get_ref<const Json::number_integer_t&>();
        break;
    case Json::value_t::number_unsigned: {
        std::uint64_t u = j.get_ref<const Json::number_unsigned_t&>();
        if (u > static_cast<std::uint64_t>(max)) return Fail(err, "integer out of range");
        v = static_cast<std::int64_t>(u);
        break;
    }
    case Json::value_t::number_float: {
        // A float without a fraction (3.0) is taken: some tools write every number as a float.
        double d = j.get_ref<const Json::number_float_t&>();
        if (!std::isfinite(d) || std::trunc(d) != d) return Fail(err, "expected integer");
        if (d < -0x1p63 || d >= 0x1p63) return Fail(err, "integer out of range");
        v = static_cast<std::int64_t>(d);
        break;
    }
    case Json::value_t::string: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected integer");
        std::errc ec = ParseWhole(NumericText(j), v);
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

bool ReadUnsigned(const Json& j, std::uint64_t max, std::uint64_t& out, unsigned flags, ReadError& err) {
    std::uint64_t v = 0;
    switch (j.type()) {
    case Json::value_t::number_integer: {
        std::int64_t s = j.get_ref<const Json::number_integer_t&>();
        if (s < 0) return Fail(err, "integer out of range");
        v = static_cast<std::uint64_t>(s);
        break;
    }
    case Json::value_t::number_unsigned:
        v = j.get_ref<const Json::number_unsigned_t&>();
        break;
    case Json::value_t::number_float: {
        double d = j.get_ref<const Json::number_float_t&>();
        if (!std::isfinite(d) || std::trunc(d) != d) return Fail(err, "expected integer");
        if (d < 0 || d >= 0x1p64) return Fail(err, "integer out of range");
        v = static_cast<std::uint64_t>(d);
        break;
    }
    case Json::value_t::string: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected integer");
        std::errc ec = ParseWhole(NumericText(j), v);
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

bool ReadDouble(const Json& j, double& out, unsigned flags, ReadError& err) {
    switch (j.type()) {
    case Json::value_t::number_integer:
        out = static_cast<double>(j.get_ref<const Json::number_integer_t&>());
        return true;
    case Json::value_t::number_unsigned:
        out = static_cast<double>(j.get_ref<const Json::number_unsigned_t&>());
        return true;
    case Json::value_t::number_float:
        out = j.get_ref<const Json::number_float_t&>();
        return true;
    case Json::value_t::string: {
        if (!(flags & static_cast<unsigned>(JsonFieldFlag::NumericString))) return Fail(err, "expected number");
        double d = 0;
        std::errc ec = ParseWhole(NumericText(j), d);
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

bool ReadFloat(const Json& j, float& out, unsigned flags, ReadError& err) {
    double d = 0;
    if (!ReadDouble(j, d, flags, err)) return false;
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return Fail(err, "number out of range");
    out = static_cast<float>(d);
    return true;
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

} // namespace engine
