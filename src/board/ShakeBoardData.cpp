/*
 * Reads the shake table from a text resource and finds its rows by kind. Load hands a failed read
 * or parse on as an error, while LoadOrEmpty logs it and gives a default table, in which Find has
 * no row to return.
 */
#include "board/ShakeBoardData.h"

#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/Resources.h"

// The pointer aims into shakeInfos, so it lasts only while this table lives and the vector is
// unchanged.
const ShakeInfo* ShakeBoardData::Find(std::int32_t type) const {
    for (const ShakeInfo& info : shakeInfos)
        if (info.target == type) return &info;
    return nullptr;
}

engine::JsonResult<ShakeBoardData> ShakeBoardData::Load(std::string_view resourceName) {
    engine::TextResult text = engine::Resources::LoadText(resourceName);
    if (!text) return engine::JsonResult<ShakeBoardData>::Fail(text.error());
    return engine::FromJson<ShakeBoardData>(text.value());
}

ShakeBoardData ShakeBoardData::LoadOrEmpty(std::string_view resourceName) {
    engine::JsonResult<ShakeBoardData> loaded = Load(resourceName);
    if (loaded) return std::move(loaded).value();
    engine::Debug::LogError("[BoardShaker] shake table '" + std::string(resourceName) +
                            "' unreadable (" + loaded.error() + "); the board will not shake");
    return {};
}
