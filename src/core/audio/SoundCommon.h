/*
 * Keeps the sound list in a single macro that is expanded twice: here into one string constant per
 * row, and in the source file into the table that All returns. A row added or removed therefore
 * changes both together, and the two cannot drift apart. The macro takes another macro as X and
 * calls it once per row, so each use defines its own X, expands the list and undefines it again.
 * Notes between the rows must stay in block form, because the backslashes join the rows into one
 * line and a line comment would swallow the rest.
 */
#pragma once
// The game's sound ids: one field per sound, naming an entry of the sound configuration
// ("assets/Sound/SoundConfig.json"). Callers always pass one of these to AudioManager and
// never spell an id themselves. Music ids start with "bgm_vuk_", effects with "sfx_vuk_";
// the two ids with a space are the configuration's real names. An empty id plays nothing.
#include <span>
#include <string_view>

#include "engine/Component.h"

// (field, id) rows, in table order.
#define SOUND_COMMON_IDS(X) \
    /* Music, played with PlayBGM */ \
    X(INGAME_BGM, "bgm_vuk_ingame") \
    X(INGAME_BGM_2, "bgm_vuk_ingame") \
    X(INGAME_BGM_TREASURE, "bgm_vuk_ingame") \
    X(INGAME_OUTFOMOVE, "bgm_vuk_in_out_of_moves") \
    X(INGAME_CLEAR_POPUP, "bgm_vuk_in_popup_clear") \
    X(INGAME_FAIL_POPUP, "bgm_vuk_in_popup_fail") \
    X(LOBBY_BGM, "bgm_vuk_lobby") \
    X(LOBBY_BGM_2, "bgm_vuk_lobby") \
    X(LOBBY_BGM_TREASURE, "bgm_vuk_lobby") \
    /* Board and level effects */ \
    X(INGAME_START_POPUP, "sfx_vuk_in_start_popup") \
    X(INGAME_BLOCK_MATCH, "sfx_vuk_in_block_match_pop") \
    X(INGAME_CREATE_SPECIAL, "sfx_vuk_in_special_block_creation") \
    X(INGAME_ROCKET_ACTIVE, "sfx_vuk_in_rocket_active") \
    X(INGAME_ROCKET_SHOOT, "sfx_vuk_in_rocket_shoot") \
    X(INGAME_ROCKET_X_ROCKET_SHOOT, "sfx_vuk_in_rocket_double_shoot") \
    X(INGAME_TNT_X_ROCKET_SHOOT, "sfx_vuk_in_rocket_tnt_shoot") \
    X(INGAME_TNT_SHOOT, "sfx_vuk_in_tnt_shoot") \
    X(INGAME_TNT_X_TNT_SHOOT, "sfx_vuk_in_tnt_tnt_shoot") \
    X(INGAME_UFO_LINE_LOOP, "sfx_vuk_in_ufo_lazer_loop") \
    X(INGAME_UFO_X_UFO_SHOOT, "sfx_vuk_in_ufo_ufo_shoot") \
    X(INGAME_OBSTACLE_BRINGDOWN, "sfx_vuk_in_bringmode_cheeze") \
    X(INGAME_OBSTACLE_CHOCOLATE, "sfx_vuk_in_ob_chocolate_box") \
    X(INGAME_OBSTACLE_BUBBLE, "sfx_vuk_in_ob_bubble_pop") \
    X(INGAME_OBSTACLE_SALT, "sfx_vuk_in_ob_salt_bottle") \
    X(INGAME_OBSTACLE_JAM, "sfx_vuk_in_ob_jam_bottle") \
    X(INGAME_OBSTACLE_POPCORN, "sfx_vuk_in_ob_popcorn_pop") \
    X(INGAME_OBSTACLE_TOAST, "sfx_vuk_in_ob_toast_machine") \
    X(INGAME_OBSTACLE_ICECUBE, "sfx_vuk_in_ob_ice_tile") \
    X(INGAME_OBSTACLE_JELLY_ADD, "sfx_vuk_in_ob_jelly_tile") \
    X(INGAME_OBSTACLE_CAN, "sfx_vuk_in_ob_can") \
    X(INGAME_OBSTACLE_CAN_SHOWCASE, "sfx_vuk_in_ob_can_break") \
    X(INGAME_OBSTACLE_DOME_CLOSE, "sfx_vuk_in_ob_dome_plate_close") \
    X(INGAME_OBSTACLE_DOME_COLLECT, "sfx_vuk_in_ob_dome_plate_collect") \
    X(INGAME_OBSTACLE_DOME_OPEN, "sfx_vuk_in_ob_dome_plate_open") \
    X(INGAME_OBSTACLE_PUMPKIN, "sfx_vuk_in_ob_pumpkin") \
    X(INGAME_ITEM_PUCH_GUN, "sfx_vuk_in_item_punch_gun") \
    X(INGAME_ITEM_DART, "sfx_vuk_in_item_dart") \
    X(INGAME_ITEM_SHUFFLE, "sfx_vuk_in_item_shuffle") \
    X(INGAME_COLLECT_DONE, "sfx_vuk_ui_ob_collect_goal") \
    X(INGAME_COLLECT_GOAL, "sfx_vuk_ui_ob_collect_in") \
    X(FINALE_MOVE_COUNT, "sfx_vuk_in_moves counter") \
    X(START_BOOSTER, "sfx_vuk_ingame_item_start_booster") \
    X(LEVEL_CLEAR, "sfx_vuk_in_text_level_clear") \
    X(GOLD_TROPHY_CLEAR, "sfx_vuk_in_clear_popup_gold_trophy") \
    X(SILVER_TROPHY_CLEAR, "sfx_vuk_in_clear_popup_silver_trophy") \
    X(BRONZE_TROPHY_CLEAR, "sfx_vuk_in_clear_popup_bronze_trophy") \
    X(CRYSTAL_TROPHY_CLEAR, "sfx_vuk_in_clear_popup_crystal_trophy") \
    X(INGAME_CRYSTAL_MODE_START, "sfx_vuk_ingame_crystal_mode_start") \
    X(LEVEL_SUPER_CLEAR, "sfx_vuk_in_text_super_clear") \
    /* Interface and lobby effects */ \
    X(BUTTON_CLICK, "sfx_vuk_ui_button_click") \
    X(BUTTON_CLOSE_CLICK, "sfx_vuk_ui_button_close") \
    X(POPUP_CLOSE, "sfx_vuk_ui_popup_close") \
    X(POPUP_OPEN, "sfx_vuk_ui_popup_open") \
    X(Icon_Move, "sfx_vuk_ui level movement") \
    X(Icon_Move_Crystal, "sfx_vuk_lobby_ui_crystal_level_ball") \
    X(OPEN_QUEST_PRESENT, "sfx_vuk_quest_get_reward_gift_box_open") \
    X(GET_COIN_UI, "sfx_vuk_ui_get_coin_ui_in") \
    X(GET_LIFE_UI, "sfx_vuk_ui_get_life_ui_in") \
    X(GET_MEDAL_UI, "sfx_vuk_ui_get_medal_in") \
    X(LEAGUE_PROMOTION, "sfx_vuk_lobby_league_promotion") \
    X(LEAGUE_DEMOTION, "sfx_vuk_lobby_league_demotion") \
    X(LEAGUE_STAY, "sfx_vuk_lobby_league_stay") \
    X(ONE_CLEAR_HAT_ON, "sfx_vuk_booster_popup_start") \
    X(ONE_CLEAR_HAT_OFF, "sfx_vuk_booster_popup_fail") \
    X(ONE_CLEAR_STEP_UP, "sfx_vuk_party_popup_booster_up") \
    X(GACHA_MACHINE, "sfx_vuk_gacha_machine") \
    X(GACHA_BALL_OPEN, "sfx_vuk_gacha_ball_open") \
    /* Silent: no sound configured under these */ \
    X(FLY_CREATIVE, "") \
    X(FLY_SHOOT, "") \
    X(FLYXROCKET_ACTION, "") \
    X(FLYXTNT_ACTION, "") \
    X(FLYXTURTLE_ACTION, "") \
    X(ROCKET_CREATIVE, "") \
    X(BLOCK_DROP, "") \
    X(ROCKET_ACTION, "") \
    X(ROCKET_SHOOT, "") \
    X(TNTXROCKET_ACTION, "") \
    X(TNTXROCKET_SHOOT, "") \
    X(TURTLEXROCKET_ACTION, "") \
    X(DESTROY_BLOCK, "") \
    X(MISS_MATCH, "") \
    X(TNT_ACTION, "") \
    X(TNT_BOMB, "") \
    X(TNTXTNT_BOMB, "") \
    X(TNTXTNT_ACTION, "") \
    X(TNTXTURTLE_ACTION, "") \
    X(TNTXTURTLE_SHOOT, "") \
    X(WILD_DISAPPEAR, "") \
    X(WILD_RAISER, "") \
    X(WILD_WILD_ACTION, "") \
    X(TURTLE_ACTION, "") \
    X(TURTLE_SHOOT, "") \
    X(TURTLEXTURTLE_ACTION, "") \
    X(TURTLEXTURTLE_SHOOT, "") \
    X(INGAME_ITEM_NETGUN, "") \
    X(INGAME_ITEM_PUNCH, "") \
    X(INGAME_ITEM_SCISSORS, "") \
    X(INGAME_ITEM_SHOVEL_UP, "") \
    X(INGAME_ITEM_SHOVEL_DOWN, "") \
    X(COLLECT_UI, "") \
    X(JACK_INTHE_BOX, "") \
    X(LEGO_BLOCK, "") \
    X(POCKET_BLOCK, "") \
    X(SAND_TILE, "") \
    X(TOP_COLLECT, "") \
    X(TOP_INTRO, "") \
    X(POGO_START, "") \
    X(POGO_BOUNCE, "") \
    X(POGO_FINISH, "") \
    X(COMBO3, "") \
    X(COMBO5, "") \
    X(COMBO7, "") \
    X(COMBO9, "") \
    X(SHUFFLE_TIME, "") \
    X(TUTORIAL, "") \
    X(FAIL_ANIMATION, "") \
    X(FINALE_PELLORA, "") \
    X(NEW_ITEM, "") \
    X(GET_BRONZE, "") \
    X(GET_SILVER, "") \
    X(GET_GOLD, "") \
    X(BLOCK_COLLECT, "") \
    X(DESTROY_TICK, "") \
    X(GOAL_COMPLETE, "") \
    X(JACK_IDLE, "") \
    X(TITLE_MOVE, "") \
    X(COLLECT_UI_IN, "") \
    X(SLIME_DELETE, "") \
    X(COLOR_TILE_DELETE, "") \
    X(MAP_MOVE, "") \
    X(GET_MEDAL, "") \
    X(GET_QUEST_PRESENT, "") \
    X(DIAPPEAR_BUNNY, "") \
    X(SHOW_BUNNY, "") \
    X(JUMP_BUNNY, "") \
    X(BUNNY_QUEST, "") \
    X(QUEST_GET_REWARD, "") \
    X(RANDOM_BOX, "") \
    X(CUSHION_BLOCK, "") \
    X(INGAME_GET_MEDAL, "") \
    X(BUBBLE_POP, "") \
    X(TR_GOLD, "") \
    X(TR_SLIVER, "") \
    X(TR_OPEN, "") \
    X(TR_LEVELBALL, "") \
    X(TR_CLEARCHECK, "") \
    X(FENCE_DESTOY, "") \
    X(DAILY_MISSION_CLEAR_CHECK, "") \
    X(DAILY_MISSION_SLIDE, "") \
    X(MIREL_CLOSET_OPEN, "") \
    X(TOY_FIND_POPPUP, "") \
    X(JANDI_BUNNY_IN, "") \
    X(JANDI_BUNNY_OUT, "") \
    X(JANDI_BUNNY_RUSTLE, "") \
    X(JANDI_BUNNY_POP, "") \
    X(ONE_CELAR_LEVEL_BALL, "") \
    X(BUBBLE_FISH_GENERATE, "") \
    X(BUBBLE_FISH_POP, "") \
    X(QUEST_CLAIM_BAR, "") \
    X(MISSION_REWARD_BOX_OPEN, "") \
    X(WELCOMEBACK_COMPLETE, "") \
    X(WELCOMEBACK_BOX_OPEN, "") \
    X(CHAMP_LEAGUE_CROWN_APPEAR, "") \
    X(CHAMP_LEAGUE_CROWN_COLLECT, "") \
    X(CHAMP_LEAGUE_CROWN_GET_1, "") \
    X(CHAMP_LEAGUE_CROWN_GET_2, "") \
    X(BGM_CLUB_MAIN, "") \
    X(GIFT_BOX_OPEN, "") \
    X(GIFT_BOX_LAND, "") \
    X(MIREL_FEELING_CHANGE, "") \
    X(MIREL_GAGE_CHANGE, "")

