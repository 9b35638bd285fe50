#pragma once
// Cross promotion of other games, two ways: the promotion list service (once a run: the game
// to promote, its small icon for the lobby button and its banner for popup 42, plus the
// "impression"/"hit" log), and the studio promotion that the server options describe (one
// picture kept as a file, popup 95 after the life shops).
//
// The list service's host is the setting "promotion.host" (scheme and host; empty: no list is
// asked for, nothing is logged and the lobby shows no icon). Server links open only when they
// are web links (http/https), through engine::Application::OpenURL.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/HttpClient.h"

struct StudioCrossPromotionInfo {
    bool enabled = false;   // the studio popup may show
    std::string urlAOS;     // store link used by the popup
    std::string urlAWS;
    std::string urlIOS;
    std::string urlImage;   // the picture
    int level = 50;         // lowest player level for the popup
};

class CrossPromotionManager : public Singleton<CrossPromotionManager> {
public:
    static constexpr std::string_view kHostSetting = "promotion.host";
    static constexpr std::string_view kListPath = "/mobile_xpromo/list.php";
    static constexpr std::string_view kLogPath = "/mobile_xpromo/log.php";
    // The studio picture's folder inside the persistent-data folder.
    static constexpr std::string_view kStudioImageFolder = "promotion";
    // The promotion host without a trailing '/'; empty when unset.
    static std::string PromotionHost();

    // ---- the promotion list ----
    std::string BannerURL;            // host + kListPath; empty without a host
    std::string dataFormat;           // "json" or "xml"
    std::string TargetProjectCode;    // "destination_app"
    std::string TargetProjectID;      // "id"
    std::string TargetAppUrl;         // "store_url"
    std::string TargetSmallIconUrl;   // "icon_url"
    std::string TargetLargeIconUrl;   // "image_url"
    std::string CM_SmallIcon;         // runtime sprite of the small icon; empty until it arrived
    std::string CM_LageIconIcon;      // runtime sprite of the banner; empty until it arrived
    bool isCrossPromotionSuceess = false;   // how the request that ended last went
    std::vector<std::map<std::string, std::string>> crossPromotionObj;   // the banners of an XML reply

    void callAppInfo(std::string projectNameCode, std::string displayForm, std::string platform,
                     std::string dataForm);
    void OnRequestFinished(engine::HttpRequest& request);
    void jsonParsingForCrossPromotion(std::string_view text);
    void xmlParsingForCrossPromotion(std::string_view text);
    void SaveLargeImagefile();
    void SaveSmallImagefile();
    void OnRequestFinishedLargeImage(std::optional<std::string> sprite);
    void OnRequestFinishedSmallImage(std::optional<std::string> sprite);

    // ---- the studio promotion ----
    StudioCrossPromotionInfo greyfenCrossPromotion;
    bool checkStudioCrossPromition = false;    // the picture was looked for in this run
    std::string PATH_STUDIO_CROSS_PROMOTION_IMG;   // the picture's file; empty when it is kept in memory
    std::string texStudioCrossPromotionImage;      // runtime sprite of the picture; empty until loaded

    // Once a run: loads the studio picture from its file, or downloads (and stores) it.
    void CheckStudioCrossPromotion();
    // urlAOS, or none with the log line "STUDIO PROMITION URL IS NULL".
    std::optional<std::string> GetStudioPromotionURL() const;
    // What popup 95 needs before it shows: on, a picture, a link, and the player at its level.
    bool CanShowStudioPromotion() const;
    void SetPromotionTexture(std::string sprite);
    void OnDownLoadImageFailed();

    // Opens a link from the server when it is a web link (http/https); anything else is
    // refused with a log line naming `what`. True when the link was handed on.
    static bool OpenServerLink(std::string_view url, std::string_view what);

protected:
    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);   // owner token of the requests
};
