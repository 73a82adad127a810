/*
 * Draws the random keys on first use and keeps them, since sealed values depend on them.
 */
#include "_common/pelrikSecureType.h"
#include <stdlib.h> // arc4random_buf (glibc 2.36+)

const pelrik_secure::Keys& pelrik_secure::keys() {
    static const Keys k = [] {
        Keys drawn{};
        arc4random_buf(&drawn, sizeof drawn);
        return drawn;
    }();
    return k;
}
