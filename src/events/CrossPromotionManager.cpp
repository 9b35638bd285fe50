/*
 * Runs two separate promotion flows. For the list, Start calls callAppInfo, the reply goes to the
 * parser that dataFormat names, the first entry fills the Target fields, and two picture fetches
 * fill the CM_ sprites. For the studio promotion, CheckStudioCrossPromotion fetches one picture
 * and CanShowStudioPromotion decides whether its popup may appear. Replies arrive later through
 * callbacks that hold a Ref to the manager and do nothing once it is gone. An empty sprite string
 * means the picture is not there.
 */
#include "events/CrossPromotionManager.h"

#include <expat.h>

#include <utility>

#include "core/ServerPicture.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"

namespace {

// The list is a few hundred bytes; anything far larger is not a promotion list.
constexpr std::size_t kMaxListBytes = 256u * 1024u;
constexpr double kListConnectTimeout = 10.0;
constexpr double kListTimeout = 30.0;
constexpr const char* kNoData = "Fail get cross promotion data. Please check your Project Code or Device Text";

// Lets a field be a string or another JSON type: "17" and 17 both give 17 as text, and null gives
// an empty string.
std::string AsText(const engine::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return engine::DumpJson(value);
}

// A missing element and an empty one both come back as an empty string.
std::string ValueOf(const std::map<std::string, std::string>& banner, const char* key) {
    const auto found = banner.find(key);
    return found == banner.end() ? std::string() : found->second;
}

// The banners of an XML reply: every element named "BANNER", as its child elements' names
// and inner texts. Documents with a DOCTYPE are refused: the reply never needs one, and
// entity declarations are how XML replies blow up in memory.
class BannerReader {
public:
    std::vector<std::map<std::string, std::string>> banners;
    bool failed = false;

    // Parses the whole reply in one call; XML_TRUE marks it as the final piece, so a document cut
    // short is an error. Banners completed before an error stay in the vector, which is why the
    // caller must look at the result before using them.
    bool Read(std::string_view text) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) return false;
        parser_ = parser;
        // Expat calls plain static functions; this pointer is how they get back to the reader.
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &BannerReader::OnStart, &BannerReader::OnEnd);
        XML_SetCharacterDataHandler(parser, &BannerReader::OnText);
        XML_SetStartDoctypeDeclHandler(parser, &BannerReader::OnDoctype);
        const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(parser);
        parser_ = nullptr;
        return ok && !failed;
    }

private:
    // Depth counts open elements, the root being 1. In <list><BANNER><id>7</id></BANNER></list>
    // BANNER opens at depth 2, so bannerDepth_ is 2 and id at depth 3 is a child. Its end stores
    // current_["id"] = "7", and the end of BANNER moves the map into banners.
    static void OnStart(void* data, const XML_Char* name, const XML_Char**) {
        auto* self = static_cast<BannerReader*>(data);
        ++self->depth_;
        // A BANNER inside an open BANNER does not start a new entry; directly below it, it counts
        // as an ordinary child.
        if (self->bannerDepth_ == 0 && std::string_view(name) == "BANNER") {
            self->bannerDepth_ = self->depth_;
            self->current_.clear();
        } else if (self->bannerDepth_ != 0 && self->depth_ == self->bannerDepth_ + 1) {
            self->child_ = name;
            self->text_.clear();
        }
    }
    // The depth is lowered last, because the comparisons need the depth of the element that is
    // closing.
    static void OnEnd(void* data, const XML_Char*) {
        auto* self = static_cast<BannerReader*>(data);
        if (self->bannerDepth_ != 0) {
            if (self->depth_ == self->bannerDepth_ + 1) {
                // When a child name repeats within a banner, the later text replaces the earlier
                // one.
                self->current_[self->child_] = self->text_;
            } else if (self->depth_ == self->bannerDepth_) {
                self->banners.push_back(std::move(self->current_));
                // A moved-from map has no guaranteed content, so it is cleared before reuse.
                self->current_.clear();
                self->bannerDepth_ = 0;
            }
        }
        --self->depth_;
    }
    // Expat may deliver one text in several pieces, so they are appended. Text directly inside
    // BANNER, such as line breaks between children, is skipped; text of deeper elements joins the
    // child's, so <id>a<b>c</b></id> gives "ac".
    static void OnText(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<BannerReader*>(data);
        if (self->bannerDepth_ != 0 && self->depth_ > self->bannerDepth_)
            self->text_.append(text, static_cast<std::size_t>(length));
    }
    static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* self = static_cast<BannerReader*>(data);
        self->failed = true;
        // XML_FALSE makes the stop final: XML_Parse returns an error and the rest of the document
        // is not read.
        XML_StopParser(self->parser_, XML_FALSE);
    }

    XML_Parser parser_ = nullptr;
    int depth_ = 0;
    int bannerDepth_ = 0;   // depth of the open BANNER element; 0 outside one
    std::string child_;
    std::string text_;
    std::map<std::string, std::string> current_;
};

