/*
 * Delivers a picture as a runtime sprite, from a stored file when one decodes and over HTTP
 * otherwise. Fetch checks the folder and name before any path is built, tries the file, and only
 * then looks at the address and sends the request. File bytes and reply bytes both pass through
 * Decode, so the same size limit applies to each. The reply is written to disk only after it has
 * decoded, and a failure reaches the caller as `done` with no sprite name.
 */
#include "core/ServerPicture.h"

#include <cstdio>
#include <utility>

#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/PictureCodec.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"

namespace {

// Explicit ASCII ranges keep the answer independent of the locale. The file-name check and
// EncodeForUrl share this set, so widening it changes both.
bool IsPlainChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// `prefix` has to be lower case already: only `text` is folded.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The stored file of a plain name, or none when there is no name to store under.
std::optional<engine::FileSystem::path> StoredFile(const std::string& folder, const std::string& name) {
    if (name.empty()) return std::nullopt;
    engine::FileSystem::path place = engine::FileSystem::persistentDataPath();
    if (!folder.empty()) place /= folder;
    // Both parts must have passed IsPlainName or be empty. Joining an absolute path with `/` would
    // discard the data folder in front of it.
    return place / name;
}

} // namespace

bool ServerPicture::IsPlainName(std::string_view name) {
    // The dot is an allowed character, so "." and ".." would pass the loop below and have to be
    // refused by name.
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
    for (const char c : name)
        if (!IsPlainChar(c)) return false;
    return true;
}

bool ServerPicture::IsWebAddress(std::string_view url) {
    const std::size_t scheme = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    return scheme != 0 && url.size() > scheme;
}

std::size_t ServerPicture::MaxBytes() {
    const std::string text = engine::Settings::Get(kMaxBytesSetting);
    if (text.empty()) return kDefaultMaxBytes;
    const std::optional<int> bytes = NumberText::ParseInt(text);
    // An unset setting took the default silently above; one that is set but unusable warns. The
    // value is read as an int, so a count too large for int lands here as well.
    if (!bytes || *bytes <= 0) {
        engine::Debug::LogWarning(engine::Format("[ServerPicture] setting {0} is not a positive byte count; using {1}",
                                                 kMaxBytesSetting, kDefaultMaxBytes));
        return kDefaultMaxBytes;
    }
    return static_cast<std::size_t>(*bytes);
}

std::optional<std::string> ServerPicture::Decode(std::span<const std::uint8_t> bytes) {
    std::optional<engine::RgbaImage> image = engine::DecodeImage(bytes);
    if (!image) return std::nullopt;
    // A side of exactly 4096 passes and 4097 does not. The test runs before the sprite is
    // registered, so a refused picture is never added.
    if (image->width > kMaxSide || image->height > kMaxSide) {
        engine::Debug::LogWarning(
            engine::Format("[ServerPicture] a picture of {0}x{1} is too large", image->width, image->height));
        return std::nullopt;
    }
    return engine::RuntimeSprites::Add("server", std::move(*image));
}

std::string ServerPicture::EncodeForUrl(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (IsPlainChar(c) || c == '~') {
            out += c;
        } else {
            char hex[4];
            // Without the unsigned char step a negative char such as byte C3 would widen to
            // FFFFFFC3. The buffer fits '%', two digits and the terminator, so a space becomes
            // "%20".
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += hex;
        }
    }
    return out;
}

engine::HttpRequestPtr ServerPicture::Fetch(std::string url, std::string folder, std::string name,
                                            std::weak_ptr<const void> owner, Done done) {
    // Holds `done` by reference, so it serves only the early exits; `done` is moved into the
    // request callback further down.
    auto finish = [&done](std::optional<std::string> sprite) {
        if (done) done(std::move(sprite));
    };
    // Empty parts skip the check because they have a meaning: no folder is the data folder itself,
    // and no name means nothing is stored.
    if ((!folder.empty() && !IsPlainName(folder)) || (!name.empty() && !IsPlainName(name))) {
        engine::Debug::LogWarning("[ServerPicture] refused the file name " +
                                  engine::FileSystem::PrintableName(folder.empty() ? name : folder + "/" + name));
        finish(std::nullopt);
        return nullptr;
    }
    const std::optional<engine::FileSystem::path> file = StoredFile(folder, name);
    if (file && engine::FileSystem::Exists(*file)) {
        const engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(*file);
        if (bytes.ok()) {
            // A stored picture that decodes ends the call here, before the address is looked at,
            // so it works even with an unusable `url`.
            if (std::optional<std::string> sprite = Decode(bytes.value())) {
                finish(std::move(sprite));
                return nullptr;
            }
        }
        // A damaged file is fetched again and replaced.
        engine::Debug::LogWarning("[ServerPicture] the stored picture " + name + " does not decode; fetching it again");
    }
    if (!IsWebAddress(url)) {
        engine::Debug::LogWarning("[ServerPicture] not an http or https address; no picture");
        finish(std::nullopt);
        return nullptr;
    }
    engine::HttpOptions options;
    options.connectTimeout = kConnectTimeout;
    options.timeout = kTimeout;
    // The limit is read from the settings for each download, so a changed value applies from the
    // next request on.
    options.maxBodyBytes = MaxBytes();
    options.owner = owner;
    return engine::Engine::Current().http().Get(
        std::move(url), std::move(options),
        [file, done = std::move(done)](engine::HttpRequest& request) {
            // With no callback the reply is dropped here, neither decoded nor stored.
            if (!done) return;
            if (!request.Succeeded()) {
                engine::Debug::LogWarning(engine::Format("[ServerPicture] download failed: {0} {1}",
                                                         request.Status(), request.Error()));
                done(std::nullopt);
                return;
            }
            // Decoding comes before the write below, so a reply that is not a usable picture
            // cannot overwrite a stored file.
            std::optional<std::string> sprite = Decode(request.Bytes());
            if (!sprite) {
                engine::Debug::LogWarning("[ServerPicture] the reply is not a picture we keep");
                done(std::nullopt);
                return;
            }
            if (file) {
                // The sub-folder may not exist on a first download. If creating it fails, that
                // status is passed on as the write result, and one warning covers both cases.
                const engine::FileStatus made = engine::FileSystem::CreateDirectory(file->parent_path());
                const engine::FileStatus written =
                    made.ok() ? engine::FileSystem::WriteAllBytes(*file, request.Bytes()) : made;
                if (!written.ok()) engine::Debug::LogWarning("[ServerPicture] not stored: " + written.error());
            }
            // Reached even when storing failed: the sprite is already in memory, and the cost is
            // another download on a later run.
            done(std::move(sprite));
        });
}
