#include "app/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "app/GameWiring.h"
#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "board/SpecialBlock.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/IngameTouchManager.h"

namespace autoplay {

namespace {

using COLOR = BLOCK_COLOR_TYPE;
using OBS = OBSTACLE_BLOCK_TYPE;
using SPECIAL = SPECIAL_BLOCK_TYPE;
using STATE = BLOCK_STATE_TYPE;

constexpr int N = IngameMapManager::kBoardSize;

// How much each thing a tap does is worth to the bot. A goal counts far more than anything
// else; without one in reach, bigger clusters and specials keep the board moving.
constexpr double kGoalUnit = 10.0;      // one goal count taken
constexpr double kObstacleClear = 1.5;  // an obstacle hit that no goal asks for
constexpr double kIceFree = 1.0;        // an ice cube cracked that no goal asks for
constexpr double kBringDownNear = 4.0;  // a goal bring-down one cell nearer the bottom
constexpr double kClusterCell = 0.4;    // every block of the cluster
constexpr double kNearTarget = 3.0;     // a cluster next to what a goal needs hit, less further off
constexpr double kMakeRocket = 8.0;
constexpr double kMakeTNT = 12.0;
constexpr double kMakeUFO = 16.0;
constexpr double kFireSpecial = 6.0;    // a special on the board is worth firing
constexpr int kStableFrames = 2;        // a turn has settled once the board stays still this long

bool IsJam(OBS o) { return ToInt(o) >= ToInt(OBS::JAM_RED) && ToInt(o) <= ToInt(OBS::JAM_PURPLE); }

// The goal kind an obstacle counts for.
OBS GoalKindOf(OBS o) {
    if (IsJam(o)) return OBS::JAM_RED;
    if (o == OBS::BRING_DOWN_2X2) return OBS::BRING_DOWN;
    if (o == OBS::PUMPKIN_2X2) return OBS::PUMPKIN;
    return o;
}

// The open goals of the session, by what they count.
struct Goals {
    std::array<int, 6> colour{};   // plain blocks by colour
    std::map<int, int> obstacle;   // by GoalKindOf, covers and specials included

    static Goals Read(const IngameStateManager& state) {
        Goals g;
        for (const IngameGoalCode* goal : state.goals) {
            if (!goal || goal->count <= 0) continue;
            if (goal->obstacle == ToInt(OBS::NONE)) {
                if (goal->color >= 0 && goal->color < 6) g.colour[static_cast<std::size_t>(goal->color)] += goal->count;
                continue;
            }
            const OBS kind = GoalKindOf(static_cast<OBS>(goal->obstacle));
            g.obstacle[ToInt(kind)] += goal->count;
        }
        return g;
    }
    int Open(OBS kind) const {
        const auto found = obstacle.find(ToInt(GoalKindOf(kind)));
        return found == obstacle.end() ? 0 : found->second;
    }
};

// One engine and one play scene for one play: the level is loaded as a player opens it, the
// goal slide runs, and the session starts the board. The single-instance components are reset
// around it so no play sees another's.
class Scratch {
public:
    Scratch(const GameInfo_Json& level, std::uint32_t seed, bool makeSpecials) {
        ResetAll();
        // Every random generator of the scene draws its seed from here, in build order.
        engine::Random::SetGlobalSeed(seed);
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        engine_ = std::make_unique<engine::Engine>(std::move(clock));
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
        GameWiring::Connect();
        // The player has reached this level (or, without specials, only the first one).
        GameDataManager* data = GameDataManager::Instance();
        data->gameDataContainer.emplace();
        data->gameDataContainer->userInfo.game_level = makeSpecials ? level.gid : 1;
        // A level list holding only this level: the scene need not decode the built-in asset.
        GameDataManager::SetLevelData({});
        GamePlayScene::UseLevelRecord(level);
        GameGlobalData::NowPlayLevel = level.gid;

        engine_->RegisterScene(std::string(GamePlayScene::kSceneName), GamePlayScene::Build);
        engine_->LoadScene(GamePlayScene::kSceneName);
        Step(); // the load happens at the end of this frame
        Step(); // the scene's first Start: the session builds the level and starts the goal slide
        map = IngameMapManager::Instance();
        state = IngameStateManager::Instance();
        match = IngameMatchManager::Instance();
    }
    ~Scratch() {
        engine_.reset();
        ResetAll();
        engine::Debug::ClearCapturedLines();
        engine::Debug::CaptureLines(false);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void Step() {
        clock_->Advance(engine::kTicksPerFrame60);
        engine_->Step();
        ++frames;
    }

    // The managers of the loaded scene.
    IngameMapManager* map = nullptr;
    IngameStateManager* state = nullptr;
    IngameMatchManager* match = nullptr;
    long frames = 0;

private:
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
        GamePlayScene::ClearLevelRecord();
        engine::Screen::ResetForTest();
        engine::Canvas::ResetForTest();
        engine::SortingLayers::ResetForTest();
        engine::SpriteSizes::Clear();
        engine::EventSystem::ResetForTest();
        engine::Input::ResetForTest();
    }

    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
};

struct Candidate {
    int x = 0, y = 0;
    double rating = 0.0;
};

class Planner {
public:
    Planner(const IngameMapManager& map, const IngameStateManager& state)
        : map_(map), goals_(Goals::Read(state)) {
        FindTargets();
        canRocket_ = state.CanMakeRocket();
        canTNT_ = state.CanMakeTNT();
        canUFO_ = state.CanMakeUFO();
    }

