#pragma once
// The levels the server marks hard, and the start booster it recommends for each. The
// list comes with the game data ("hardLevelList"), from the server or from the cache, so
// it is known offline as well; until then no level is hard.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "core/records/HardLevelRecords.h"
#include "engine/Json.h"

class HardLevelManager : public Singleton<HardLevelManager> {
public:
    std::vector<HardLevelInfo> listInfos;

    // Takes the game data's list; none (a record without the list) keeps the one held.
    void Initialize(const std::vector<HardLevelInfo>* rawData);

    bool IsHardLevel(int level) const { return GetHardLevelInfo(level) != nullptr; }
    // The first entry for the level; null when it is not hard.
    const HardLevelInfo* GetHardLevelInfo(int level) const;

    // Developer builds log the list; live builds log nothing.
    void PrintHardLevel() const;

protected:
    void Awake() override;
};
