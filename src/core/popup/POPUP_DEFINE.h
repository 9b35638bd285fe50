#pragma once
// Popup ids, the queue of popups waiting to be shown, and the id of the popup on screen.
//
// Features queue ids instead of opening popups themselves; the lobby and the play scene
// take the next one whenever nothing is on screen. The next popup to show is the LAST
// element of the list, so the list is a stack with de-duplication on Add.
//
// Main thread only. The list and the state survive scene changes; whoever changes the
// scene clears them.
#include <vector>

class POPUP_DEFINE {
public:
    POPUP_DEFINE() = default;

    static constexpr int POPUP_NONE = -1;
    static constexpr int POPUP_LEVELINFO = 1;
    static constexpr int POPUP_ASKMOVE = 2;
    static constexpr int POPUP_COINSHOP = 3;
    static constexpr int POPUP_CONNECTION = 4;
    static constexpr int POPUP_INVITE = 5;
    static constexpr int POPUP_ITEMUNLOCK = 6;
    static constexpr int POPUP_LIFESHOP = 7;
    static constexpr int POPUP_LOADING = 8;
    static constexpr int POPUP_LOBBYITEMSHOP = 9;
    static constexpr int POPUP_MESSAGE = 10;
    static constexpr int POPUP_LOBBYOPTION = 11;
    static constexpr int POPUP_RANKING = 12;
    static constexpr int POPUP_SENDLIFE = 13;
    static constexpr int POPUP_SENDMOVE = 14;
    static constexpr int POPUP_ASKLIFE = 15;
    static constexpr int POPUP_CONTINUE = 16;
    static constexpr int POPUP_INGAMEOPTION = 17;
    static constexpr int POPUP_INGAMEITEMSHOP = 18;
    static constexpr int POPUP_ITEMUSE = 19;
    static constexpr int POPUP_LEVELCLEAR = 20;
    static constexpr int POPUP_LEVELFAIL = 21;
    static constexpr int POPUP_FACEBOOKSUCCESS = 22;
    static constexpr int POPUP_FULLLIFE = 23;
    static constexpr int POPUP_INGAMESTART = 24;
    static constexpr int POPUP_FACEBOOKLOGIN = 25;
    static constexpr int POPUP_FREELIFE = 26;
    static constexpr int POPUP_LEAGUERANKING = 27;
    static constexpr int POPUP_LEAGUESTARTINFORM = 28;
    static constexpr int POPUP_LEAGUEREWARDINFORM = 29;
    static constexpr int POPUP_LEAGUETIERSTEPINFORM = 30;
    static constexpr int POPUP_LEAGUEREWARD = 31;
    static constexpr int POPUP_LEAGUERESULT = 32;
    static constexpr int POPUP_LEAGUEREJOIN = 33;
    static constexpr int POPUP_LEAGUEREWARDINFROM_NONBEGINNER = 34;
    static constexpr int POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER = 35;
    static constexpr int POPUP_QUEST = 36;
    static constexpr int POPUP_QUESTCONINUE = 37;
    static constexpr int POPUP_BUNNYQUEST = 38;
    static constexpr int POPUP_STARTERPACK = 39;
    static constexpr int POPUP_REVIEW = 40;
    static constexpr int POPUP_REVIEW_SORRY = 41;
    static constexpr int POPUP_CROSSPROMOTION = 42;
    static constexpr int POPUP_AD_REWARD = 43;
    static constexpr int POPUP_AD_EXHAUSTED = 44;
    static constexpr int POPUP_QUIT = 45;
    static constexpr int POPUP_FORCEUPDATE = 46;
    static constexpr int POPUP_MINIMAP = 47;
    static constexpr int POPUP_TROPHYCONTEST = 48;
    static constexpr int POPUP_ITEMRECOMMEND = 49;
    static constexpr int POPUP_COINSALEINFO = 50;
    static constexpr int POPUP_TREASURELEVELINFO = 51;
    static constexpr int POPUP_TREASUREOPEN = 52;
    static constexpr int POPUP_TREASURELEVELCLEAR = 53;
    static constexpr int POPUP_TREASURELEVELFAIL = 54;
    static constexpr int POPUP_TREASUREREWARDINFO = 55;
    static constexpr int POPUP_TREASUREREWARD = 56;
    static constexpr int POPUP_TREASURECONNECTION = 57;
    static constexpr int POPUP_TREASUREEND = 58;
    static constexpr int POPUP_MIRELHAPPINESS = 59;
    // 60 to 62 are not assigned.
    static constexpr int POPUP_COINSHOP_AD = 63;
    static constexpr int POPUP_QUESTREWARDMORE = 64;
    static constexpr int POPUP_WELCOMEBACK = 65;
    static constexpr int POPUP_TREASURECONTINUE = 66;
    static constexpr int POPUP_ONE_CLEAR = 67;
    static constexpr int POPUP_NOTICE = 68;
    static constexpr int POPUP_IOS_PUSH_ASK = 70;
    static constexpr int POPUP_GACHA = 71;
    static constexpr int POPUP_COSTUME = 72;
    static constexpr int POPUP_GACHA_TUTORIAL = 73;
    static constexpr int POPUP_WELCOMEBACK_OVER7DAYS_REWARD = 74;
    static constexpr int POPUP_WELCOMEBACK_OVER7DAYS_INFORM = 75;
    static constexpr int POPUP_INVITEFRIENDS = 76;
    static constexpr int POPUP_SHAREINTRO = 77;
    static constexpr int POPUP_SHAREREWARD = 78;
    static constexpr int POPUP_AWS_CHALLENGE_INFO = 79;
    static constexpr int POPUP_AWS_CHALLENGE_PROGRESS = 80;
    static constexpr int POPUP_AWS_CHALLENGE_REWARD = 81;
    static constexpr int POPUP_PLAYTUTORIAL = 82;
    static constexpr int POPUP_EVENT_SALE = 83;
    static constexpr int POPUP_EVENT_SALE_COMPLETE = 84;
    static constexpr int POPUP_OPTIMOVE_TARGETING = 85;
    static constexpr int POPUP_CROWN_COMINGSOON = 86;
    static constexpr int POPUP_CROWN_INFO = 87;
    static constexpr int POPUP_CROWN_REWARD = 88;
    static constexpr int POPUP_CROWN_RANKING = 89;
    static constexpr int POPUP_SUCCESS_SHARE = 90;
    static constexpr int POPUP_LEAGUE_NOTICE = 91;
    static constexpr int POPUP_DAILYMISSION_INFO = 92;
    static constexpr int POPUP_DAILYMISSION = 93;
    static constexpr int POPUP_STUDIO_CROSSPROMOTION = 95;
    static constexpr int POPUP_OUT_OF_MOVE_AD = 96;
    static constexpr int POPUP_PARTYTIME_CONTINUE = 97;
    static constexpr int POPUP_CONTINUE_3MOVE_AD = 98;

