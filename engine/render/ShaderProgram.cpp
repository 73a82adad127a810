/*
 * Compiles a vertex and a fragment shader, links them into one GL program with fixed attribute
 * slots and returns it as an autoreleased object. create() runs init(), which deletes the shaders
 * it made on the way out and leaves the reason for a failure in a string shared by all programs.
 * Wherever the current program is changed or a program is deleted, Renderer::glStateChanged is
 * called first, because the renderer caches the bound program.
 */
#include "engine/render/ShaderProgram.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include <GLES2/gl2.h>

namespace qx {

namespace {

// Cleared at the start of each init(). A create() while the renderer is off returns before that,
// so the earlier text stays.
std::string g_lastError;

// Compiler logs span lines; the engine's log is one line per message.
std::string oneLine(std::string text) {
    // The callers pass buffers sized by GL's log length, which counts the terminating zero, so
    // trailing zeros are stripped along with line ends.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text.empty() ? std::string("(no log)") : text;
}

// Returns a shader the caller must delete, or 0 with log filled in. A shader that fails to compile
// is deleted here, after its log has been read.
GLuint compileStage(GLenum type, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(type);
    if (!shader) {
        log = "glCreateShader failed";
        return 0;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so GL has a valid buffer even when it reports no log; oneLine then turns
    // the lone zero into "(no log)".
    std::string info(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    log = oneLine(info);
    glDeleteShader(shader);
    return 0;
}

} // namespace

const std::string& ShaderProgram::lastError() { return g_lastError; }

ShaderProgram* ShaderProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    if (!Renderer::isGLActive()) return nullptr;
    auto* program = new ShaderProgram();
    // init() leaves _program at 0 on each failing path, so the destructor that follows a failed
    // release has no GL program to delete.
    if (!program->init(vertexSource, fragmentSource)) {
        program->release();
        return nullptr;
    }
    program->autorelease();
    return program;
}

bool ShaderProgram::init(const std::string& vertexSource, const std::string& fragmentSource) {
    g_lastError.clear();
    std::string log;
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (!vs) {
        g_lastError = "vertex shader: " + log;
        QX_LOG_ERROR("render", "vertex shader does not compile: %s", log.c_str());
        return false;
    }
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fs) {
        g_lastError = "fragment shader: " + log;
        QX_LOG_ERROR("render", "fragment shader does not compile: %s", log.c_str());
        // The vertex stage has already compiled by now and would leak without this.
        glDeleteShader(vs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Bindings take effect at the next link, so they must come before glLinkProgram. Fixed slots
    // let programs share one vertex layout.
    glBindAttribLocation(_program, 0, "a_position");
    glBindAttribLocation(_program, 1, "a_color");
    glBindAttribLocation(_program, 2, "a_texCoord");
    glLinkProgram(_program);
    // The program keeps the compiled stages; the shader objects are no longer needed.
    glDetachShader(_program, vs);
    glDetachShader(_program, fs);
    // The shaders are detached by now, so GL can free them at once; a shader still attached is
    // only marked for deletion.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(_program, static_cast<GLsizei>(info.size()), nullptr, info.data());
        g_lastError = "link: " + oneLine(info);
        QX_LOG_ERROR("render", "shader program does not link: %s", oneLine(info).c_str());
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    // GL gives -1 for a uniform that is absent or that the linker dropped as unused, which is why
    // u_texture is tested below.
    _mvp = glGetUniformLocation(_program, "u_mvp");
    _texture = glGetUniformLocation(_program, "u_texture");
    if (_texture >= 0) {
        // glUniform1i writes to the current program, so this one must be bound first, and it stays
        // bound afterwards. The value belongs to the program and lasts until the next link, so
        // setting it once is enough.
        Renderer::glStateChanged(this);
        glUseProgram(_program);
        glUniform1i(_texture, 0);
    }
    return true;
}

ShaderProgram::~ShaderProgram() {
    // While the renderer is off no GL call is made and the name is simply dropped.
    if (_program && Renderer::isGLActive()) {
        Renderer::glStateChanged(this);
        glDeleteProgram(_program);
    }
}

int ShaderProgram::getUniformLocation(const char* name) const {
    return _program ? glGetUniformLocation(_program, name) : -1;
}

void ShaderProgram::use() const {
    if (!_program) return;
    Renderer::glStateChanged(this);
    glUseProgram(_program);
}

} // namespace qx
