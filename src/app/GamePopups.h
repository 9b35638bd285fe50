#pragma once
// Fills the popup registry with every subsystem's popups: their templates, and the show and
// back-key close of each popup id. Called once when the game is assembled; again is harmless.
class GamePopups {
public:
    static void Register();
};
