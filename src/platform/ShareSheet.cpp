/*
 * Completes each share within the call itself: ShareCompleted is raised before ShareText or
 * SharePicture returns, so a listener must be attached beforehand. A picture is encoded as JPEG
 * and written to the shares folder, and only a failure in that chain yields Fail. The subject,
 * message and target app are ignored.
 */
#include "platform/ShareSheet.h"

#include <string>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/PictureCodec.h"
#include "engine/Time.h"

namespace platform {
namespace {

// No sheet: pictures are kept in the data folder, and no share learns how it went.
class DesktopShareSheet final : public ShareSheet {
public:
    bool OpensSheet() const override { return false; }
    void ShareText(std::string_view, std::string_view, std::string_view) override {
        engine::Debug::Log("[Share] no share sheet on this platform: the text share goes nowhere");
        ShareCompleted.Invoke(Result::Unknown);
    }

    void SharePicture(const engine::RgbaImage& picture, std::string_view, std::string_view,
                      std::string_view) override {
        // Saving comes first, so a listener that hears Unknown finds the file already written.
        ShareCompleted.Invoke(Save(picture) ? Result::Unknown : Result::Fail);
    }

private:
    int saved_ = 0;

    // Stops at the first step that fails, with one warning for it: encoding, then the folder, then
    // the write. An empty byte list is how a failed encoding shows.
    bool Save(const engine::RgbaImage& picture) {
        const std::vector<std::uint8_t> bytes = engine::EncodeJpeg(picture);
        if (bytes.empty()) {
            engine::Debug::LogWarning("[Share] the picture could not be encoded");
            return false;
        }
        const engine::FileSystem::path folder = engine::FileSystem::persistentDataPath() / kSharesFolder;
        if (engine::FileStatus made = engine::FileSystem::CreateDirectory(folder); !made) {
            engine::Debug::LogWarning("[Share] no shares folder: " + made.error());
            return false;
        }
        // The time and a run counter: two shares in one second keep both pictures.
        const std::string name = "share-" + std::to_string(engine::Time::UtcNowSeconds()) + "-" +
                                 std::to_string(++saved_) + ".jpg";
        // A third save attempt at second 1700000000 gives "share-1700000000-3.jpg". The counter
        // rises before the write, so a failed write uses up its number too.
        const engine::FileSystem::path file = folder / name;
        if (engine::FileStatus written = engine::FileSystem::WriteAllBytes(file, bytes); !written) {
            engine::Debug::LogWarning("[Share] the picture was not saved: " + written.error());
            return false;
        }
        engine::Debug::Log("[Share] picture saved as " + std::string(kSharesFolder) + "/" + name);
        return true;
    }
};

} // namespace

std::unique_ptr<ShareSheet> ShareSheet::CreateDesktop() { return std::make_unique<DesktopShareSheet>(); }

// The views point at string literals and stay valid for the whole run.
std::string_view ShareSheet::ResultName(Result result) {
    switch (result) {
    case Result::Unknown: return "Unknown";
    case Result::Success: return "Success";
    case Result::Cancel: return "Cancel";
    case Result::Fail: return "Fail";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to Result.
    return "Unknown";
}

} // namespace platform
