#pragma once
// A record of the game's that the user record carries and loads (the game's settings file, its
// public record). The game implements it and hands instances out through appCustomizeInfo
// (makePrivateInfo, makePublicInfo). Main thread.
#include <string>

class gameInfoRecord {
public:
    virtual ~gameInfoRecord() = default;
    // Reads the record's file once at start-up.
    virtual void load() = 0;
    // False when the file could not be written.
    virtual bool save() = 0;
    // Takes the record from text, a JSON document {"D": ...} (the server's stored copy); the
    // same checks as a file from disk. False when text was refused.
    virtual bool resetData(const std::string& text, bool saveAfter) = 0;
    virtual void clear() = 0;
};