    // Ids waiting to be shown; the last one is next.
    static inline std::vector<int> listPopup;
    // The popup on screen; 0 means none.
    static inline int currentPopupState = 0;

    // The popup state, read and written.
    static int POPUP_STATE() { return currentPopupState; }
    static void POPUP_STATE(int popupID) { currentPopupState = popupID; }
    static int GetNowPopupState() { return currentPopupState; }
    static bool IsDisplayed() { return currentPopupState != 0; }

    // Appends unless already queued: a queued id keeps its place.
    static void Add(int popupID);
    // Moves or appends the id to the end: it is shown next.
    static void PushLast(int popupID);
    // The same as PushLast, kept under its historic name.
    static void AddFirst(int popupID);
    // PushLast, but only for an id already queued.
    static void MoveLast(int popupID);
    // At `index`, duplicates allowed; 0 shows it after all others. An index outside
    // 0..count is refused with an error line.
    static void Insert(int index, int popupID);
    static void Remove(int popupID);
    static void Clear() { listPopup.clear(); }

    static bool IsEmpty() { return listPopup.empty(); }
    static int GetPopupCount() { return static_cast<int>(listPopup.size()); }
    static bool IsContain(int popupID);
    static int GetIndex(int popupID); // -1 when absent
    // Takes the last id off the list; -1 when empty.
    static int GetNextPopup();
    // The last id, left in place; -1 when empty.
    static int PeekPopup();

    // One line per entry, index 0 first.
    static void Log();
    // The whole list as one log entry, one line per entry.
    static void Print();

    // Empty list, no popup on screen.
    static void ResetForTest();
};
