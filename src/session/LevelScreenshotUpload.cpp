/*
 * Sends one captured screen to the configured address as a JPG inside a form. Post runs the whole
 * chain: it takes the picture, checks the address, encodes, builds the form and starts the
 * request, and the first check that fails ends it with a null request and a reason. Once the
 * returned request has finished, FailureOf turns its outcome into a text. The class keeps no state
 * between calls.
 */
#include "session/LevelScreenshotUpload.h"

#include <utility>

#include "engine/Engine.h"
#include "engine/PictureCodec.h"
#include "engine/ScreenCapture.h"
#include "engine/Settings.h"
#include "server/CredentialPolicy.h"

std::string LevelScreenshotUpload::UploadUrl() { return engine::Settings::Get(kUploadUrlSetting); }

std::vector<engine::HttpFormField> LevelScreenshotUpload::Form(int level, bool isDev, std::string_view appName,
                                                               std::vector<std::uint8_t> jpeg) {
    std::vector<engine::HttpFormField> form;
    form.push_back(engine::HttpFormField::Text("level", std::to_string(level)));
    form.push_back(engine::HttpFormField::Text("version", isDev ? "development" : "production"));
    form.push_back(engine::HttpFormField::Text("app_name_abbrev", std::string(appName)));
    // The bytes move into the form, so the caller gives up its buffer. Level 12 is sent under the
    // file name level_12.jpg.
    form.push_back(engine::HttpFormField::Binary("screenshot", std::move(jpeg),
                                                 "level_" + std::to_string(level) + ".jpg", "image/jpeg"));
    return form;
}

engine::HttpRequestPtr LevelScreenshotUpload::Post(const std::string& uri, int level, bool isDev,
                                                   std::string_view appName, std::string* error) {
    // A null `error` is allowed: the reason is then dropped and only the null request tells of the
    // refusal.
    const auto refuse = [error](std::string why) -> engine::HttpRequestPtr {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // Taken ahead of the address checks, so the picture asked for is collected even when the
    // upload is then refused.
    std::optional<engine::RgbaImage> picture = engine::ScreenCapture::Take();
    if (uri.empty()) return refuse("no upload address is set (" + std::string(kUploadUrlSetting) + ")");
    // The page is the studio's: pictures of unreleased levels go over HTTPS.
    if (!CredentialPolicy::IsProtectedUrl(uri)) return refuse("the upload address is not https");
    if (!picture) return refuse("the screen could not be captured");
    std::vector<std::uint8_t> jpeg = engine::EncodeJpeg(*picture, kJpegQuality);
    if (jpeg.empty()) return refuse("the screen could not be encoded as JPG");
    engine::HttpOptions options;
    options.connectTimeout = kConnectTimeout;
    options.timeout = kTimeout;
    return engine::Engine::Current().http().PostForm(uri, Form(level, isDev, appName, std::move(jpeg)),
                                                     std::move(options));
}

std::string LevelScreenshotUpload::FailureOf(const engine::HttpRequest& request) {
    if (!request.HasResponse()) {
        // Without a response there is no status to read. When the transport left no text either,
        // the state's name is returned, since an empty result would read as success.
        const std::string& text = request.Error();
        return text.empty() ? std::string(engine::ToString(request.State())) : text;
    }
    if (request.IsHttpError()) return "HTTP " + std::to_string(request.Status());
    return {};
}
