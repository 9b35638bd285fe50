#pragma once
// The game's fixed values: time units, user-id sentinels, device-store keys, server option
// ids, network defaults, object and layer names, country lists. Times are in seconds.
//
// Everything here is a compile-time constant, so other statics (GameGlobalData's defaults
// among them) can read it during start-up without any ordering worry. The outside-service
// addresses are the exception: they are settings (ServiceSettings) and come as functions.
#include <array>
#include <string>
#include <string_view>

class GameConstant {
public:
    GameConstant() = default;

    // Time units.
    static constexpr int ONE_DAY = 86400;
    static constexpr int ONE_HOUR = 3600;
    static constexpr int HALF_HOUR = 1800;
    static constexpr int ONE_MINUTE = 60;

    // User ids of a player without a server account.
    static constexpr std::string_view EMPTY_HV_UID = "none";
    static constexpr std::string_view OFF_HV_UID = "off";

    // Social send types.
    static constexpr std::string_view FB_SENDTYPE_REQUEST_LIFE = "Request Life";
    static constexpr std::string_view FB_SENDTYPE_SEND_LIFE = "Send Life";
    static constexpr std::string_view FB_SENDTYPE_INVITE = "Invite";

    // Lives and ads.
    static constexpr int INFINITY_LIFE_DEV = 180;
    static constexpr int AD_RETRY_COUNT = 3;
    static constexpr int AD_UNLIMIT_VIEW_COUNT = 255;
    static constexpr int AD_INTERSTITIAL_COUNTRY_REFRESH_5MIN = 300;

    // Review states.
    static constexpr int REVIEW_STATE_NOT_REACH_LEVEL = 0;
    static constexpr int REVIEW_STATE_NOT_WRITE_REVIEW = 1;
    static constexpr int REVIEW_STATE_WRITE_COMPLETE = 2;

    // Device-store keys.
    static constexpr std::string_view REVIEW_WRITE_STATE = "review_write_state";
    static constexpr std::string_view REVIEW_PLAY_COUNT = "review_playcount";
    static constexpr std::string_view POPUP_LAST_PLAY_DAY = "last_play_day";
    static constexpr std::string_view POPUP_TODAY_SESSION = "today_session";
    static constexpr std::string_view POPUP_VIEW_COUNT = "popup_view_cout";
    static constexpr std::string_view KEY_COUNTRY = "user_country";
    static constexpr std::string_view LOCALE_CODE = "locale_code_str";
    static constexpr std::string_view LOCALE_VERSION_FORMAT = "locale_version_{0}"; // {0}: language code

    // Server option ids.
    static constexpr std::string_view OPTION_ID_REVIEW_FIRST_LEVEL = "review_first_level";
    static constexpr std::string_view OPTION_ID_REVIEW_PLAYCOUNT = "review_playcount";
    static constexpr std::string_view OPTION_ID_CONTINUE_FAIL_REWARD_COUNT = "ad_continue_fail_count";
    static constexpr std::string_view OPTION_ID_LIFE_SHOP_FRAME2 = "lifeshop_use_frame2";
    static constexpr std::string_view OPTION_ID_CHALLENGE_LEVEL = "challenge_level";
    static constexpr std::string_view OPTION_ID_IS_ON_CROSSPROMOTION = "is_on_crosspromotion";
    static constexpr std::string_view OPTION_ID_IS_ON_QUESTTUTORIAL = "is_on_quest_tutorial";
    static constexpr std::string_view OPTION_ID_IS_ON_EMAILPERMISSION = "is_on_email";
    static constexpr std::string_view OPTION_ID_WORLD_RANKING_ACTIVATED = "world_ranking_activated";
    static constexpr std::string_view GAMEOPTION_ID_MIREL_MISSION_1 = "mirel_mission1_count";
    static constexpr std::string_view GAMEOPTION_ID_MIREL_MISSION_2 = "mirel_mission2_count";
    static constexpr std::string_view OPTION_ID_RETRY = "network_retry";
    static constexpr std::string_view OPTION_ID_CONNECTION_TIMEOUT = "connection_timeout";
    static constexpr std::string_view OPTION_ID_TIMEOUT = "timeout";

    // Network defaults.
    static constexpr int NETWORK_DEFAULT_RETRY_COUNT = 2;
    static constexpr double NETWORK_DEFAULT_CONNECTION_TIMEOUT = 10.0;
    static constexpr double NETWORK_DEFAULT_TIMEOUT = 20.0;
    static constexpr int m_NETWORK_CHECK_INITIAL_VERSION_CHECK_RETRY_COUNT = 0;
    static constexpr int NETWORK_CHECK_AUTH_RETRY_COUNT = 2;
    static constexpr double NETWORK_CHECK_AUTH_CONNECTION_TIMEOUT = 2.0;
    static constexpr double NETWORK_CHECK_AUTH_TIMEOUT = 10.0;
    static constexpr double NETWORK_GAME_START_CONNECTION_TIMEOUT = 3.0;
    static constexpr double NETWORK_GAME_START_TIMEOUT = 5.0;
    static constexpr float MESSAGE_FETCH_TIME = 120.0f;
    static constexpr int CHECK_TREASURE_TIME = 10;

    // Language-table download. The two address templates take the language code as {0}.
    static constexpr int LOCALE_NOT_EXIST = 0;
    static constexpr float LOCALE_DOWNLOAD_TIMEOUT = 10.0f;
    static constexpr int LOCALE_DOWNLOAD_RETRY_COUNT = 2;
    static std::string LOCALE_LANGUAGE_PACK_PATH_DEV_FORAMT();
    static std::string LOCALE_LANGUAGE_PACK_PATH_REAL_FORAMT();

