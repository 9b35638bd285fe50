/*
 * Describes in code how the board's tiles, blocks, covers and effects are put together. Register
 * hands the engine a name and a build function for each; the build function adds components and
 * children to an empty root and stores the children in the piece's fields. Small helpers build the
 * shared shapes: a sprite child, an animator with one clip per flag, a timed effect, a special, an
 * obstacle. FillSprites separately gives the image manager its tables of sprite names, which
 * follow the same "table_index" pattern as many names used in the templates.
 */
#include "board/BoardTemplates.h"

#include <string>
#include <utility>
#include <vector>

#include "board/BringDown2x2Block.h"
#include "board/BringDownBlock.h"
#include "board/BubbleBlockCover.h"
#include "board/CanBlock.h"
#include "board/ChocolateBlock.h"
#include "board/DomePlateBlock.h"
#include "board/EffectBurst.h"
#include "board/FxOneTryBooster.h"
#include "board/GVSortingGroup.h"
#include "board/GenericBlock.h"
#include "board/IceCubeBlockCover.h"
#include "board/IngameImageManager.h"
#include "board/JellyBlock.h"
#include "board/PopcornBlock.h"
#include "board/Pumpkin2x2Block.h"
#include "board/PumpkinBlock.h"
#include "board/RocketBlock.h"
#include "board/SaltJamBlock.h"
#include "board/TNTBlock.h"
#include "board/TileBase.h"
#include "board/ToasterBlock.h"
#include "board/UFOBlock.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"