// Only the text of an id reaches the toolkit, not the field it came from, so fields with equal ids
// are one sound there. INGAME_BGM, INGAME_BGM_2 and INGAME_BGM_TREASURE all hold "bgm_vuk_ingame":
// while the first plays, PlayBGM(INGAME_BGM_2, true) finds the id already playing and returns
// without restarting it. The three also share one instance limit. Giving one of them its own music
// means changing its row and adding a configuration entry for the new id.
class SoundCommon : public engine::Component {
public:
// The row X(BUTTON_CLICK, "sfx_vuk_ui_button_click") becomes static constexpr std::string_view
// BUTTON_CLICK = "sfx_vuk_ui_button_click"; with the semicolon supplied here, since the rows carry
// none. Such members are implicitly inline, so they need no definition in a source file. Each view
// refers to a string literal, which lasts for the whole run, so callers may keep one without
// copying the text.
#define SOUND_COMMON_DECLARE(field, id) static constexpr std::string_view field = id;
    // Every row declares a member, so using a field name twice stops the build, while repeating an
    // id compiles without complaint. Renaming a field breaks its callers at compile time; a
    // mistyped id shows up only when the sound is played, as one warning that nothing is
    // configured for it.
    SOUND_COMMON_IDS(SOUND_COMMON_DECLARE)
#undef SOUND_COMMON_DECLARE

    struct Entry {
        // The field's name as spelled in its row, made by the preprocessor's # operator, for
        // example "LOBBY_BGM". Names are unique across the table. The table fills this struct by
        // position, name first and id second; both members have the same type, so swapping their
        // order here would still compile and would exchange the two values in every row.
        std::string_view field;
        // The id exactly as the field holds it, empty for the silent rows. It does not identify a
        // row: "bgm_vuk_lobby" appears under LOBBY_BGM, LOBBY_BGM_2 and LOBBY_BGM_TREASURE, so a
        // search by id can match several fields, and code checking ids against the configuration
        // has to skip the empty ones.
        std::string_view id;
    };
    // Every field with its id, in table order.
    static std::span<const Entry> All();
};
