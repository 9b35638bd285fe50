/*
 * Keeps the rules for when to ask about notifications and how often each has been used, and
 * carries out the player's consent. UpdateValue reads the rules from JSON, merges in the progress
 * stored on the device and drops entries that are used up. OnAsk advances one entry and saves it,
 * so the next UpdateValue sees the new count. The Check methods do not consult these entries; they
 * return false unless a test hook answers.
 */
#include "analytics/notifications/IosPushManager.h"

#include <algorithm>
#include <optional>

#include "analytics/notifications/LocalPushManager.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "social/FacebookManager.h"

// ---- the ask settings ----

std::string IosPushSettingInfo::GetKey() const { return engine::Format("PUSH_{0}_{1}", nid, type); }

// Must stay in step with Load, which splits at '_' and expects the level first: level 12 shown
// twice is stored as "12_2".
std::string IosPushSettingInfo::GetValue() const { return engine::Format("{0}_{1}", started_level, showCount); }

void IosPushSettingInfo::Load() {
    const std::string stored = engine::Prefs::GetString(GetKey());
    // Nothing stored yet, so the entry keeps the values it came with.
    if (stored.empty()) return;
    const std::vector<std::string_view> parts = NumberText::Split(stored, '_');
    // Both numbers are parsed before either field is written, so a value such as "12_x" cannot
    // leave the entry half updated. Parts after the second are ignored.
    const std::optional<int> started = parts.size() >= 2 ? NumberText::ParseInt(parts[0]) : std::nullopt;
    const std::optional<int> count = parts.size() >= 2 ? NumberText::ParseInt(parts[1]) : std::nullopt;
    if (!started || !count) {
        // A damaged value must not stop the other entries from loading; this one starts afresh.
        engine::Debug::LogWarning(engine::Format("[PUSH] {0}: stored value \"{1}\" is not started_count, ignored",
                                                 GetKey(), stored));
        return;
    }
    started_level = *started;
    showCount = *count;
}

void IosPushSettingInfo::Save() const { engine::Prefs::SetString(GetKey(), GetValue()); }

void IosPushSettings::SaveAll() const {
    for (const IosPushSettingInfo& entry : result)
        if (entry.is_activated == 1) entry.Save();
}

// ---- the manager ----

void IosPushManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void IosPushManager::Initialize() {
    // Made here so the run's ask record lives across scenes; there is no system set-up to do.
    static_cast<void>(Instance());
}

namespace {

// An empty hook counts as "no", and is tested first because calling it would throw.
bool Answer(IosPushManager::Occasion occasion, int level) {
    // This platform has no system prompt to lead to: the game never offers it by itself.
    return IosPushManager::checkAnswerForTest && IosPushManager::checkAnswerForTest(occasion, level);
}

} // namespace

bool IosPushManager::CheckEarlyLevelClearPushAsking(int level) const {
    return Answer(Occasion::EarlyLevelClear, level);
}
bool IosPushManager::CheckLevelClearPushAsking(int level) const { return Answer(Occasion::LevelClear, level); }
bool IosPushManager::CheckLastLevelClearPushAsking(int level) const {
    return Answer(Occasion::LastLevelClear, level);
}
// This occasion has no level, so the hook receives 0.
bool IosPushManager::CheckNoMoreHeartPushAsking() const { return Answer(Occasion::NoMoreHeart, 0); }

void IosPushManager::ShowSystemAskingPopup() {
    engine::Debug::Log("[PUSH] the player allows notifications: setting them up");
    // Each helper is optional on its own: a missing one skips its step and the others still run.
    if (LocalPushManager* push = LocalPushManager::Instance()) push->Initialize();
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetIosPushAsked();
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIosPushSystem();
}

bool IosPushManager::IsAsked() const {
    const LocalDataManager* local = LocalDataManager::Instance();
    // Either sign is enough: the mark set when the player agreed, or bAsked, which OnAsk sets
    // whatever the answer turns out to be.
    return (local && local->GetIosPushAsked() == 1) || bAsked;
}

void IosPushManager::OnAsk(IosPushSettingInfo& entry) {
    bAsked = true;
    // An entry that does not repeat jumps straight to its limit, so one ask uses it up. With
    // end_con 3, showCount becomes 3 at once; a repeating entry goes 0, 1, 2, 3.
    if (entry.repeat_con == 0) entry.showCount = entry.end_con;
    else entry.showCount += 1;
    entry.Save();
}

void IosPushManager::UpdateValue(std::string_view text) {
    engine::JsonResult<IosPushSettings> read = engine::FromJson<IosPushSettings>(text);
    if (!read) {
        engine::Debug::LogWarning("[PUSH] ask settings unreadable: " + read.error());
        // Unreadable text clears the settings instead of keeping the previous ones.
        settings = IosPushSettings{};
        return;
    }
    // Replaces the whole list, so references to earlier entries, like the one OnAsk takes, must
    // not be kept across this call.
    settings = std::move(read).value();
    std::vector<IosPushSettingInfo>& entries = settings.result;
    std::erase_if(entries, [](const IosPushSettingInfo& entry) { return entry.is_activated == 0; });
    for (IosPushSettingInfo& entry : entries) entry.Load();
    // Has to follow Load, because the count that matters is the stored one. With end_con 3, a
    // stored "12_3" is removed and "12_2" stays.
    std::erase_if(entries, [](const IosPushSettingInfo& entry) { return entry.showCount >= entry.end_con; });
    const Version_PL* version = Version_PL::Instance();
    // The remaining entries are listed in development builds only; the settings are complete by
    // this point, so returning early loses nothing.
    if (!version || !version->isDevVersion) return;
    for (const IosPushSettingInfo& entry : entries)
        engine::Debug::Log(engine::Format("ID {0}  type {1} min{2}  stated{3} showed {4} endCount {5}", entry.nid,
                                          entry.type, entry.min_level, entry.started_level, entry.showCount,
                                          entry.end_con));
}
