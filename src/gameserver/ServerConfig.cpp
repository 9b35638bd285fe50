/*
 * Answers the settings that have a fallback: each method returns the configured value when there
 * is one, else the system clock, the build's folder or empty game data.
 */
#include "gameserver/ServerConfig.h"

#include <chrono>

#include "gameserver/GameData.h"

namespace gameserver {

std::int64_t ServerConfig::Now() const {
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::filesystem::path ServerConfig::Assets() const {
    if (!assetDir.empty()) return assetDir;
    return DORVANE_ASSET_DIR;
}

std::filesystem::path ServerConfig::GeneratedAssets() const {
    if (!generatedAssetDir.empty()) return generatedAssetDir;
    return DORVANE_GENERATED_ASSET_DIR;
}

const GameData& ServerConfig::Data() const {
    // Static, so the returned reference stays valid after the call.
    static const GameData kEmpty;
    return data ? *data : kEmpty;
}

} // namespace gameserver
