/*
 * Puts three hand-made quests into the shared game data, builds one row per quest from a
 * registered template, lets the fill animations run and keeps the drawn frame as a picture.
 * SetSlot gets an index and no quest, so the quest list has to be in GameDataManager before the
 * rows are set up. Singletons and global data are reset at both ends, and the scene lives in an
 * inner block so that it is destroyed before the second reset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>
#include <vector>

#include "SdlTestScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/ui/ImageManager.h"
#include "engine/Templates.h"
#include "progression/ClearQuestSlot.h"

namespace sdl_test {
namespace {

// Three quest rows of the clear popup drawn offscreen after their fills: one part way, one
// complete with its mark, one with a goal of 0 (kept as quest-slot.png for people looking).
TEST(QuestSlotShot, RowsShowTheirIconProgressGaugeAndMark) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    {
        SdlTestScene s;
        ASSERT_TRUE(s.backend().ok()) << s.backend().error();
        UserGameDataContainer record;
        std::vector<QuestInfo_Json>& quests = record.questProcessList.emplace();
        // The tuple is kind, goal, progress: 4 of 5 is part way, 7 of 5 has overshot its goal, and
        // 0 of 0 is a goal that progress cannot be divided by.
        for (const auto& [kind, goal, progress] : {std::tuple{3, 5, 4}, std::tuple{1, 5, 7}, std::tuple{8, 0, 0}}) {
            QuestInfo_Json q;
            q.q_goal = kind;
            q.q_goal_num = goal;
            q.process_value = progress;
            quests.push_back(q);
        }
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        ImageManager* images = ImageManager::Instance();
        images->NormalBlock = {"block_red",  "block_orange", "block_yellow", "block_green",
                               "block_blue", "block_purple", "block_pink",   "block_pink"};
        images->questIconImage = std::vector<std::string>(36, "quest_icon_special");
        images->questIconImage[0] = "quest_icon_level";

        s.AddCamera();
        engine::GameObject* canvas = s.AddOverlayCanvas("Canvas");
        ClearQuestSlot::RegisterTemplate();
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* row = engine::Templates::Instantiate(ClearQuestSlot::kTemplateName, canvas);
            ASSERT_NE(row, nullptr);
            // The rows sit 180 apart around their anchor: y is 180, 0 and -180 for i = 0, 1 and 2.
            row->transform().rectData().anchoredPosition = {0.f, 180.f - 180.f * static_cast<float>(i)};
            auto* slot = row->GetComponent<ClearQuestSlot>();
            slot->SetSlot(i);
            slot->SetAnimation();
        }
        s.harness().RunSeconds(2.0);
        const SurfacePtr shot = s.Capture();
        ASSERT_TRUE(shot);
        std::error_code ignored;
        // The error code overload does not throw on a file error, so a failed copy is reported
        // with its message and the resets below still run.
        std::filesystem::copy_file(s.harness().dataDir() / "capture-1.png", "quest-slot.png",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        EXPECT_FALSE(ignored) << ignored.message();
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

} // namespace
} // namespace sdl_test