    // Every tap worth trying, rated; the refused cells of this turn left out.
    std::vector<Candidate> Candidates(const std::set<int>& refused) const {
        std::vector<Candidate> out;
        std::array<std::array<bool, N>, N> seen{};
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                if (seen[x][y] || refused.contains(IngameMapManager::CellKey(x, y))) continue;
                BlockBase* bb = map_.GetBlock(x, y);
                if (!bb || bb->GetBlockState() != STATE::IDLE || bb->HasHardCover()) continue;
                if (bb->GetSpecial() != SPECIAL::NONE) {
                    // A special still sparkling from its making refuses taps; a player waits for it.
                    const auto* special = dynamic_cast<const SpecialBlock*>(bb);
                    if (!special || !special->doingFX) out.push_back({x, y, RateSpecial(*bb, x, y)});
                    continue;
                }
                if (!IsPlain(*bb)) continue;
                std::vector<std::pair<int, int>> cluster = Cluster(x, y, bb->GetColor(), seen);
                if (cluster.size() < 2) continue;
                const auto [tx, ty] = TapCell(cluster);
                out.push_back({tx, ty, RateCluster(cluster, bb->GetColor())});
            }
        return out;
    }

private:
    // Where to tap a cluster: a special made from it stands on the tapped cell, best in the
    // middle of the cluster, where its blast reaches the most.
    static std::pair<int, int> TapCell(const std::vector<std::pair<int, int>>& cells) {
        double cx = 0.0, cy = 0.0;
        for (const auto& [x, y] : cells) {
            cx += x;
            cy += y;
        }
        cx /= static_cast<double>(cells.size());
        cy /= static_cast<double>(cells.size());
        return *std::min_element(cells.begin(), cells.end(), [cx, cy](const auto& a, const auto& b) {
            return std::hypot(a.first - cx, a.second - cy) < std::hypot(b.first - cx, b.second - cy);
        });
    }

    static bool IsPlain(const BlockBase& bb) {
        return bb.GetSpecial() == SPECIAL::NONE && bb.GetObstacle() == OBS::NONE && ToInt(bb.GetColor()) >= 0 &&
               ToInt(bb.GetColor()) < 6;
    }

