#pragma once

#include <string>
#include <string_view>

namespace tess {

// The renderer's GLSL, written once in the subset that compiles both as desktop GLSL 3.30
// core and as GLSL ES 3.00 (phones): no version line in the sources (the prefix below adds
// it), explicit float literals, `in`/`out`, `texture()`, one `layout(location = 0)` output.
enum class ShaderDialect { Desktop330, Es300 };

struct ShaderSource {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

// The version line and default precisions for a dialect.
std::string ShaderPrefix(ShaderDialect dialect);

const ShaderSource& LitShader();
const ShaderSource& ShadowShader();
const ShaderSource& SkyShader();
const ShaderSource& ParticleShader();
const ShaderSource& RibbonShader();

// Words the shared subset must not use (desktop-only or removed built-ins); empty when the
// source is clean. Checked by a test for every shader.
std::string FirstNonPortableToken(std::string_view source);

}  // namespace tess
