/*
 * Looks the game data record up afresh on each call and turns loosely typed reply members into
 * checked values. A command file gets its list from the manager's reader, directly or through
 * ReplyList, and passes each item with its index to ItemAt before it uses the result.
 */
#include "server/NetworkManagerShared.h"

#include <cstdint>
#include <limits>

#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "server/NetworkManager.h"

namespace facade {

UserGameDataContainer* Record() { return GameDataManager::GameData(); }

UserGameDataContainer* RecordForWrite(std::string_view view) {
    UserGameDataContainer* record = Record();
    if (!record)
        engine::Debug::LogWarning("[NetworkManager] " + std::string(view) +
                                  " set before any game data exists; ignored");
    return record;
}

std::optional<int> ReadInt(const engine::Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            // Compared in 64 bits before narrowing: 2147483647 passes, while 2147483648 gives none
            // instead of wrapping to a negative number.
            if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(n);
        }
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(n);
    }
    if (!value.is_string()) return std::nullopt;
    return NumberText::ParseInt(value.get_ref<const std::string&>(), {NumberText::IntRules::Blanks::None, true});
}

std::optional<engine::Json> ReplyList(NetworkManager& network, const engine::HttpRequest& response,
                                      const std::string& cmd, int retryCount) {
    return network.ReadReplyItems(response.Text(), cmd, retryCount);
}

bool ItemAt(const engine::Json& item, int position) {
    if (!item.is_object() || !item.contains("result")) return false;
    const auto id = item.find("id");
    // An item at index 2 whose "id" is 1, or is the text "2", does not count, so a shifted reply
    // is not read as another command's result.
    return id != item.end() && id->is_number_integer() && id->get<int>() == position;
}

} // namespace facade