    BlockBase* Idle(int x, int y) const {
        if (!IngameMapManager::IsOnBoard(x, y)) return nullptr;
        BlockBase* bb = map_.GetBlock(x, y);
        return bb && bb->GetBlockState() == STATE::IDLE ? bb : nullptr;
    }

    std::vector<std::pair<int, int>> Cluster(int x0, int y0, COLOR colour,
                                             std::array<std::array<bool, N>, N>& seen) const {
        std::vector<std::pair<int, int>> cells{{x0, y0}};
        seen[x0][y0] = true;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto [x, y] = cells[i];
            for (const auto& [dx, dy] : kSides) {
                const int nx = x + dx, ny = y + dy;
                if (!IngameMapManager::IsOnBoard(nx, ny) || seen[nx][ny]) continue;
                BlockBase* bb = Idle(nx, ny);
                if (!bb || !IsPlain(*bb) || bb->HasHardCover() || bb->GetColor() != colour) continue;
                seen[nx][ny] = true;
                cells.emplace_back(nx, ny);
            }
        }
        return cells;
    }

    // What a hit on the cell's piece is worth: its goal, or the room it makes.
    double HitValue(int x, int y, bool blast, COLOR colour, std::map<int, int>& taken) const {
        BlockBase* bb = map_.GetBlock(x, y);
        if (!bb) return 0.0;
        double value = 0.0;
        if (bb->HasHardCover()) {
            value += Take(taken, OBS::ICECUBE) ? kGoalUnit : kIceFree;
            return value;
        }
        const OBS o = bb->GetObstacle();
        if (o == OBS::NONE) {
            if (!blast) return 0.0;
            // A blast takes plain blocks too: their colour goals, and bubbles over them.
            if (IsPlain(*bb) && TakeColour(taken, bb->GetColor())) value += kGoalUnit;
            const BlockCoverBase* cover = map_.GetBlockCover(x, y);
            if (cover && Take(taken, OBS::BUBBLE)) value += kGoalUnit;
            return value + 0.2;
        }
        bool hit = blast;
        if (!blast) {
            if (IsJam(o) || o == OBS::COLORED_CHOCOLATE)
                hit = bb->GetColor() == colour;
            else
                hit = o != OBS::PUMPKIN && o != OBS::PUMPKIN_2X2 && o != OBS::BRING_DOWN && o != OBS::BRING_DOWN_2X2 &&
                      o != OBS::JELLY;
        }
        if (!hit) return 0.0;
        return Take(taken, o) ? kGoalUnit : kObstacleClear;
    }

    // Charges one count of a goal kind within this tap; false when none is left open.
    bool Take(std::map<int, int>& taken, OBS o) const {
        const int open = goals_.Open(o);
        int& used = taken[ToInt(GoalKindOf(o))];
        if (used >= open) return false;
        ++used;
        return true;
    }
    bool TakeColour(std::map<int, int>& taken, COLOR c) const {
        const int open = goals_.colour[static_cast<std::size_t>(ToInt(c))];
        int& used = taken[100 + ToInt(c)];
        if (used >= open) return false;
        ++used;
        return true;
    }

    // Goal bring-downs above the cell, each worth more the nearer the bottom it already is.
    double BringDownsAbove(int x, int y) const {
        if (goals_.Open(OBS::BRING_DOWN) == 0) return 0.0;
        for (int above = y + 1; above < N; ++above) {
            BlockBase* bb = map_.GetBlock(x, above);
            if (!bb) continue;
            const OBS o = bb->GetObstacle();
            if (o == OBS::BRING_DOWN || o == OBS::BRING_DOWN_2X2) return kBringDownNear * (1.0 + (N - above) / 4.0);
        }
        return 0.0;
    }

