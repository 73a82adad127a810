#pragma once
// Shader programs shared by the widget kit's effects, one per pair of source texts.
#include "_common/Singleton.h"
#include "engine/base/RefPtr.h"
#include "engine/render/ShaderProgram.h"
#include <map>
#include <string>

class GLProgramManager : public Singleton<GLProgramManager> {
public:
    // The shared program for these sources (compiled on first use); null when either text
    // is missing or the program does not build (a failed build is not cached).
    qx::ShaderProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource, unsigned length = 0);
    // Releases every cached program (the GL context may go away in the background).
    void releaseAll();
    std::size_t cachedCount() const { return _programs.size(); }

private:
    friend class Singleton<GLProgramManager>;
    GLProgramManager() = default;
    std::map<std::string, qx::RefPtr<qx::ShaderProgram>> _programs;
};
