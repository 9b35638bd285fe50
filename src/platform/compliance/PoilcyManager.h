#pragma once
// The child-privacy module: asks the common policy service whether this app must run the
// child-privacy check and, when it must, runs the birth-date and policy views of its
// COPPAManager, reports each step to the service's statistics log and ends with the
// scene's end event. It starts when its object starts; a scene that carries it sets its
// views, connector, end event and (from the build's developer flag) `isDebug`.
//
// The service's address, the app id and the reset switch are settings:
// "compliance.api-host", "compliance.app-id" and "compliance.reset" ("1", "true" or "on").
// Without an address the module ends at once. Both posts go over HTTPS only (plain HTTP
// to this machine for local servers).
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/HttpClient.h"
#include "engine/Routine.h"
#include "engine/UIControls.h"
#include "platform/compliance/COPPAManager.h"
#include "platform/compliance/PolicyConnector.h"

namespace KESTO_UTIL {

// The service's reply: "coppa" "1" asks for the check; anything else, or nothing, does not.
struct ExposureData {
    std::string coppa;

    // None when the text is not a JSON object; a "coppa" number reads as its digits.
    static std::optional<ExposureData> Read(std::string_view text);
};

class PoilcyManager : public engine::Component {
public:
    static constexpr std::string_view kHostSetting = "compliance.api-host";
    static constexpr std::string_view kPageHostSetting = "compliance.page-host";
    static constexpr std::string_view kAppIdSetting = "compliance.app-id";
    static constexpr std::string_view kResetSetting = "compliance.reset";
    static constexpr std::string_view kCheckPath = "/common/coppa_info";
    static constexpr std::string_view kLogPath = "/common_statistic/log.php";
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kTimeout = 20.0;

    bool isDebug = false;
    bool isReset = ResetSetting();
    std::string _facebookAppID = AppIdSetting();
    std::string _checkPolicyExposureURL = ApiAddress(kCheckPath);
    std::string _logURL = ApiAddress(kLogPath);
    engine::Ref<engine::GameObject> _uiContainerGO;
    engine::Ref<COPPAManager> _coppaManager;
    engine::Ref<PolicyConnector> _connector;
    engine::UIEvent<> _endCallback;
    std::optional<ExposureData> _exposureData;

    void Init();
    void Dispose();

    // The common API's address with `path`, empty when no address is set.
    static std::string ApiAddress(std::string_view path);
    // The page host's address with `path` (the API's host when no page host is set).
    static std::string PageAddress(std::string_view path);
    static std::string AppIdSetting();
    static bool ResetSetting();

    bool Ended() const { return ended_; }

protected:
    void Start() override;

private:
    engine::Routine waitForCheckPolicyExposure();
    void goPolicy();
    void startCOPPA();
    void coppaCheckComplete();
    void EndPolicy();
    void pushLogData(const std::string& code);
    bool MaySend(const std::string& url, std::string_view what) const;
    engine::HttpOptions PostOptions() const;
    void DebugLog(std::string_view line) const;

    bool ended_ = false;
};

} // namespace KESTO_UTIL
