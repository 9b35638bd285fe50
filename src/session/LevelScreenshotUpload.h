#pragma once
// One developer screenshot upload: the screen as drawn, as a JPG, posted as the form the
// level designers' upload page takes ("level", "version", "app_name_abbrev", "screenshot").
// The level capture walk and the test scene's Capture button both post it.
//
// The upload address is the setting kUploadUrlSetting (DORVANE_CAPTURE_UPLOAD_URL): the whole
// address of the upload page. Empty, nothing is posted; the page is reached over HTTPS only,
// or plain HTTP on this machine (tests, a local page).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/RuntimeSprites.h"

class LevelScreenshotUpload {
public:
    static constexpr std::string_view kUploadUrlSetting = "capture.upload-url";
    static constexpr std::string_view kAppName = "vuk";   // the project code the page files pictures under
    static constexpr int kJpegQuality = 90;
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kTimeout = 60.0;

    static std::string UploadUrl();

    // The form, in the page's order. `isDev` names the version "development", else "production".
    static std::vector<engine::HttpFormField> Form(int level, bool isDev, std::string_view appName,
                                                   std::vector<std::uint8_t> jpeg);

    // Takes the picture asked for with engine::ScreenCapture::Request (call at the end of the
    // frame), encodes it and posts the form to `uri`. None, with `error` set, when nothing was
    // posted: the address is empty or not protected, or there is no picture to send.
    static engine::HttpRequestPtr Post(const std::string& uri, int level, bool isDev, std::string_view appName,
                                       std::string* error);

    // What went wrong with a finished upload: its transport error or its HTTP error status;
    // empty when the page took it. The reply body is not read.
    static std::string FailureOf(const engine::HttpRequest& request);
};
