// The developer level capture: the walk through the levels, each built on the board without
// being played, captured and uploaded for the level designers.
#include "session/IngameStateManager.h"

#include <utility>

#include "board/IngameMapManager.h"
#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "engine/ScreenCapture.h"
#include "session/LevelScreenshotUpload.h"

void IngameStateManager::LoadLevelCaptureData() {
    const int previous = capturedLevel;
    ++capturedLevel;
    if (previous < 0 || previous >= kLastCapturedLevel) {
        engine::Debug::Log("[Capture] the walk ends before level " + std::to_string(capturedLevel));
        onCaptureWalkEnded.Invoke();
        return;
    }
    if (IngameMapManager* map = IngameMapManager::Instance()) map->StartLevelDirect(capturedLevel);
}

void IngameStateManager::TryCaptureLevel() {
    engine::Debug::LogError("TryCaptureLevel:" + std::to_string(capturedLevel));
    StartCoroutine(RecordFrame(LevelScreenshotUpload::UploadUrl(), capturedLevel, true,
                               std::string(LevelScreenshotUpload::kAppName)));
}

engine::Routine IngameStateManager::RecordFrame(std::string uri, int level, bool isDev, std::string appName) {
    co_await engine::WaitForSeconds(1.0); // the board settles
    engine::ScreenCapture::Request();
    co_await engine::WaitForEndOfFrame();
    std::string refused;
    engine::HttpRequestPtr request = LevelScreenshotUpload::Post(uri, level, isDev, appName, &refused);
    if (!request) {
        // Nothing to retry: no address, or no picture to send. The walk stops here.
        engine::Debug::LogError("[Capture] level " + std::to_string(level) + " not uploaded: " + refused);
        onCaptureWalkEnded.Invoke();
        co_return;
    }
    co_await engine::WaitForRequest(request);
    const std::string failure = LevelScreenshotUpload::FailureOf(*request);
    request.reset();
    if (!failure.empty()) {
        engine::Debug::LogError(failure);
        TryCaptureLevel();
        co_return;
    }
    engine::Debug::Log("Finished Uploading Screenshot");
    LoadLevelCaptureData();
}
