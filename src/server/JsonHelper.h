#pragma once
// Reading a top-level JSON array of records. The record reader reads objects only, so the
// array becomes the "Items" member of a wrapper record. The array is parsed first and then
// placed in the wrapper as a value: splicing the reply text into a wrapper text would let a
// reply add members of its own to the wrapper.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Json.h"

class JsonHelper {
public:
    template <class T>
    struct Wrapper {
        std::optional<std::vector<T>> Items;   // none when the reply holds null
        DORVANE_RECORD(Wrapper, Items)
    };

    // The reply's records. A failed result means unreadable (not JSON, not an array, rows of
    // the wrong shape); an empty optional means readable JSON with no array (null).
    template <class T>
    static engine::JsonResult<std::optional<std::vector<T>>> FromJson(std::string_view text) {
        using Result = engine::JsonResult<std::optional<std::vector<T>>>;
        engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
        if (!parsed.ok()) return Result::Fail(parsed.error());
        engine::Json wrapper = engine::Json::object();
        wrapper["Items"] = std::move(parsed).value();
        engine::JsonResult<Wrapper<T>> read = engine::FromJsonValue<Wrapper<T>>(wrapper);
        if (!read.ok()) return Result::Fail(read.error());
        return Result::Ok(std::move(read).value().Items);
    }
};
