#pragma once
// A linked GLES2 program. Attribute locations are fixed: 0 a_position (vec2),
// 1 a_color (vec4, normalised bytes), 2 a_texCoord (vec2). Uniforms u_mvp (mat4) and
// u_texture (sampler2D, unit 0) are looked up at link time when present; u_texture is set
// to unit 0 once. The renderer uploads u_mvp when it binds the program for a batch.
#include "engine/base/Ref.h"
#include <cstdint>
#include <string>

namespace qx {

class ShaderProgram : public Ref {
public:
    // Compiles and links. On failure: null, one error line per failing stage with the
    // compiler/linker log (QX_LOG_ERROR "render"), and lastError() holds the log.
    // Null without a message while the renderer is off.
    static ShaderProgram* create(const std::string& vertexSource, const std::string& fragmentSource);

    std::uint32_t getName() const { return _program; }
    // -1 when the program has no active uniform of that name.
    int getUniformLocation(const char* name) const;
    int getMvpLocation() const { return _mvp; }
    int getTextureLocation() const { return _texture; }
    // Makes the program current. Code that draws through the Renderer never calls it (the
    // renderer caches the bound program); use Renderer::setUniform to change uniforms.
    void use() const;
    // Errors of the last failed create() (empty after success). Main thread only.
    static const std::string& lastError();

private:
    friend class Renderer;
    ShaderProgram() = default;
    ~ShaderProgram() override;
    bool init(const std::string& vertexSource, const std::string& fragmentSource);
    std::uint32_t _program = 0;
    int _mvp = -1, _texture = -1;
    // Which projection of the renderer u_mvp holds.
    std::uint32_t _projectionSerial = 0;
};

} // namespace qx