namespace {

using engine::Animator;
using engine::GameObject;
using engine::SpriteRenderer;

constexpr int kTileSortingOrder = -50; // under every block

// The picture gets an object of its own, so it can be hidden, moved or scaled without touching the
// parent or its other children. Callers keep the returned renderer in a field or adjust its
// transform.
SpriteRenderer* AddSprite(GameObject& parent, const std::string& childName, const std::string& sprite, int order) {
    GameObject* child = GameObject::Create(childName, &parent);
    auto* renderer = child->AddComponent<SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->sortingOrder = order;
    return renderer;
}

// An idle state and one clip per flag; each clip clears its flag when it ends, so a
// pooled object comes back ready to play again.
void AddFlagClips(Animator& animator, const std::vector<const char*>& flags, float clipLength) {
    // A flag names both a parameter and a state. Raising it takes Idle to that clip, and the end
    // of the clip leads back to Idle. Were the flag still up then, the transition out of Idle
    // would hold again and the clip would repeat. No transition links two clips directly, so a
    // flag raised during another clip has to wait for Idle. An empty list leaves just the Idle
    // state.
    animator.AddState("Idle", 1.f, true);
    for (const char* flag : flags) {
        animator.AddParameter(flag, Animator::ParamType::Bool);
        animator.AddState(flag, clipLength);
        animator.ClearBoolOnEnd(flag, flag);
        animator.AddTransition("Idle", flag, {Animator::Condition::BoolIs(flag, true)});
        animator.AddTransition(flag, "Idle", {Animator::Condition::AtEnd()});
    }
}

void RegisterEffect(const char* name, std::vector<const char*> flags, float clipLength) {
    // The name is both the template's key and its sprite. The function captures name and the flags
    // as bare pointers and may run after this call has returned, so they must point to text that
    // lives on, such as string literals. The clip length also sets the burst's seconds, which
    // keeps the two in step.
    engine::Templates::Register(name, [name, flags = std::move(flags), clipLength](GameObject& root) {
        root.AddComponent<SpriteRenderer>()->sprite = name;
        AddFlagClips(*root.AddComponent<Animator>(), flags, clipLength);
        root.AddComponent<EffectBurst>()->seconds = clipLength;
    });
}

// A pop: the flash of its colour, the block's own picture shrinking away and a few sparks of it.
void RegisterPop(const char* name, std::string blockSprite, float clipLength) {
    // The sprite name is moved into the function as an owned string, because callers may pass one
    // built on the spot. No flags are given, so the animator has nothing but Idle, and the motion
    // is left to EffectBurst through the parts handed to it below.
    engine::Templates::Register(name, [name, blockSprite = std::move(blockSprite), clipLength](GameObject& root) {
        AddFlagClips(*root.AddComponent<Animator>(), {}, clipLength);
        // Orders 0, 1 and 2 stack the parts: the flash at the bottom, the shrinking piece over it,
        // the sparks on top.
        SpriteRenderer* flash = AddSprite(root, "flash", name, 0);
        SpriteRenderer* piece = AddSprite(root, "piece", blockSprite, 1);
        auto* burst = root.AddComponent<EffectBurst>();
        burst->seconds = clipLength;
        burst->flash = flash;
        burst->piece = piece;
        for (int i = 0; i < 5; ++i) burst->sparks.emplace_back(AddSprite(root, "spark", blockSprite, 2));
    });
}

// A line: the flash where it fired and two heads that run out to the board's edges along the
// row or the column its flag names.
void RegisterLine(const char* name, const char* rowFlag, const char* columnFlag, std::string headSprite,
                  float clipLength) {
    // The copy capture takes headSprite whole but the name and the two flags as pointers, so those
    // three need static text.
    engine::Templates::Register(name, [=](GameObject& root) {
        AddFlagClips(*root.AddComponent<Animator>(), {rowFlag, columnFlag}, clipLength);
        SpriteRenderer* flash = AddSprite(root, "flash", name, 0);
        auto* burst = root.AddComponent<EffectBurst>();
        burst->seconds = clipLength;
        burst->flash = flash;
        // The burst gets the same two names as the animator, so one raised flag can choose both
        // the clip and the axis of the heads. A name changed in one place must change in the
        // other.
        burst->rowFlag = rowFlag;
        burst->columnFlag = columnFlag;
        for (int i = 0; i < 2; ++i) burst->heads.emplace_back(AddSprite(root, "head", headSprite, 1));
    });
}

// An effect child of a special, hidden until the special shows it; `sorted` gives it the
// sorting group that carries its row's order to the renderers below it.
GameObject* AddEffect(GameObject& root, const char* name, const std::vector<const char*>& flags, float clipLength,
                      bool sorted) {
    // The new object has an animator but no picture; a caller that needs one adds it below the
    // returned object, where it stays hidden along with its parent until the effect is activated.
    GameObject* fx = GameObject::Create(name, &root);
    AddFlagClips(*fx->AddComponent<Animator>(), flags, clipLength);
    if (sorted) fx->AddComponent<GVSortingGroup>();
    fx->SetActive(false);
    return fx;
}

// The parts every special has: its sprite and its combination hint.
template <class T>
T* AddSpecial(GameObject& root, const std::string& sprite) {
    auto* special = root.AddComponent<T>();
    // T must have idleSprite and fxHint fields. The hint's picture is one order above the idle
    // sprite, so it shows over the special it belongs to, and it sits in its own object so that
    // switching the hint leaves the special visible.
    special->idleSprite = AddSprite(root, "idleSprite", sprite, BlockBase::baseSortOrder);
    GameObject* hint = GameObject::Create("fxHint", &root);
    AddSprite(*hint, "hint", "SpecialHint", BlockBase::baseSortOrder + 1);
    hint->SetActive(false);
    special->fxHint = hint;
    return special;
}

// A hidden animated child of an obstacle: one clip per flag, and a render-order group over its
// placeholder picture, which follows the obstacle's row.
GameObject* AddAnimatedChild(GameObject& parent, const char* childName, const std::vector<std::string>& flags,
                             float clipLength) {
    GameObject* child = GameObject::Create(childName, &parent);
    AddSprite(*child, "picture", childName, BlockBase::baseSortOrder);
    std::vector<const char*> names;
    // The loop goes by reference because names borrows each string's text: pointers into a
    // by-value copy would dangle after the iteration. flags must stay unchanged until AddFlagClips
    // has run.
    for (const std::string& flag : flags) names.push_back(flag.c_str());
    AddFlagClips(*child->AddComponent<Animator>(), names, clipLength);
    child->AddComponent<GVSortingGroup>();
    child->SetActive(false);
    return child;
}

template <class Block>
Block* AddObstacle(GameObject& root, const std::string& sprite) {
    // Works for a block type with an idleSprite field. The typed pointer is returned so the caller
    // can fill in the fields particular to that obstacle.
    auto* block = root.AddComponent<Block>();
    block->idleSprite = AddSprite(root, "idleSprite", sprite, BlockBase::baseSortOrder);
    return block;
}

void RegisterObstacles() {
    engine::Templates::Register("PopcornBlock", [](GameObject& root) {
        auto* block = AddObstacle<PopcornBlock>(root, "PopcornBlock_3");
        block->fxPopcorn = AddAnimatedChild(root, "fxPopcorn", {"Popcorn02", "Popcorn03", "Popcorn04"}, 0.5f);
    });

    engine::Templates::Register("PumpkinBlock",
                                [](GameObject& root) { AddObstacle<PumpkinBlock>(root, "PumpkinBlock_0"); });

    engine::Templates::Register("ChocolateBlock", [](GameObject& root) {
        auto* block = AddObstacle<ChocolateBlock>(root, "ChocolateBlock_4");
        // Shares the idle sprite's order, so the order alone does not decide which of the two is
        // drawn on top.
        block->fxIdleSprite = AddSprite(root, "fxIdleSprite", "ChocolateBlock_fxIdle", BlockBase::baseSortOrder);
        std::vector<std::string> flags;
        // Four layer counts times seven suffixes give 28 flags, from "Chocolate2", "Chocolate2_R"
        // and so on to "Chocolate5_V". The one-layer names are not here: they belong to the
        // separate FX_Chocolate effect.
        for (int layers = 2; layers <= 5; ++layers)
            for (const char* suffix : {"", "_R", "_O", "_Y", "_G", "_B", "_V"})
                flags.push_back("Chocolate" + std::to_string(layers) + suffix);
        block->fxChocolate = AddAnimatedChild(root, "fxChocolate", flags, 0.5f);
    });

    engine::Templates::Register("SaltJamBlock",
                                [](GameObject& root) { AddObstacle<SaltJamBlock>(root, "SaltJamBlock_6"); });

    engine::Templates::Register("ToasterBlock",
                                [](GameObject& root) { AddObstacle<ToasterBlock>(root, "ToasterBlock_0"); });

    engine::Templates::Register("DomePlateBlock", [](GameObject& root) {
        auto* block = AddObstacle<DomePlateBlock>(root, "DomePlateBlock_2");
        block->fxDomePlate =
            AddAnimatedChild(root, "fxDomePlate", {"Domeplate_A", "Domeplate_B", "Domeplate_C"}, 0.5f);
    });

    engine::Templates::Register("JellyBlock", [](GameObject& root) {
        auto* block = AddObstacle<JellyBlock>(root, "JellyBlock_0");
        // The reach's picture sits below the group, which carries the order of the reach's side.
        GameObject* fx = AddEffect(root, "fxJelly", {"JellyLeft", "JellyRight", "JellyUp", "JellyDown"},
                                   static_cast<float>(JellyBlock::kIncreaseSeconds), true);
        // Added after AddEffect has switched the parent off, so the reach stays unseen until
        // fxJelly is activated. The clips take their length from the block's own kIncreaseSeconds,
        // so a change there reaches the animation without an edit here.
        AddSprite(*fx, "reach", "fxJelly", BlockBase::baseSortOrder);
        block->fxJelly = fx;
    });

    // These have no flags, so their animators stay in Idle and the 0.8 is passed on as the burst's
    // seconds.
    for (const char* jar : {"FX_JamR", "FX_JamO", "FX_JamY", "FX_JamG", "FX_JamB", "FX_JamV", "FX_Salt"})
        RegisterEffect(jar, {}, 0.8f);
    RegisterEffect("FX_Toaster", {"Toaster1", "Toaster2"}, 0.7f);
}

// ---- the 2×2 pieces and the bring-downs ----

// A hidden-or-shown animated part whose renderers below it take its row's order from a
// sorting group: the group object, its picture as a child, one clip per flag.
GameObject* AddSortedPart(GameObject& parent, const char* name, const char* sprite,
                          const std::vector<const char*>& flags, float clipLength, float cells) {
    // Unlike AddEffect and AddAnimatedChild, this leaves the part active; a caller that wants it
    // hidden must switch it off.
    GameObject* part = GameObject::Create(name, &parent);
    part->AddComponent<GVSortingGroup>();
    AddFlagClips(*part->AddComponent<Animator>(), flags, clipLength);
    // The scale goes on the picture's object alone: with cells at 2 the picture doubles, while the
    // part and anything else placed under it keep their own size.
    AddSprite(*part, "sprite", sprite, BlockBase::baseSortOrder)->transform().localScale = {cells, cells, 1.f};
    return part;
}

void RegisterBigObstacles() {
    engine::Templates::Register("CanBlock", [](GameObject& root) {
        auto* can = root.AddComponent<CanBlock>();
        can->fxCanShowcase = AddSortedPart(root, "fxCanShowcase", "CanShowcase",
                                           {"CanShowcaseShake", "CanShowcaseDrop"}, 0.5f, 2.f);
        // Three rows of three cans, each row its own render-order group above the stand.
        for (int group = 0; group < CanBlock::kSortingGroups; ++group) {
            // The group object sits between the root and its three cans, so one sorting group
            // orders a whole row. The block gets both levels: the row objects by group number and
            // the cans by running index.
            GameObject* rowObject = GameObject::Create("canSortingObject" + std::to_string(group), &root);
            rowObject->AddComponent<GVSortingGroup>();
            can->canSortingObject[static_cast<std::size_t>(group)] = rowObject;
            // The index runs on across the groups: group 1 holds cans 3, 4 and 5. The column is i
            // % 3 and the row is the group, each shifted by one to centre the stand. Can 5
            // therefore lands at (0.5 * (2 - 1), 0.5 * (1 - 1)) = (0.5, 0), and can 0 at (-0.5,
            // 0.5).
            for (int i = group * 3; i < group * 3 + 3; ++i) {
                GameObject* one = GameObject::Create("fxCan" + std::to_string(i), rowObject);
                // SideOf picks the suffix, so a can has just the two clips of its own side, and
                // code that raises a flag must build the name in the same way. The strings are
                // named locals because AddFlagClips receives pointers into them.
                const std::string shake = std::string("CanShake") + CanBlock::SideOf(i);
                const std::string drop = std::string("CanDrop") + CanBlock::SideOf(i);
                AddFlagClips(*one->AddComponent<Animator>(), {shake.c_str(), drop.c_str()}, 0.4f);
                AddSprite(*one, "sprite", "Can", BlockBase::baseSortOrder)->transform().localScale = {0.5f, 0.5f, 1.f};
                // a three by three stand over the piece's two by two cells
                one->transform().localPosition = {0.5f * static_cast<float>(i % 3 - 1),
                                                  0.5f * static_cast<float>(1 - group), 0.f};
                can->fxCan[static_cast<std::size_t>(i)] = one;
            }
        }
    });

    engine::Templates::Register("Pumpkin2x2Block", [](GameObject& root) {
        auto* pumpkin = AddObstacle<Pumpkin2x2Block>(root, "Pumpkin2x2Block_2"); // whole: three hits left
        // The root stays at its normal scale; the stretch to two by two cells is applied to the
        // picture.
        pumpkin->idleSprite->transform().localScale = {2.f, 2.f, 1.f};
    });

    // Each build function captures its own copy of this list, since the local one is gone once
    // registration ends. Both pieces thus answer to the same flags and differ in component, sprite
    // and scale.
    const std::vector<const char*> bringDownFlags = {"BringDown1", "BringDown2", "BringDown3"};
    engine::Templates::Register("BringDownBlock", [bringDownFlags](GameObject& root) {
        auto* piece = root.AddComponent<BringDownBlock>();
        piece->fxBringDown = AddSortedPart(root, "fxBringDown", "BringDown", bringDownFlags, 0.3f, 1.f);
    });
    engine::Templates::Register("BringDownBlock2x2", [bringDownFlags](GameObject& root) {
        auto* piece = root.AddComponent<BringDown2x2Block>();
        piece->fxBringDown = AddSortedPart(root, "fxBringDown", "BringDown2x2", bringDownFlags, 0.3f, 2.f);
    });
}

IngameImageManager::SpriteTable Placeholders(const std::string& table, int count) {
    IngameImageManager::SpriteTable names;
    // Numbers run from 0 to count - 1: ("RocketBlock", 2) gives "RocketBlock_0" and
    // "RocketBlock_1", and a count of 0 gives an empty table.
    for (int i = 0; i < count; ++i) names.push_back(table + "_" + std::to_string(i));
    return names;
}

} // namespace

