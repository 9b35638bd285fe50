#pragma once
// What the facade's command files (NetworkManager*.cpp) share: the game data record the views
// read and the readers of reply items.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"

class NetworkManager;
struct UserGameDataContainer;
namespace engine {
class HttpRequest;
}

namespace facade {

// The form field every command batch travels in.
constexpr std::string_view kCommandsField = "commands";

// The game data record, or none before any exists; the write form warns about the view it skips.
UserGameDataContainer* Record();
UserGameDataContainer* RecordForWrite(std::string_view view);

// A decimal integer from a reply member: a JSON integer, or text holding only one.
std::optional<int> ReadInt(const engine::Json& value);

// The items of a reply, in order, when the body reads as a list; reported otherwise.
std::optional<engine::Json> ReplyList(NetworkManager& network, const engine::HttpRequest& response,
                                      const std::string& cmd, int retryCount);

// An item counts only when it carries "result" and its "id" is its own position.
bool ItemAt(const engine::Json& item, int position);

} // namespace facade
