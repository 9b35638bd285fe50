// artcheck: lists every sprite name the game's tables ask for that has no baked picture, and
// exits 1 when there is any. The names: every name of the sprite table, and every entry of the
// board's and the lobby's sprite tables as the game fills them.
//   artcheck            (after a build; reads the generated assets)
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/BoardTemplates.h"
#include "board/IngameImageManager.h"
#include "core/ui/ImageManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "progression/QuestRules.h"

namespace {

// The set merges names that several tables share and keeps them sorted. Empty entries are dropped,
// as they would otherwise be looked up as a picture with no name.
void AddAll(std::set<std::string>& names, const std::vector<std::string>& table) {
    for (const std::string& name : table)
        if (!name.empty()) names.insert(name);
}

// Returns false when the table cannot be used at all, which main turns into exit code 2, apart
// from the 1 for missing pictures.
bool SpriteTableNames(std::set<std::string>& names) {
    const auto text = engine::Resources::LoadText("sprites/placeholders.json");
    if (!text) {
        std::cerr << "artcheck: the sprite table is not there\n";
        return false;
    }
    // With exceptions off, bad text comes back as a discarded value. The test below must look at
    // that first, before it asks the value for its keys.
    const engine::Json table = engine::Json::parse(text.value(), nullptr, false);
    if (table.is_discarded() || !table.contains("rules") || !table["rules"].is_array()) {
        std::cerr << "artcheck: the sprite table does not parse\n";
        return false;
    }
    // A rule without a names array adds nothing, and entries that are not strings are passed over
    // without a message.
    for (const engine::Json& rule : table["rules"])
        if (rule.contains("names") && rule["names"].is_array())
            for (const engine::Json& name : rule["names"])
                if (name.is_string()) names.insert(name.get<std::string>());
    return true;
}

// Needs a live engine, as the component hangs on a new GameObject. FillSprites has to run before
// the loop, which reads the vectors through pointers and so copies none of them. A block table
// added to the component must be listed here too, or its names go unchecked.
void BoardNames(std::set<std::string>& names) {
    auto* board = engine::GameObject::Create("IngameImageManager")->AddComponent<IngameImageManager>();
    BoardTemplates::FillSprites(*board);
    for (const auto* table :
         {&board->GenericBlock, &board->UFOBlock, &board->TNTBlock, &board->RocketBlock, &board->SaltJamBlock,
          &board->PopcornBlock, &board->ChocolateBlock, &board->ToasterBlock, &board->BringDownBlock,
          &board->BubbleBlock, &board->IceCubeBlock, &board->JellyBlock, &board->CanBlock, &board->DomePlateBlock,
          &board->PumpkinBlock, &board->Pumpkin2x2Block})
        AddAll(names, *table);
}

// Both placing calls must come before the tables are read, since what is gathered is whatever they
// leave in the component. As with the board, a new table counts only once it is in this list.
void LobbyNames(std::set<std::string>& names) {
    auto* images = engine::GameObject::Create("ImageManager")->AddComponent<ImageManager>();
    images->PlaceRewardSprites();
    QuestRules::PlaceQuestSprites(*images);
    for (const auto* table :
         {&images->ItemIconImage, &images->TreasureRewardIconImage, &images->CostumeImage, &images->CostumeGradeImage,
          &images->CostumeGradeBackImage, &images->earnItemImage, &images->questIconImage, &images->questRewardImage,
          &images->NormalBlock, &images->JandiImage, &images->PackageItemImage, &images->CoinPackageImage,
          &images->CoinTagImage, &images->BoosterItemImage, &images->GachaBallUpImage, &images->GachaBallDownImage,
          &images->TreasureLevelBallImage, &images->WelcomebackRewardBox, &images->adRewardImage,
          &images->LobbYBackGroundImage, &images->userFrameImage, &images->DummyImage})
        AddAll(names, *table);
    // These fields hold a single name each instead of a table, so the empty check of AddAll is
    // repeated here.
    for (const std::string* name : {&images->BunnyImage, &images->rewardBox, &images->defaultPortrait})
        if (!name->empty()) names.insert(*name);
}

} // namespace

int main() {
    // The tables are components: a scratch engine holds them while they are read.
    const engine::Engine scratch(std::make_unique<engine::ManualClock>());
    std::set<std::string> names;
    // Stops before the board and lobby are built, so a broken sprite table never yields a partial
    // list.
    if (!SpriteTableNames(names)) return 2;
    BoardNames(names);
    LobbyNames(names);

    std::size_t missing = 0;
    for (const std::string& name : names) {
        // Each name is looked up once, however many tables ask for it. Missing names go to
        // standard output and the totals to standard error, so the list can be piped on its own.
        if (engine::Resources::Find("sprites/" + name + ".png")) continue;
        std::cout << name << '\n';
        ++missing;
    }
    if (missing) {
        std::cerr << "artcheck: " << missing << " of " << names.size() << " sprite names have no picture\n";
        return 1;
    }
    std::cerr << "artcheck: all " << names.size() << " sprite names have a picture\n";
    return 0;
}