void BoardTemplates::Register() {
    engine::Templates::Register("BackgroundTile", [](GameObject& root) {
        auto* tile = root.AddComponent<TileBase>();
        tile->idleSprite = AddSprite(root, "idleSprite", "BackgroundTile", kTileSortingOrder);
        // The collider is on the root, the same object as TileBase, and not on the sprite child.
        root.AddComponent<engine::BoxCollider2D>(); // one cell, for the touch ray
    });

    engine::Templates::Register("GenericBlock", [](GameObject& root) {
        auto* block = root.AddComponent<GenericBlock>();
        block->idleSprite = AddSprite(root, "idleSprite", "GenericBlock_0", BlockBase::baseSortOrder);
        // Built by hand and not through AddEffect, because this object stays active. It has an
        // animator but no picture of its own; the block's picture is the separate idleSprite.
        GameObject* fx = GameObject::Create("fxBlock", &root);
        AddFlagClips(*fx->AddComponent<Animator>(), {"BlockDrop", "BlockReady"}, 0.4f);
        block->fxBlock = fx;
    });

    engine::Templates::Register("RocketBlock", [](GameObject& root) {
        auto* rocket = AddSpecial<RocketBlock>(root, "RocketBlock_0");
        // The creation effect has a sorting group, so its renderers can follow the rocket's row.
        // The combination effect below passes false and has none.
        rocket->fxRocket = AddEffect(root, "fxRocket", {"BlockRocketCreationH", "BlockRocketCreationV"}, 0.75f, true);
        rocket->fxTNTxRocket = AddEffect(root, "fxTNTxRocket", {"BlockRocketxTNT", "BlockRocketxRocket"}, 1.f, false);
    });

    engine::Templates::Register("TNTBlock", [](GameObject& root) {
        auto* tnt = AddSpecial<TNTBlock>(root, "TNTBlock_0");
        tnt->fxTNT = AddEffect(root, "fxTNT",
                               {"BlockTNTAction", "BlockTNTDrop", "BlockTNTxTNTAction", "BlockTNTxTNTDrop"}, 0.7f, true);
        // Declares just the rocket-with-TNT flag, while the rocket's child of the same name also
        // has "BlockRocketxRocket". Code that drives this one has no second clip to raise.
        tnt->fxTNTxRocket = AddEffect(root, "fxTNTxRocket", {"BlockRocketxTNT"}, 1.f, false);
    });

    engine::Templates::Register("UFOBlock", [](GameObject& root) {
        auto* ufo = AddSpecial<UFOBlock>(root, "UFOBlock_0");
        // Kept in a local because the sprite below needs it as its parent. Placed there, the
        // sprite is hidden and shown with the body and sorted by its group.
        GameObject* body =
            AddEffect(root, "fxUFO", {"BlockWildCreation", "BlockWildActionA", "BlockWildActionB"}, 0.75f, true);
        ufo->fxUFO = body;
        ufo->fxUFOSprite = AddSprite(*body, "fxUFOSprite", "UFOBlock_0", BlockBase::baseSortOrder);
    });

    engine::Templates::Register("Bubble", [](GameObject& root) {
        auto* cover = root.AddComponent<BubbleBlockCover>();
        // The bubble starts from an order constant of its own, whereas the ice cube below starts
        // from the order shared by covers, -33, which is also what SetSortingOrder in the base
        // class gives for row 0.
        cover->idleSprite = AddSprite(root, "idleSprite", "BubbleBlock_0", BubbleBlockCover::kNormalOrder);
    });

    engine::Templates::Register("IceCube", [](GameObject& root) {
        auto* cover = root.AddComponent<IceCubeBlockCover>();
        cover->idleSprite = AddSprite(root, "idleSprite", "IceCubeBlock_0", BlockCoverBase::baseSortOrder);
    });

    // Listed in the order of BLOCK_COLOR_TYPE, because the colour's number is the index: GREEN is
    // 3 and takes "FX_BlockCrushG". A new colour that raises MAX needs an entry here, or the loop
    // reads past the end of the array.
    const char* crushes[] = {"FX_BlockCrushR", "FX_BlockCrushO", "FX_BlockCrushY",
                             "FX_BlockCrushG", "FX_BlockCrushB", "FX_BlockCrushV"};
    // The multiplication skips over the tiers of the lower colours, so each pop shows its colour's
    // first picture: GREEN uses sprite 3 * kTiersPerColor.
    for (int color = 0; color < ToInt(BLOCK_COLOR_TYPE::MAX); ++color)
        RegisterPop(crushes[color], "GenericBlock_" + std::to_string(color * GenericBlock::kTiersPerColor), 0.5f);
    RegisterLine("FX_BlockRocket", "BlockRocketActionH", "BlockRocketActionV", "RocketBlock_0", 1.f);
    // A TNT's boom takes the cells around it, two TNTs' the next ring too.
    engine::Templates::Register("FX_BlockTNTBoom", [](GameObject& root) {
        root.AddComponent<SpriteRenderer>()->sprite = "FX_BlockTNTBoom";
        AddFlagClips(*root.AddComponent<Animator>(), {"BlockTNTBoom", "BlockTNTxTNTBoom"}, 0.6f);
        auto* burst = root.AddComponent<EffectBurst>();
        burst->seconds = 0.6f;
        // Pairs each clip's flag with a size for the burst. The names must match those given to
        // AddFlagClips above, so that the raised flag selects the clip and its area together.
        burst->areas = {{"BlockTNTBoom", 3.5f}, {"BlockTNTxTNTBoom", 5.5f}};
    });
    RegisterEffect("FX_BlockWxWAction", {}, 3.45f);
    RegisterEffect("FX_BlockWildLine", {}, 0.2f);
    RegisterEffect("FX_IceCube", {}, 0.8f);
    RegisterEffect("FX_Bubble", {}, 0.8f);
    RegisterEffect("FX_Pumpkin1", {}, 1.f);
    RegisterEffect("FX_Pumpkin2_1", {}, 1.f);
    RegisterEffect("FX_Pumpkin2_2", {}, 1.f);
    RegisterEffect("FX_Jelly", {"JellyPop"}, 0.8f);
    // The seven one-layer flags complete the set held by the chocolate block's own child, which
    // covers two to five layers.
    RegisterEffect("FX_Chocolate",
                   {"Chocolate1_R", "Chocolate1_O", "Chocolate1_Y", "Chocolate1_G", "Chocolate1_B", "Chocolate1_V",
                    "Chocolate1"},
                   0.8f);
    RegisterEffect("FX_Popcorn", {"Popcorn01"}, 0.8f);
    RegisterObstacles();
    FxOneTryBooster::RegisterTemplate(); // the waiting start-booster icon
    // The row flag comes before the column flag; swapped, the heads would run along the wrong
    // axis. The head's sprite is the dart item's picture, not a numbered board sprite.
    RegisterLine("FX_Dart", "DartH", "DartV", "item_dart_hor", 0.7f);
    RegisterEffect("FX_PunchGun", {"PunchGunBoom"}, 1.f);
    RegisterBigObstacles();
}

