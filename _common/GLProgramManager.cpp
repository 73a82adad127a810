#include "_common/GLProgramManager.h"

qx::ShaderProgram* GLProgramManager::createWithByteArrays(const char* vertexSource, const char* fragmentSource,
                                                          unsigned length) {
    if (!vertexSource || !fragmentSource) return nullptr;
    // Keyed by the texts themselves: a key made of their addresses would hand out a wrong
    // program once a text's memory is reused for another source.
    std::string key = std::to_string(length) + '|' + vertexSource + '\x1f' + fragmentSource;
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    qx::ShaderProgram* program = qx::ShaderProgram::create(vertexSource, fragmentSource);
    if (!program) return nullptr;
    _programs.emplace(std::move(key), program);
    return program;
}

void GLProgramManager::releaseAll() { _programs.clear(); }
