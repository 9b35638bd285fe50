#pragma once
// The board-shake table: how long, how hard and after what delay each kind of blast jolts the
// board. Content data, kept as the built-in resource "Board/ShakeBoardData".
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Json.h"

// One row of the table: the shake of one ShakeType.
struct ShakeInfo {
    std::int32_t target = 0;   // the ShakeType this row describes
    float delay = 0.f;         // seconds before the first jolt
    float duration = 0.f;      // seconds of shaking
    float shakeFactor_x = 0.f; // largest horizontal offset of a jolt, in the targets' local units
    float shakeFactor_y = 0.f; // largest vertical offset

    DORVANE_RECORD(ShakeInfo, target, delay, duration, shakeFactor_x, shakeFactor_y)
};

struct ShakeBoardData {
    static constexpr std::string_view kResourceName = "Board/ShakeBoardData";

    float shakeFrequency = 0.f; // seconds between two jolts
    std::vector<ShakeInfo> shakeInfos;

    DORVANE_RECORD(ShakeBoardData, shakeFrequency, shakeInfos)

    // The first row for `type`, or null: that kind does not shake the board.
    const ShakeInfo* Find(std::int32_t type) const;

    // The table from the built-in resources. A missing or unreadable table is logged and
    // read as an empty one, so blasts simply don't shake.
    static engine::JsonResult<ShakeBoardData> Load(std::string_view resourceName = kResourceName);
    static ShakeBoardData LoadOrEmpty(std::string_view resourceName = kResourceName);
};
