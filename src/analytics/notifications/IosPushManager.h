#pragma once
// Whether and when to ask the player for permission to send notifications. The four checks are
// the hooks the level clear, the clear popup's close and the life shops ask; on this desktop
// build they all answer false and nothing fetches the ask settings from the server, so the
// prompt opens only when popup 70 is taken from a queue.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/Json.h"

// One occasion to ask, as the server sends it, with the two device-side counters.
struct IosPushSettingInfo {
    enum class Type : int { LOADING = 0, LEVEL_CLEAR = 1, EARLY_LEVEL_CLEAR = 2, NO_MORE_LIFE = 3, LAST_LEVEL_CLEAR = 4 };

    int nid = 0;
    int is_activated = 0; // 1: the entry is in force
    int type = 0;         // Type
    int min_level = 0;
    int repeat_con = 0;   // 0: ask only once
    int interval_con = 0;
    int end_con = 0;      // asks after which the entry is finished
    int started_level = 0; // device-side: the level at which the entry started
    int showCount = 0;     // device-side: times asked
    DORVANE_RECORD(IosPushSettingInfo, nid, is_activated, type, min_level, repeat_con, interval_con, end_con,
                   started_level, showCount)

    // "PUSH_{nid}_{type}".
    std::string GetKey() const;
    // "{started_level}_{showCount}".
    std::string GetValue() const;
    // Reads the stored counters; a missing or unreadable value leaves them as they are.
    void Load();
    void Save() const;
};

// The reply of "get_push_setting".
struct IosPushSettings {
    bool success = false;
    std::vector<IosPushSettingInfo> result;
    DORVANE_RECORD(IosPushSettings, success, result)

    // Saves every entry in force.
    void SaveAll() const;
};

class IosPushManager : public Singleton<IosPushManager> {
public:
    // The permission event's record. Nothing changes the first four: they go out as they are.
    struct AppEvtInfo {
        int nid = 0;
        int levelNumber = 0;
        std::string location = "ETC";
        int viewCount = 0;
        int allowed = 0; // 1: the player said yes
    };

    // The moments at which the prompt may be offered.
    enum class Occasion { EarlyLevelClear, LevelClear, LastLevelClear, NoMoreHeart };
    // Tests answer the checks through this hook (level 0 for NoMoreHeart); the game never sets it.
    static inline std::function<bool(Occasion, int level)> checkAnswerForTest;

    IosPushSettings settings;
    bool bAsked = false; // a prompt was counted in this run
    AppEvtInfo appevt;

    // Once, from the boot scene; nothing to set up on this platform.
    static void Initialize();

    // Whether to offer the prompt now. All false on this platform (unless a test answers).
    bool CheckEarlyLevelClearPushAsking(int level) const;
    bool CheckLevelClearPushAsking(int level) const;
    bool CheckLastLevelClearPushAsking(int level) const;
    bool CheckNoMoreHeartPushAsking() const;

    // The player said yes: notifications are set up and "IOS_PUSH_ASKED" is stored.
    void ShowSystemAskingPopup();
    bool IsAsked() const;
    // Counts one ask of the entry and saves it; an entry asked only once is finished by it.
    void OnAsk(IosPushSettingInfo& entry);
    // The server's ask settings as JSON text; unreadable text leaves no settings.
    void UpdateValue(std::string_view text);

protected:
    void Awake() override;
};