void BoardTemplates::FillSprites(IngameImageManager& images) {
// The argument serves twice, as the member assigned and, through #, as the prefix of the names.
// BOARD_SPRITES(TNTBlock, 1) becomes images.TNTBlock = Placeholders("TNTBlock", 1), so the two
// cannot drift apart, and a name that is not a member fails to compile. The assignment replaces
// whatever the table held before.
#define BOARD_SPRITES(table, count) images.table = Placeholders(#table, count)
    // The count limits the valid indices: 24 here gives 0 to 23. Lowering one must leave room for
    // the sprites named in the templates, such as "ChocolateBlock_4", "SaltJamBlock_6" and
    // "PopcornBlock_3".
    BOARD_SPRITES(GenericBlock, 24);
    BOARD_SPRITES(UFOBlock, 7);
    BOARD_SPRITES(TNTBlock, 1);
    BOARD_SPRITES(RocketBlock, 2);
    BOARD_SPRITES(SaltJamBlock, 8);
    BOARD_SPRITES(PopcornBlock, 5);
    BOARD_SPRITES(ChocolateBlock, 36);
    BOARD_SPRITES(ToasterBlock, 2);
    BOARD_SPRITES(BringDownBlock, 2);
    BOARD_SPRITES(BubbleBlock, 2);
    BOARD_SPRITES(IceCubeBlock, 2);
    BOARD_SPRITES(JellyBlock, 1);
    BOARD_SPRITES(CanBlock, 1);
    BOARD_SPRITES(DomePlateBlock, 3);
    BOARD_SPRITES(PumpkinBlock, 1);
    BOARD_SPRITES(Pumpkin2x2Block, 4);
#undef BOARD_SPRITES
}
