/*
 * Keeps its own copy of the hard-level list across scene changes and answers lookups by level with
 * a linear search.
 */
#include "session/HardLevelManager.h"

#include <algorithm>

#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"

void HardLevelManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void HardLevelManager::Initialize(const std::vector<HardLevelInfo>* rawData) {
    // A given list replaces the old one whole, so an empty list clears it, while null leaves it
    // alone.
    if (rawData) listInfos = *rawData;
}

const HardLevelInfo* HardLevelManager::GetHardLevelInfo(int level) const {
    const auto found = std::find_if(listInfos.begin(), listInfos.end(),
                                    [level](const HardLevelInfo& info) { return info.gid == level; });
    // Points into listInfos, so it must not be held across a later Initialize.
    return found == listInfos.end() ? nullptr : &*found;
}

void HardLevelManager::PrintHardLevel() const {
    const Version_PL* version = Version_PL::Instance();
    if (!version || !version->isDevVersion) return;
    engine::Debug::Log("--- Hard Level List ---");
    for (const HardLevelInfo& info : listInfos)
        engine::Debug::Log(engine::Format("Level {0} - item {1}", info.gid, info.best_iid));
    engine::Debug::Log("--- End ---");
}