// The last path segment of an address (no query or fragment), percent-decoded.
std::string LastSegment(std::string_view url) {
    // The query is cut off before the search for '/', so a slash inside it cannot be taken for the
    // last one: "img/a%20b.png?v=1/2" gives the segment "a%20b.png".
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Decodes when two hex digits follow: "%20" becomes 2 * 16 + 0 = 32, a space. A '%'
        // without them, as in "50%" or "%zz", is copied as it stands.
        if (segment[i] == '%' && i + 2 < segment.size() && hex(segment[i + 1]) >= 0 && hex(segment[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(hex(segment[i + 1]) * 16 + hex(segment[i + 2])));
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        } else {
            decoded.push_back(segment[i]);
        }
    }
    return decoded;
}

} // namespace

// Trailing slashes are removed because kListPath begins with one, which would otherwise be
// doubled.
std::string CrossPromotionManager::PromotionHost() {
    std::string host = engine::Settings::Get(kHostSetting);
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

// Keeps the manager across scene changes, and with it the loaded sprites and the once-a-run flag.
void CrossPromotionManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void CrossPromotionManager::Start() {
    const Version_PL* version = Version_PL::Instance();
    callAppInfo("VUK", "all", version ? version->Device_Text() : std::string("N/A"), "json");
}

// ---- the promotion list ----

void CrossPromotionManager::callAppInfo(std::string projectNameCode, std::string displayForm, std::string platform,
                                        std::string dataForm) {
    // Stored because OnRequestFinished chooses the parser by it. The parameter is moved from here,
    // so the query below reads the member.
    dataFormat = std::move(dataForm);
    const std::string host = PromotionHost();
    if (host.empty()) return;   // no promotion service in this deployment
    if (!ServerPicture::IsWebAddress(host)) {
        engine::Debug::LogWarning("[X_PROMO] the promotion host is not a web address: no promotion list");
        return;
    }
    BannerURL = host + std::string(kListPath);
    std::string url = BannerURL;
    // The first field is joined with '?', later ones with '&':
    // "?from=VUK&display=all&platform=...&data=json".
    char separator = '?';
    const std::pair<const char*, const std::string*> fields[] = {
        {"from", &projectNameCode}, {"display", &displayForm}, {"platform", &platform}, {"data", &dataFormat}};
    for (const auto& [key, value] : fields) {
        url += separator;
        url += key;
        url += '=';
        url += ServerPicture::EncodeForUrl(*value);
        separator = '&';
    }
    engine::HttpOptions options;
    options.connectTimeout = kListConnectTimeout;
    options.timeout = kListTimeout;
    // The size cap also keeps the reply's length well within the int that XML_Parse takes.
    options.maxBodyBytes = kMaxListBytes;
    options.owner = alive_;
    engine::Ref<CrossPromotionManager> self(this);
    engine::Engine::Current().http().Get(std::move(url), options, [self](engine::HttpRequest& request) {
        if (CrossPromotionManager* live = self.get()) live->OnRequestFinished(request);
    });
}

// A failed request leaves the Target fields and sprites as they were; nothing here asks again.
void CrossPromotionManager::OnRequestFinished(engine::HttpRequest& request) {
    if (!request.Succeeded()) {
        engine::Debug::Log("error");
        isCrossPromotionSuceess = false;
        return;
    }
    if (dataFormat == "xml")
        xmlParsingForCrossPromotion(request.Text());
    else if (dataFormat == "json")
        jsonParsingForCrossPromotion(request.Text());
    else
        engine::Debug::Log("It's bad format data form");
}

void CrossPromotionManager::jsonParsingForCrossPromotion(std::string_view text) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
    // The order matters: element 0 is read after the value is known to be a non-empty array.
    // Entries after the first are ignored.
    if (!parsed.ok() || !parsed.value().is_array() || parsed.value().empty() || !parsed.value()[0].is_object()) {
        isCrossPromotionSuceess = false;
        engine::Debug::Log(kNoData);
        return;
    }
    const engine::Json& first = parsed.value()[0];
    // A missing key gives an empty string, so fields from an earlier reply are overwritten rather
    // than kept.
    const auto field = [&first](const char* key) {
        const auto found = first.find(key);
        return found == first.end() ? std::string() : AsText(*found);
    };
    TargetProjectCode = field("destination_app");
    TargetAppUrl = field("store_url");
    TargetSmallIconUrl = field("icon_url");
    TargetLargeIconUrl = field("image_url");
    TargetProjectID = field("id");
    SaveLargeImagefile();
    SaveSmallImagefile();
}

