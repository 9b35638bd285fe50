#pragma once
// Social-network ids come from graph replies and the game server, and become file names and
// parts of web addresses. Only plain ids pass: 1 to 64 of [0-9A-Za-z_-]. Any other id gets
// the default picture: no file, no request.
#include <optional>
#include <string>
#include <string_view>

#include "engine/FileSystem.h"

namespace SocialId {

// The setting holding the graph service's address (https; loopback http in tests). Empty:
// no picture is downloaded and every portrait keeps the default picture.
inline constexpr std::string_view kGraphUrlSetting = "social.graph-url";
// The folder in the data folder that holds the portrait files and the row photos.
inline constexpr std::string_view kPortraitFolder = "portraits";

bool IsSafe(std::string_view id);
// Percent-encodes every byte outside [0-9A-Za-z_.~-].
std::string UrlEncode(std::string_view text);
// The graph service's address without a trailing '/'; empty when unset or not https
// (http only to the loopback host).
std::string GraphUrl();
// The address lies on the graph host, under its scheme (row photos come only from there).
bool IsGraphAddress(std::string_view url);
// "portraits/<id><suffix>" in the data folder (the folder is made); none for an unsafe id.
std::optional<engine::FileSystem::path> PortraitFile(std::string_view id, std::string_view suffix = {});

} // namespace SocialId
