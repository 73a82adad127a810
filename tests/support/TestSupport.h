#pragma once
// Shared set-up of the engine tests.
#include "engine/base/Log.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qx::test {

// Resets the engine before and after each test (renderer off, design 640x1136, the silent
// audio device unless another one is open).
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs frames of dt seconds.
    void step(int frames = 1, float dt = 1.f / 60.f);
};

// Collects log lines while alive instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(const std::string& text) const;

private:
    std::vector<std::string> _lines;
    LogSink _previous;
};

// A fresh empty folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

} // namespace qx::test
