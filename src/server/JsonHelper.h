#pragma once
// Reading a top-level JSON array of records: a server reply. The text is streamed straight
// into the rows, within the budget of a reply.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Json.h"

class JsonHelper {
public:
    // Far above the largest reply the server sends (the game-init record and the level
    // batches stay well under a megabyte).
    static constexpr engine::JsonBudget kReplyBudget = engine::JsonBudget::ForBytes(std::size_t{16} << 20);

    // The reply's records. A failed result means unreadable (not JSON, not an array, rows of
    // the wrong shape, past the budget); an empty optional means readable JSON with no array (null).
    template <class T>
    static engine::JsonResult<std::optional<std::vector<T>>> FromJson(std::string_view text) {
        return engine::FromJson<std::optional<std::vector<T>>>(text, kReplyBudget);
    }
};
