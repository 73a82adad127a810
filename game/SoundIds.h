#pragma once
// The game's sounds by the id SoundManager plays them under: every effect is a normal effect
// (type 1), the music is the one background track. A new sound gets its id and its file here
// (and its source in tools/assetgen); code names the constant, never the number.
namespace SoundIds {

constexpr int kGameBgm = 100;     // the game's music
constexpr int kClick = 500;       // every button
constexpr int kBomb = 501;        // a bomb goes off
constexpr int kJewel = 502;       // jewels gained
constexpr int kBlockTouch = 503;  // a ball hits a block or a bomb
constexpr int kBreakBlock = 504;  // a block breaks
constexpr int kOpenMsgBox = 505;  // an alert box opens
constexpr int kItemUpgrade = 506; // a skin is bought
constexpr int kScoreUp = 507;     // the turn's points fly into the score
constexpr int kBombChance = 508;  // a bomb chance is used
constexpr int kPerfect = 509;     // a perfect turn
constexpr int kBallShot = 510;    // a ball is launched
constexpr int kGameOver = 511;    // the game is lost
constexpr int kBombTouch = 512;   // a bombed block counts down a step

struct Sound {
    int id;
    const char* file; // below the resource root
};

// Every sound with its file, for registering them with SoundManager at start-up.
inline constexpr Sound kAll[] = {
    {kGameBgm, "sound/game_bgm.mp3"},
    {kClick, "sound/fx_click.wav"},
    {kBomb, "sound/fx_bomb.wav"},
    {kJewel, "sound/fx_jewel.wav"},
    {kBlockTouch, "sound/fx_block_touch.wav"},
    {kBreakBlock, "sound/fx_break_block.wav"},
    {kOpenMsgBox, "sound/fx_open_msgbox.wav"},
    {kItemUpgrade, "sound/fx_item_upgrade.wav"},
    {kScoreUp, "sound/fx_score_up.wav"},
    {kBombChance, "sound/fx_bomb_chance.wav"},
    {kPerfect, "sound/fx_perfect.wav"},
    {kBallShot, "sound/fx_ball_shot.wav"},
    {kGameOver, "sound/fx_gameover.wav"},
    {kBombTouch, "sound/fx_bomb_touch.wav"},
};

} // namespace SoundIds
