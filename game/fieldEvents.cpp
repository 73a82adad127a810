/*
 * Climbs from the node's parent upwards, cross-casting each ancestor until one is a fieldEvents.
 */
#include "game/fieldEvents.h"
#include "engine/scene/Node.h"

fieldEvents* fieldEvents::of(const qx::Node* node) {
    for (const qx::Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (auto* field = dynamic_cast<fieldEvents*>(const_cast<qx::Node*>(n))) return field;
    return nullptr;
}