void CrossPromotionManager::xmlParsingForCrossPromotion(std::string_view text) {
    BannerReader reader;
    const bool read = reader.Read(text);
    // A failed read drops even the banners that were complete, so broken XML and a reply without
    // banners end in the same branch.
    crossPromotionObj = read ? std::move(reader.banners) : std::vector<std::map<std::string, std::string>>{};
    if (crossPromotionObj.empty()) {
        isCrossPromotionSuceess = false;
        engine::Debug::Log(kNoData);
        return;
    }
    const auto& first = crossPromotionObj.front();
    TargetAppUrl = ValueOf(first, "store_url");
    TargetSmallIconUrl = ValueOf(first, "icon_url");
    TargetLargeIconUrl = ValueOf(first, "image_url");
    SaveLargeImagefile();
    SaveSmallImagefile();
}

// The list's pictures live in memory only: no name, no file.
void CrossPromotionManager::SaveLargeImagefile() {
    // The two picture fetches run independently and may end in either order.
    engine::Ref<CrossPromotionManager> self(this);
    ServerPicture::Fetch(TargetLargeIconUrl, {}, {}, alive_, [self](std::optional<std::string> sprite) {
        if (CrossPromotionManager* live = self.get()) live->OnRequestFinishedLargeImage(std::move(sprite));
    });
}

void CrossPromotionManager::SaveSmallImagefile() {
    engine::Ref<CrossPromotionManager> self(this);
    ServerPicture::Fetch(TargetSmallIconUrl, {}, {}, alive_, [self](std::optional<std::string> sprite) {
        if (CrossPromotionManager* live = self.get()) live->OnRequestFinishedSmallImage(std::move(sprite));
    });
}

void CrossPromotionManager::OnRequestFinishedLargeImage(std::optional<std::string> sprite) {
    if (!sprite) {
        // Both picture callbacks write this flag. If the banner fails and the small icon then
        // arrives, it ends up true while CM_LageIconIcon is still empty, so test the sprite that
        // is needed.
        isCrossPromotionSuceess = false;
        engine::Debug::Log("error");
        return;
    }
    CM_LageIconIcon = std::move(*sprite);
    isCrossPromotionSuceess = true;
}

void CrossPromotionManager::OnRequestFinishedSmallImage(std::optional<std::string> sprite) {
    if (!sprite) {
        isCrossPromotionSuceess = false;
        engine::Debug::Log("error");
        return;
    }
    CM_SmallIcon = std::move(*sprite);
    isCrossPromotionSuceess = true;
}