    // The cells an open goal still needs hit: its obstacles, its covers. Pops near them change
    // the colours around them, which is how a player works toward a stubborn one.
    void FindTargets() {
        for (int x = 0; x < N; ++x)
            for (int y = 0; y < N; ++y) {
                BlockBase* bb = map_.GetBlock(x, y);
                if (!bb) continue;
                const BlockCoverBase* cover = map_.GetBlockCover(x, y);
                const bool wanted = (bb->HasHardCover() && goals_.Open(OBS::ICECUBE) > 0) ||
                                    (cover && !bb->HasHardCover() && goals_.Open(OBS::BUBBLE) > 0) ||
                                    (bb->GetObstacle() != OBS::NONE && goals_.Open(bb->GetObstacle()) > 0);
                if (wanted) targets_.emplace_back(x, y);
            }
    }

    double NearTargets(const std::vector<std::pair<int, int>>& cells) const {
        double best = 0.0;
        for (const auto& [x, y] : cells)
            for (const auto& [tx, ty] : targets_) {
                const int d = std::abs(tx - x) + std::abs(ty - y);
                best = std::max(best, 1.0 / std::max(d, 1));
            }
        return kNearTarget * best;
    }

    double RateCluster(const std::vector<std::pair<int, int>>& cells, COLOR colour) const {
        std::map<int, int> taken;
        double rating = kClusterCell * static_cast<double>(cells.size()) + NearTargets(cells);
        std::set<int> edge;
        std::set<int> columns;
        for (const auto& [x, y] : cells) {
            if (TakeColour(taken, colour)) rating += kGoalUnit;
            const BlockCoverBase* cover = map_.GetBlockCover(x, y);
            if (cover && Take(taken, OBS::BUBBLE)) rating += kGoalUnit;
            if (!columns.contains(x)) {
                rating += BringDownsAbove(x, y);
                columns.insert(x);
            }
            for (const auto& [dx, dy] : kSides) {
                const int nx = x + dx, ny = y + dy;
                if (IngameMapManager::IsOnBoard(nx, ny)) edge.insert(IngameMapManager::CellKey(nx, ny));
            }
        }
        for (const auto& [x, y] : cells) edge.erase(IngameMapManager::CellKey(x, y));
        for (const int key : edge)
            rating += HitValue(IngameMapManager::KeyX(key), IngameMapManager::KeyY(key), false, colour, taken);

        const std::size_t n = cells.size();
        if (n >= 9 && canUFO_)
            rating += kMakeUFO;
        else if (n >= 7 && canTNT_)
            rating += kMakeTNT;
        else if (n >= 5 && canRocket_)
            rating += kMakeRocket;
        return rating;
    }

    double RateSpecial(const BlockBase& bb, int x, int y) const {
        std::map<int, int> taken;
        double rating = kFireSpecial;
        const SPECIAL type = bb.GetSpecial();
        const OBS kind = type == SPECIAL::TNT ? OBS::TNT : type == SPECIAL::UFO ? OBS::UFO : OBS::ROCKET;
        if (Take(taken, kind)) rating += kGoalUnit;
        const auto hit = [&](int cx, int cy) {
            if (IngameMapManager::IsOnBoard(cx, cy) && (cx != x || cy != y))
                rating += HitValue(cx, cy, true, COLOR::NONE, taken);
        };
        if (type == SPECIAL::ROCKET_HOR) {
            for (int cx = 0; cx < N; ++cx) hit(cx, y);
        } else if (type == SPECIAL::ROCKET_VER) {
            for (int cy = 0; cy < N; ++cy) hit(x, cy);
        } else if (type == SPECIAL::TNT) {
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) hit(x + dx, y + dy);
        } else {
            // A UFO takes every block of one colour: the bot counts the colour it has most of.
            std::array<int, 6> counts{};
            for (int cx = 0; cx < N; ++cx)
                for (int cy = 0; cy < N; ++cy)
                    if (BlockBase* b = map_.GetBlock(cx, cy); b && IsPlain(*b))
                        ++counts[static_cast<std::size_t>(ToInt(b->GetColor()))];
            const auto most = std::max_element(counts.begin(), counts.end());
            const int colour = static_cast<int>(most - counts.begin());
            for (int cx = 0; cx < N; ++cx)
                for (int cy = 0; cy < N; ++cy)
                    if (BlockBase* b = map_.GetBlock(cx, cy); b && IsPlain(*b) && ToInt(b->GetColor()) == colour)
                        hit(cx, cy);
        }
        return rating;
    }

    static constexpr std::array<std::pair<int, int>, 4> kSides{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

    const IngameMapManager& map_;
    Goals goals_;
    std::vector<std::pair<int, int>> targets_;
    bool canRocket_ = false;
    bool canTNT_ = false;
    bool canUFO_ = false;
};

