#pragma once

#include <string>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/render/matrix4.h"
#include "platform/render/shader_sources.h"

namespace tess {

// A linked GLSL program. Needs a current GL context for its whole life.
class GlProgram {
public:
    // Compiles with the dialect's prefix; on failure Valid() is false and Error() says why.
    GlProgram(const ShaderSource& source, ShaderDialect dialect);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Valid() const { return program_ != 0; }
    const std::string& Error() const { return error_; }

    void Use() const;
    void Set(const char* name, int value);
    void Set(const char* name, float value);
    void Set(const char* name, const Vector3& value);
    void Set(const char* name, const Color& value);  // rgb only
    void Set(const char* name, const Matrix4x4& value);

private:
    int Location(const char* name);

    unsigned program_ = 0;
    std::string error_;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace tess
