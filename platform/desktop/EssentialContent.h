#pragma once
// The content no screen can do without: the bitmap font fonts/PT_Caption.fnt with its page
// image, and the atlas image/game_img.plist with its texture. Without them the game shows an
// empty screen for ever, so the program checks them before the first scene and refuses to
// start when one is missing or damaged.
//
// The engine's own loaders read them (and keep them cached for the game), so what they cannot
// use is found, not only what is absent; every error they report counts. Each file is checked
// with stat before anything opens it: a FIFO or a device among the resources fails the check
// instead of blocking the start. With the renderer off the images' headers are read, not their
// pixels, as in the run itself.
#include <string>

namespace qx::desktop {

// True when the essential content loads cleanly. Otherwise false, and error is one line
// naming the file and what is wrong with it; the loaders' own lines go into it, not to the log.
bool checkEssentialContent(std::string& error);

} // namespace qx::desktop