bool BoardIsStill(const IngameMapManager& map, const IngameMatchManager& match) {
    if (match.getRemainingPang() > 0 || map.isAnyDropState()) return false;
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) {
            BlockBase* bb = map.GetBlock(x, y);
            // An obstacle left hit with no pang pass to come stays so (the board sometimes leaves a
            // floor chocolate like that); the board takes taps around it, and so does a player.
            if (bb && bb->GetBlockState() != STATE::IDLE && bb->GetBlockState() != STATE::OBSTACLE_PANG) return false;
        }
    return true;
}

// The board takes a tap: the touch handler's gates are open and nothing is moving.
bool BoardTakesTaps(const IngameMapManager& map, const IngameMatchManager& match, const IngameStateManager& state) {
    const IngameTouchManager* touch = IngameTouchManager::Instance();
    return state.GetGameState() == IngameStateManager::GAME_STATE::PLAY && !(touch && touch->IsLock()) &&
           !map.IsJellyIncreaseFX() && !map.IsSettingStartItem && BoardIsStill(map, match);
}

// How the session decided the level, from its decision lines; Stuck while it has not.
Outcome Decision() {
    if (engine::Debug::HasLine("[IngameStateManager] level decided: clear")) return Outcome::Won;
    if (engine::Debug::HasLine("[IngameStateManager] level decided: continue offer")) return Outcome::OutOfMoves;
    if (engine::Debug::HasLine("[IngameStateManager] level decided: game over")) return Outcome::NoMove;
    return Outcome::Stuck;
}

} // namespace

bool BoardTakesTaps() {
    const IngameMapManager* map = IngameMapManager::Instance();
    const IngameMatchManager* match = IngameMatchManager::Instance();
    const IngameStateManager* state = IngameStateManager::Instance();
    return map && match && state && BoardTakesTaps(*map, *match, *state);
}

std::optional<std::pair<int, int>> ChooseTap(std::mt19937& nudge, double noise, const std::set<int>& refused) {
    const IngameMapManager* map = IngameMapManager::Instance();
    const IngameStateManager* state = IngameStateManager::Instance();
    if (!map || !state) return std::nullopt;
    std::vector<Candidate> candidates = Planner(*map, *state).Candidates(refused);
    if (candidates.empty()) return std::nullopt;
    std::uniform_real_distribution<double> unit(-0.5, 0.5);
    for (Candidate& c : candidates) c.rating *= 1.0 + noise * unit(nudge);
    const auto best = std::max_element(candidates.begin(), candidates.end(),
                                       [](const Candidate& l, const Candidate& r) { return l.rating < r.rating; });
    return std::pair{best->x, best->y};
}

std::string_view OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Won: return "won";
    case Outcome::OutOfMoves: return "out of moves";
    case Outcome::NoMove: return "no move";
    case Outcome::Stuck: return "stuck";
    case Outcome::NotBuilt: return "not built";
    }
    return "?";
}

int LevelStats::Percentile(const std::vector<int>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    const double at = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<std::size_t>(std::lround(at))];
}

