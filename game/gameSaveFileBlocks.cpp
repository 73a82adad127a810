// gameSaveFile: the blocks' part of the document ("blocks").
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include "game/gameLayer.h"
#include "game/gameSaveFile.h"
#include "game/spBlockBase.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <vector>

using namespace qx;

namespace {
// C's "%g" without the locale: a locale with a decimal comma would make the file unreadable.
void writeShortNumber(gameSaveFile::JsonWriter& writer, float value) {
    char text[32];
    // JSON has no notation for infinity or NaN, so either is written as 0 and the document stays
    // parseable.
    const double v = std::isfinite(value) ? double(value) : 0.0;
    // Precision 6 counts significant digits, not decimals: 123.456789 becomes 123.457 and 1234567
    // becomes 1.23457e+06. to_chars writes no terminating zero, so the length passed on comes from
    // end.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    if (ec != std::errc()) {
        writer.Int(0);
        return;
    }
    writer.RawValue(text, std::size_t(end - text), rapidjson::kNumberType);
}

// Gives a coordinate within the saved limit on either side of zero. Infinity lands on the limit of
// its sign, and NaN on the negative one, because NaN > 0 is false. changed is only ever set, never
// cleared, so one flag can gather the result of several calls.
float savedCoordinate(const rapidjson::Value& entry, const char* name, bool& changed) {
    const double v = getJsonDoubleValue(entry, name, 0.0);
    const double limit = gameSaveFile::kMaxSavedCoordinate;
    if (std::isfinite(v) && v >= -limit && v <= limit) return float(v);
    changed = true;
    return v > 0 ? float(limit) : -float(limit);
}

// A turning block's angle grows by 50 degrees a second for as long as it stands: the turn it
// stands at is kept (within one full turn either way) however long it turned, and its text
// keeps six digits of that.
double wrappedDegrees(double degrees) { return std::isfinite(degrees) ? std::remainder(degrees, 360.0) : 0.0; }

// Only a non-finite angle counts as changed. Wrapping a large one is normal: 725 becomes 5 and 270
// becomes -90, the same turn.
float savedAngle(const rapidjson::Value& entry, bool& changed) {
    const double v = getJsonDoubleValue(entry, "angle", 0.0);
    if (!std::isfinite(v)) changed = true;
    return float(wrappedDegrees(v));
}
} // namespace

// Writes a key and its array into an object the caller has already opened and must close. The keys
// have to match those makeFromJsonData reads, and entries follow the order of _blockList.
void gameSaveFile::writeJsonData(JsonWriter& writer) {
    writer.Key("blocks");
    writer.StartArray();
    for (const spBlockBase* block : spBlockBase::_blockList) {
        writer.StartObject();
        writer.Key("type");
        writer.Int(block->getType());
        writer.Key("num");
        writer.Int(block->getNumber());
        writer.Key("maxvalue");
        writer.Int(block->getMaxValue());
        writer.Key("RotateDir");
        writer.Int(block->getRotateDir());
        writer.Key("posx");
        writeShortNumber(writer, block->getTargetPosition().x);
        writer.Key("posy");
        writeShortNumber(writer, block->getTargetPosition().y);
        writer.Key("angle");
        // Wrapping has to come before the shortening: 123456.75 degrees is saved as -23.25, while
        // six digits of the unwrapped value would give 123457 and lose the fraction.
        writeShortNumber(writer, float(wrappedDegrees(block->getRotation())));
        writer.EndObject();
    }
    writer.EndArray();
}

// Rebuilds the saved blocks as children of container and returns how many were made. A document
// without a "blocks" array gives 0 and logs nothing.
int gameSaveFile::makeFromJsonData(const rapidjson::Value& value, Node* container) {
    QX_ASSERT(container != nullptr, "makeFromJsonData needs a container");
    if (!container || !value.IsObject()) return 0;
    const auto member = value.FindMember("blocks");
    if (member == value.MemberEnd() || !member->value.IsArray()) return 0;
    const rapidjson::Value& entries = member->value;
    int made = 0, skipped = 0, changed = 0;
    std::vector<Vec2> taken; // target positions of the blocks made
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        const rapidjson::Value& entry = entries[i];
        // The cap counts blocks made, so skipped entries don't use it up. Past the cap the loop
        // runs on, to count the rest as skipped.
        if (!entry.IsObject() || made >= kMaxSavedBlocks) {
            ++skipped;
            continue;
        }
        bool fixed = false;
        const int type = getJsonInt32Value(entry, "type", spBlockBase::TYPE_CIRCLE);
        const int savedNumber = getJsonInt32Value(entry, "num", 1);
        const int number = std::clamp(savedNumber, 1, kMaxSavedNumber);
        const int savedMax = getJsonInt32Value(entry, "maxvalue", 3);
        // Unlike the number, the maximum is only capped from above here; a zero or negative one
        // goes to create as saved.
        const int maxValue = std::min(savedMax, kMaxSavedNumber);
        // This assignment must stay ahead of the coordinate and angle calls: they only raise the
        // flag, and assigning later would wipe out what they found.
        fixed = number != savedNumber || maxValue != savedMax;
        const int rotateDir = getJsonInt32Value(entry, "RotateDir", 0);
        const float x = savedCoordinate(entry, "posx", fixed);
        const float y = savedCoordinate(entry, "posy", fixed);
        const float angle = savedAngle(entry, fixed);
        const Vec2 at(x, y);
        // Stacked blocks never come from a real field and make every physics step slow.
        const bool overlaps = std::any_of(taken.begin(), taken.end(),
                                          [&at](const Vec2& p) { return p.distance(at) < kMinSavedBlockSpacing; });
        // The earlier entry wins. Positions are compared after clamping, so two far-off entries
        // brought to the same corner also count as stacked.
        if (overlaps) {
            ++skipped;
            continue;
        }
        spBlockBase* block = nullptr;
        switch (type) {
        case spBlockBase::TYPE_BOX:
            block = spBlockBox::create(at, number, maxValue, rotateDir, angle);
            break;
        case spBlockBase::TYPE_TRIANGLE:
            block = spBlockTriangle::create(at, number, maxValue, rotateDir, angle);
            break;
        case spBlockBase::TYPE_MORE_BALL:
            block = spBlockMoreBall::create(at, maxValue, rotateDir, angle);
            break;
        case spBlockBase::TYPE_DIAMOND:
            block = spBlockDiamond::create(at, number, maxValue, rotateDir, angle);
            break;
        case spBlockBase::TYPE_BOMB:
            block = spBlockBomb::create(at, number, maxValue, rotateDir, angle);
            break;
        // Takes circles and any unknown type alike, so an unrecognised entry still yields a block.
        default:
            block = spBlockCircle::create(at, number, maxValue, rotateDir, angle);
            break;
        }
        if (!block) {
            ++skipped;
            continue;
        }
        container->addChild(block, gameLayer::kBlockZ);
        // Recorded only once the block exists: an entry whose creation failed leaves its place
        // free for a later one.
        taken.push_back(at);
        ++made;
        // Adds 0 or 1, so an entry with several corrected values counts once.
        changed += fixed;
    }
    if (skipped || changed)
        QX_LOG_ERROR("game", "saved blocks: %d skipped, %d brought into range (damaged save file?)", skipped, changed);
    return made;
}
