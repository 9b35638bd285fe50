#pragma once
// A board for whole turns, laid out from text: one string per row, the top row first, one
// character per column from x = 0. R O Y G B P are plain blocks of the six colours, the same
// letters in lower case stand under an ice cube, '.' is a tile without a block and '#' (or a
// missing character) a cell without a tile. The level session is playing and has a goal far
// from met, so the end check lets play go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/BlockCoverBase.h"
#include "board/BoardFixture.h"
#include "board/IngameMapCode.h"
#include "board/IngameMatchManager.h"
#include "engine/Debug.h"

class TurnFixture : public BoardFixture {
protected:
    using COLOR = BLOCK_COLOR_TYPE;
    using STATE = BLOCK_STATE_TYPE;

    static constexpr std::string_view kLetters = "ROYGBP";

    void SetUp() override {
        BoardFixture::SetUp();
        match = IngameMatchManager::Instance();
        // The plain codes of the map-code table, as the level build fills it.
        for (int c = 0; c < 6; ++c) {
            const std::string code = "b" + std::to_string(c + 1);
            map->codeDic[code] = IngameMapCode("GenericBlock", static_cast<COLOR>(c), 1);
            map->randCodeDic[code] = IngameMapCode("GenericBlock", static_cast<COLOR>(c), 0);
            map->colorCode[static_cast<std::size_t>(c)] = code;
        }
        map->codeDic["rand"] = IngameMapCode("GenericBlock", COLOR::RANDOM, 1);
        map->random = engine::SystemRandom(7);
        state->SetGoalNum(1);
        state->SetGoal(0, "b6", 999);
        state->gameState = IngameStateManager::GAME_STATE::PLAY;
        SetLevelReached(1); // no specials from large clusters
        engine::Debug::ClearCapturedLines();
    }

    static COLOR ColorOf(char letter) {
        return static_cast<COLOR>(kLetters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))));
    }

    // Rows top first; row rows.size() − 1 is y = 0.
    void Layout(const std::vector<std::string>& rows) {
        const int height = static_cast<int>(rows.size());
        for (int r = 0; r < height; ++r) {
            const int y = height - 1 - r;
            const std::string& row = rows[static_cast<std::size_t>(r)];
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                const char c = row[static_cast<std::size_t>(x)];
                if (c == '#') continue;
                AddTile(x, y);
                if (c == '.') continue;
                AddBlock(x, y, ColorOf(c));
                if (std::islower(static_cast<unsigned char>(c))) AddCover(x, y, "IceCube");
            }
        }
    }

    // The board in the layout's own text, `height` rows from the top; '*' marks a falling block.
    std::vector<std::string> BoardText(int height = IngameMapManager::kBoardSize) const {
        std::vector<std::string> rows;
        for (int y = height - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < IngameMapManager::kBoardSize; ++x) row += CellChar(x, y);
            row.erase(row.find_last_not_of('#') + 1);
            rows.push_back(row);
        }
        return rows;
    }

    char CellChar(int x, int y) const {
        if (!map->IsTileExist(x, y)) return '#';
        BlockBase* bb = map->GetBlock(x, y);
        if (!bb) return '.';
        if (bb->GetBlockState() == STATE::DROP) return '*';
        if (bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE || bb->GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE) return '?';
        const int c = ToInt(bb->GetColor());
        if (c < 0 || c >= 6) return '?';
        const char letter = kLetters[static_cast<std::size_t>(c)];
        return bb->HasHardCover() ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter;
    }

    // The tap of the touch handler on the cell's tile.
    bool Tap(int x, int y) { return map->GetTile(x, y)->TryMove(); }

    // Frames until every block has landed (at most 10 s of them); the count stepped.
    int Settle() {
        int frames = 0;
        while (map->isAnyDropState() && frames < 600) {
            h.StepFrame();
            ++frames;
        }
        return frames;
    }

    // Every column refills with one code, so new blocks are known.
    void DropOnly(const std::string& code) {
        for (auto& rates : map->dropRates) rates = std::vector<IngameDropRate>{IngameDropRate(code, 1)};
    }

    void SetRates(int x, std::initializer_list<std::pair<const char*, int>> weights) {
        std::vector<IngameDropRate> rates;
        int total = 0;
        for (const auto& [code, weight] : weights) rates.emplace_back(code, total += weight);
        map->dropRates[static_cast<std::size_t>(x)] = std::move(rates);
    }

    void DropColours(std::initializer_list<COLOR> colors) {
        for (COLOR c : colors) map->randCodeDic[map->colorCode[static_cast<std::size_t>(ToInt(c))]].level = 1;
    }

    static int LinesWith(std::string_view fragment) {
        const auto& lines = engine::Debug::CapturedLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [fragment](const engine::LogLine& line) {
            return line.text.find(fragment) != std::string::npos;
        }));
    }

    // The end check the end-of-turn update ends with, once per turn that goes on.
    static int EndOfTurns() { return LinesWith("turn settled: play goes on"); }

    IngameMatchManager* match = nullptr;
};
