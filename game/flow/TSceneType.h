#pragma once
// The screens of the game. 3 is reserved and never requested.
enum TSceneType : int {
    SCENE_NONE = 0,
    SCENE_MAIN = 1,     // main menu overlay
    SCENE_SKIN = 2,     // ball skin list (stacked)
    SCENE_OPTIONS = 4,  // options (stacked)
    SCENE_GAME = 5,     // the play field, no overlay
    SCENE_GAMEOVER = 6, // game-over overlay over the play field
    SCENE_MENU = 7,     // in-game menu (stacked, never stacked below another screen)
};
