/*
 * Compiles and links a shader pair, then sets uniforms by name. Construction either ends with a
 * linked program or leaves the id at 0 with an error text that names the failing stage. Uniform
 * locations are looked up on first use and cached. Use() has to come before Set(), because
 * glUniform calls write to the current program.
 */
#include "platform/render/gl/gl_program.h"

#include <epoxy/gl.h>

namespace tess {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, even when GL reports no log.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log;
}

GLuint Compile(GLenum stage, const std::string& text, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log has to be read before the shader is deleted. The error text is written only on
        // failure.
        error = InfoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const ShaderSource& source, ShaderDialect dialect) {
    const std::string prefix = ShaderPrefix(dialect);
    std::string error;
    const GLuint vs = Compile(GL_VERTEX_SHADER, prefix + std::string(source.vertex), error);
    if (!vs) {
        error_ = std::string(source.name) + " vertex shader: " + error;
        return;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + std::string(source.fragment), error);
    if (!fs) {
        // The vertex shader is not attached to a program yet, so it has to be released here.
        glDeleteShader(vs);
        error_ = std::string(source.name) + " fragment shader: " + error;
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only marks attached shaders for deletion and frees them with the program, so this is
    // right whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error_ = std::string(source.name) + " program: " + InfoLog(program, true);
        glDeleteProgram(program);
        return;
    }
    // Stored only after a successful link, which is what Valid() relies on.
    program_ = program;
}

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

void GlProgram::Use() const {
    glUseProgram(program_);
}

int GlProgram::Location(const char* name) {
    const auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int location = glGetUniformLocation(program_, name);
    // A location of -1, for a name the program does not use, is cached too; GL silently ignores
    // values set to it. The cache holds because the program is never linked again.
    locations_.emplace(name, location);
    return location;
}

void GlProgram::Set(const char* name, int value) {
    glUniform1i(Location(name), value);
}
void GlProgram::Set(const char* name, float value) {
    glUniform1f(Location(name), value);
}
void GlProgram::Set(const char* name, const Vector3& v) {
    glUniform3f(Location(name), v.x, v.y, v.z);
}
void GlProgram::Set(const char* name, const Color& c) {
    // The uniform has to be a vec3; GL rejects this call for a vec4.
    glUniform3f(Location(name), c.r, c.g, c.b);
}
void GlProgram::Set(const char* name, const Matrix4x4& m) {
    // GL_FALSE means no transpose, so the array has to be in column-major order.
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, m.m.data());
}

}  // namespace tess