    // View-count ids of the start-up popups.
    static constexpr int POPUP_FB_LOGIN_SUCCESS = 1;
    static constexpr int POPUP_LIFE_SEND = 2;
    static constexpr int POPUP_INVITE_FRIENDS = 3;
    static constexpr int POPUP_STARTER_PACKAGE = 4;
    static constexpr int POPUP_LEAGUE = 5;
    static constexpr int POPUP_QUEST = 6;
    static constexpr int POPUP_FB_LOGIN_INDUCEMENT = 7;

    // Steps of a store purchase, as the purchase analytics report them.
    static constexpr std::string_view PURCHASE_COIN_USER_CLICK = "User click";
    static constexpr std::string_view PURCHASE_COIN_STORE_SUCCESS = "Store success";
    static constexpr std::string_view PURCHASE_COIN_STORE_FAIL = "Store fail";
    static constexpr std::string_view PURCHASE_COIN_PURCHASE_SUCCESS = "Purchase success";
    static constexpr std::string_view PURCHASE_COIN_PURCHASE_FAIL = "Purchase fail";

    // Flying goods: their pool and the effect objects taken from it.
    static constexpr std::string_view POOL_GOODS = "PoolManager_Goods";
    static constexpr std::string_view FX_GOODS_EARN = "FX_GoodsEarn";
    static constexpr std::string_view FX_LIFE_ACQUIRE = "FX_LifeAcquireA";
    static constexpr std::string_view FX_COIN_ACQUIRE = "FX_CoinAcquireA";
    static constexpr std::string_view FX_MEDAL_ACQUIRE = "FX_MedalAcquireA";
    static constexpr std::string_view FX_GOODS_ACQUIRE = "FX_GoodsAcquire";
    static constexpr std::string_view FX_GOODS_ACQUIRE_S = "FX_GoodsAcquireS";
    static constexpr float EARN_GOODS_MOVE_AROUND_SPEED = 0.15f;

    // Display.
    static constexpr std::string_view LAYER_UI_FX = "UI_FX";
    static constexpr std::string_view LAYER_DEFAULT = "Default";
    static constexpr std::string_view ANIM_EVT_FUNC_PLAYSOUND = "PlaySound";
    static constexpr std::array<char, 1> SEPARATOR_COMMA{','};

    // Text-key prefixes of the mascot's mood lines, by mood 0 (unhappy) to 3 (happy).
    static constexpr std::array<std::string_view, 4> MIREL_MENTS{
        "Outgame_Description_Mirel_Ment_Unhappiness_",
        "Outgame_Description_Mirel_Ment_Bored_",
        "Outgame_Description_Mirel_Ment_Pleasure_",
        "Outgame_Description_Mirel_Ment_Happiness_",
    };

    // Outside services, built from the settings on each call.
    static std::string IP_API_URL();
    static std::string urlPolicy();

    // Country codes, upper case.
    static constexpr auto listEUCountryCode = std::to_array<std::string_view>({
        "BE", "BG", "CZ", "DK", "DE", "EE", "IE", "GR", "ES", "FR", "HR", "IT", "CY", "LV", "LT", "LU", "HU",
        "MT", "NL", "AT", "PL", "PT", "RO", "SI", "SK", "FI", "SE", "GB", "IS", "LI", "NO", "CH", "EL", "UK",
    });
    static constexpr auto listMainCountries = std::to_array<std::string_view>({
        "ZA", "SA", "MT", "CH", "LU", "NZ", "NO", "JP", "AU", "CA", "SE", "TT", "US", "QA",
        "FR", "AR", "BE", "DE", "ES", "IE", "RU", "AZ", "NL", "HK", "GR", "AE", "UK", "GB",
    });

    // Ad placements: the server's `action_type` and the ad list's `ad_type`.
    enum class ADType : int {
        NONE = 0,
        R_QUEST_ADD_1 = 1,
        R_LIFE_ADD_1 = 2,
        R_BOOSTER = 3,
        R_COIN_ADD_1 = 4,
        _DO_NOT_USE_ = 5,
        I_PLAY_2 = 6,
        I_QUIT = 7,
        R_QUEST_SKIP = 8,
        R_TREASURE_BOOSTER = 9,
        R_QUEST_REWARD_MULTIPLE = 10,
        R_SLIDE_BOOSTER = 11,
        I_CONTINUE_SUCCESS = 12,
        I_CONTINUE_FAIL = 13,
        R_MOVE_ADD_3_START = 14,
        R_MOVE_ADD_3_END = 15,
    };

    enum class QuestADType : int { Quest_Add = 0, Quest_Cancel = 1, Quest_Reward_X2 = 2 };

    // The `action_act` of the ad report.
    enum class ADActionType : int { IMPRESSION = 1, START = 2, FAILED = 3 };

    // Tutorial flags kept by the server.
    enum class FlagType : int {
        MIREL_DAYLY_MISSION_TUTORIAL = 0,
        CLUB_LOBBY_TUTORIAL = 1,
        CLUB_RECOMMEND_TUTORIAL = 2,
        CLUB_SEARCH_TUTORIAL = 3,
        CLUB_CREATE_TUTORIAL = 4,
        MAX_COUNT = 5,
    };
};