std::string BoardText() {
    const IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return {};
    std::string text;
    for (int y = N - 1; y >= 0; --y) {
        for (int x = 0; x < N; ++x) {
            char c = ' ';
            if (map->IsTileExist(x, y)) {
                BlockBase* bb = map->GetBlock(x, y);
                c = '.';
                if (bb && bb->GetSpecial() != SPECIAL::NONE) {
                    const SPECIAL t = bb->GetSpecial();
                    c = t == SPECIAL::ROCKET_HOR ? 'H' : t == SPECIAL::ROCKET_VER ? 'V' : t == SPECIAL::TNT ? 'T' : 'U';
                } else if (bb && bb->GetObstacle() != OBS::NONE) {
                    const OBS o = bb->GetObstacle();
                    c = o == OBS::POPCORN                                       ? 'p'
                        : o == OBS::CHOCOLATE || o == OBS::COLORED_CHOCOLATE    ? 'c'
                        : IsJam(o)                                              ? 'j'
                        : o == OBS::SALT                                        ? 's'
                        : o == OBS::TOASTER                                     ? 't'
                        : o == OBS::DOME_PLATE                                  ? 'd'
                        : o == OBS::PUMPKIN || o == OBS::PUMPKIN_2X2            ? 'u'
                                                                                : 'o';
                } else if (bb && ToInt(bb->GetColor()) >= 0 && ToInt(bb->GetColor()) < 6) {
                    c = "ROYGBP"[ToInt(bb->GetColor())];
                    if (bb->HasHardCover()) c = static_cast<char>(c - 'A' + 'a');
                    else if (map->GetBlockCover(x, y)) c = '*';
                }
            }
            text += c;
        }
        text += '\n';
    }
    return text;
}

AutoPlayer::AutoPlayer(Options options) : options_(options) {}

bool AutoPlayer::Tap(int x, int y, const std::function<void()>& stepFrame) {
    // A finger on the cell's tile: press in one frame, release in the next, through the input
    // the touch handler reads, as a player's tap comes.
    const engine::Camera* camera = engine::Camera::main();
    const IngameStateManager* state = IngameStateManager::Instance();
    if (!camera || !state) return false;
    const engine::Vector2 screen = camera->WorldToScreenPoint(IngameMapManager::CellPosition(x, y)).xy();
    const int moves = state->GetMoveCount();
    engine::Input::Feed({engine::PointerEvent::Kind::Down, screen});
    stepFrame();
    engine::Input::Feed({engine::PointerEvent::Kind::Up, screen});
    stepFrame();
    return state->GetMoveCount() < moves;
}