// ---- the studio promotion ----

void CrossPromotionManager::CheckStudioCrossPromotion() {
    if (checkStudioCrossPromition) return;
    // Set before the address is checked, so a call with an empty urlImage uses up the one attempt.
    // The server options must be in greyfenCrossPromotion before the first call.
    checkStudioCrossPromition = true;
    const std::string& urlImage = greyfenCrossPromotion.urlImage;
    if (urlImage.empty()) return;
    engine::Debug::Log(urlImage);
    // The file name comes from the server: only a plain name becomes a file, and the address
    // asks for that name percent-encoded; any other name is kept in memory only.
    const std::string name = LastSegment(urlImage);
    std::string url = urlImage;
    const std::size_t pathEnd = url.find_first_of("?#");
    // The search for the slash starts at the query or fragment and runs backwards. For "img/a
    // b.png?v=1" it finds index 3, and the address is rebuilt from "img/", the encoded name and
    // "?v=1". As the name was decoded first, one that came encoded is not encoded twice.
    const std::size_t slash = url.rfind('/', pathEnd == std::string::npos ? std::string::npos : pathEnd);
    if (slash != std::string::npos)
        url = url.substr(0, slash + 1) + ServerPicture::EncodeForUrl(name) +
              (pathEnd == std::string::npos ? std::string() : url.substr(pathEnd));
    std::string fileName;
    if (ServerPicture::IsPlainName(name)) {
        fileName = name;
        PATH_STUDIO_CROSS_PROMOTION_IMG =
            (engine::FileSystem::persistentDataPath() / std::string(kStudioImageFolder) / name).string();
    } else {
        PATH_STUDIO_CROSS_PROMOTION_IMG.clear();
        engine::Debug::LogWarning("[X_PROMO] the studio picture's name is not a plain file name: kept in memory only");
    }
    engine::Ref<CrossPromotionManager> self(this);
    // Folder and file name are empty together, the same form the list's pictures use to stay in
    // memory.
    std::string folder = fileName.empty() ? std::string() : std::string(kStudioImageFolder);
    ServerPicture::Fetch(std::move(url), std::move(folder), std::move(fileName), alive_,
                         [self](std::optional<std::string> sprite) {
                             CrossPromotionManager* live = self.get();
                             if (!live) return;
                             if (sprite)
                                 live->SetPromotionTexture(std::move(*sprite));
                             else
                                 live->OnDownLoadImageFailed();
                         });
}

// Logs at each call without a link, also when CanShowStudioPromotion asks.
std::optional<std::string> CrossPromotionManager::GetStudioPromotionURL() const {
    if (!greyfenCrossPromotion.urlAOS.empty()) return greyfenCrossPromotion.urlAOS;
    engine::Debug::Log("STUDIO PROMITION URL IS NULL");
    return std::nullopt;
}

// Without a NetworkManager or user record the level is unknown and the answer is no. The limit is
// inclusive: at level 50, a player at 49 is refused and one at 50 accepted.
bool CrossPromotionManager::CanShowStudioPromotion() const {
    if (!greyfenCrossPromotion.enabled || texStudioCrossPromotionImage.empty()) return false;
    if (!GetStudioPromotionURL()) return false;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user && user->game_level >= greyfenCrossPromotion.level;
}

void CrossPromotionManager::SetPromotionTexture(std::string sprite) { texStudioCrossPromotionImage = std::move(sprite); }

// The empty sprite makes CanShowStudioPromotion return false, so a failed download keeps the popup
// shut.
void CrossPromotionManager::OnDownLoadImageFailed() { texStudioCrossPromotionImage.clear(); }

// The address is checked before it reaches the system; otherwise the result is what OpenURL
// reports.
bool CrossPromotionManager::OpenServerLink(std::string_view url, std::string_view what) {
    if (!ServerPicture::IsWebAddress(url)) {
        engine::Debug::LogWarning("[X_PROMO] " + std::string(what) + " is not a web link: not opened");
        return false;
    }
    return engine::Application::OpenURL(url);
}
