#pragma once
// The object templates of the board that the in-level pool spawns by name: the tile
// "BackgroundTile", the plain block "GenericBlock", the specials "RocketBlock", "TNTBlock" and
// "UFOBlock", the one-cell obstacles (popcorn, pumpkin, chocolate, jam and salt, toaster,
// dome plate), the 2×2 pieces "CanBlock", "Pumpkin2x2Block" and "BringDownBlock2x2", the
// bring-down "BringDownBlock", the covers "Bubble" and "IceCube" and the cell effects "FX_…"
// with the animation flags the board sets on them. The play scene registers them before the
// first level is built.
class IngameImageManager;

class BoardTemplates {
public:
    static void Register();
    // Placeholder sprite names "<Table>_<index>" in every table of the board's image manager,
    // as many as the board's kinds index, until the scene brings its own.
    static void FillSprites(IngameImageManager& images);
};