PlayResult AutoPlayer::Play(const GameInfo_Json& level, std::uint32_t seed) const {
    PlayResult result;
    result.gid = level.gid;
    result.seed = seed;

    Scratch s(level, seed, options_.makeSpecials);
    std::mt19937 nudge(seed * 2654435761u + static_cast<std::uint32_t>(level.gid));
    using GAME_STATE = IngameStateManager::GAME_STATE;
    const auto playing = [&] { return s.state->GetGameState() == GAME_STATE::PLAY; };

    // The goal slide, then the start boosters: the session hands the board over.
    for (int f = 0; f < options_.maxStartFrames && s.state->GetGameState() == GAME_STATE::START; ++f) s.Step();
    if (s.state->GetGameState() == GAME_STATE::START) {
        result.outcome = Outcome::NotBuilt;
        result.note = engine::Debug::HasLine("could not be built")
                          ? "the board refused the level (levelcheck says why)"
                          : "the session never started play";
        result.frames = s.frames;
        return result;
    }

    // Frames until the board takes taps again (for a moment), or the session has decided;
    // false when neither happens in time.
    const auto settle = [&]() {
        int still = 0;
        for (int f = 0; f < options_.maxSettleFrames; ++f) {
            if (!playing()) return true;
            s.Step();
            still = BoardTakesTaps(*s.map, *s.match, *s.state) ? still + 1 : 0;
            if (still >= kStableFrames) return true;
        }
        return !playing();
    };

    if (!settle()) {
        result.outcome = Outcome::Stuck;
        result.note = "the board never settled after the start";
    }
    while (result.note.empty() && playing()) {
        if (s.state->GetMoveCount() <= 0) {
            // The last move's end check is under way: the session decides within a second or two.
            for (int f = 0; f < options_.maxSettleFrames && playing(); ++f) s.Step();
            if (playing()) {
                result.outcome = Outcome::Stuck;
                result.note = "no decision after the last move";
            }
            break;
        }
        std::set<int> refused;
        bool moved = false;
        bool settled = true;
        int waited = 0;
        while (!moved && playing()) {
            const std::optional<std::pair<int, int>> best = ChooseTap(nudge, options_.noise, refused);
            if (!best) {
                // Nothing to tap: the board reshuffles, or the session calls the level lost.
                if (waited >= options_.maxSettleFrames) break;
                s.Step();
                ++waited;
                if (BoardTakesTaps(*s.map, *s.match, *s.state)) refused.clear();
                continue;
            }
            const auto [x, y] = *best;
            const long tappedAt = s.frames;
            if (Tap(x, y, [&s] { s.Step(); })) {
                moved = true;
                result.taps.push_back(IngameMapManager::CellKey(x, y));
                settled = settle();
                while (settled && playing() && s.frames - tappedAt < options_.thinkFrames) s.Step();
            } else {
                ++result.refusedTaps;
                refused.insert(IngameMapManager::CellKey(x, y));
            }
        }
        if (moved) ++result.movesUsed;
        if (!moved && playing()) {
            result.outcome = Outcome::Stuck;
            result.note = "nothing on the board took a tap and the session did not decide";
        } else if (!settled) {
            result.outcome = Outcome::Stuck;
            result.note = "a turn did not settle";
        }
    }
    if (result.note.empty()) {
        result.outcome = Decision();
        if (result.outcome == Outcome::OutOfMoves) result.note = "moves spent";
        else if (result.outcome == Outcome::NoMove) result.note = "no move left on the board";
        else if (result.outcome == Outcome::Stuck) result.note = "the session left play without a decision";
    }
    result.movesLeft = std::max(0, s.state->GetMoveCount());
    result.score = s.state->GetScore();
    result.frames = s.frames;
    if (options_.keepBoard) result.board = BoardText();
    for (const IngameGoalCode* goal : s.state->goals)
        if (goal && goal->count > 0) result.openGoals += " " + goal->code + ":" + std::to_string(goal->count);
    return result;
}

LevelStats AutoPlayer::PlayMany(const GameInfo_Json& level, int seeds, std::uint32_t first) const {
    LevelStats stats;
    stats.gid = level.gid;
    for (int i = 0; i < seeds; ++i) {
        const PlayResult play = Play(level, first + static_cast<std::uint32_t>(i));
        if (play.outcome == Outcome::NotBuilt) {
            // Every seed would say the same.
            stats.built = false;
            stats.firstNote = play.note;
            break;
        }
        ++stats.plays;
        stats.allScores.push_back(play.score);
        if (play.won()) {
            ++stats.wins;
            stats.winScores.push_back(play.score);
            stats.movesLeft.push_back(play.movesLeft);
            const int thresholds[3] = {level.star_point_1, level.star_point_2, level.star_point_3};
            for (int t = 0; t < 3; ++t)
                if (play.score >= thresholds[t]) ++stats.starsReached[t];
        } else {
            if (play.outcome == Outcome::Stuck || play.outcome == Outcome::NoMove) ++stats.stuck;
            if (stats.firstNote.empty()) stats.firstNote = play.note;
        }
        stats.results.push_back(play);
    }
    std::sort(stats.winScores.begin(), stats.winScores.end());
    std::sort(stats.movesLeft.begin(), stats.movesLeft.end());
    std::sort(stats.allScores.begin(), stats.allScores.end());
    return stats;
}

} // namespace autoplay
