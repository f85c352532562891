/*
 * Holds the renderer's GLSL as compile-time strings and hands it out as vertex and fragment pairs.
 * Adjacent literals join at compile time, which is how the macros put one copy of the fog function
 * and the instance inputs into several stages. A caller takes a pair from an accessor and puts the
 * text of ShaderPrefix in front of each stage before compiling. Within a pair the `out` variables
 * of the vertex stage must keep the same names and types as the `in` variables of the fragment
 * stage, or the program fails to link.
 */
#include "platform/render/shader_sources.h"

#include <array>

namespace tess {

namespace {

// Fog, shared by every lit stage.
#define TESS_FOG_GLSL                                                   \
    "uniform vec3 uFogColor;\n"                                         \
    "uniform float uFogDensity;\n"                                      \
    "vec3 ApplyFog(vec3 color, float distance) {\n"                     \
    "    float d = uFogDensity * distance;\n"                           \
    "    return mix(uFogColor, color, clamp(exp(-d * d), 0.0, 1.0));\n" \
    "}\n"

// The mesh position and the instance's model matrix, as GlMesh lays them out.
#define TESS_PLACEMENT_INPUTS_GLSL              \
    "layout(location = 0) in vec3 aPosition;\n" \
    "layout(location = 3) in vec4 iModel0;\n"   \
    "layout(location = 4) in vec4 iModel1;\n"   \
    "layout(location = 5) in vec4 iModel2;\n"   \
    "layout(location = 6) in vec4 iModel3;\n"

// Dividing the normal by the squared scale before applying the model matrix leaves a net division
// by the scale, which keeps normals perpendicular on stretched meshes without a matrix inverse.
// With scale (2, 1, 1), normal (1, 1, 0) becomes (0.25, 1, 0), then (0.5, 1, 0) before the
// rotation. This needs a model matrix without shear. The 1e-8 floor avoids a division by zero when
// an axis is scaled to nothing. Local position, local normal and scale go along so the fragment
// stage can measure its patterns in metres.
constexpr std::string_view kLitVertex = TESS_PLACEMENT_INPUTS_GLSL R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvOffset;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vLocalNormal;
out vec3 vScale;
out vec4 vColor;
out vec3 vEmission;
out vec2 vUvOffset;
out vec4 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 scale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(model) * (aNormal / max(scale * scale, vec3(1e-8))));
    vLocal = aPosition;
    vLocalNormal = aNormal;
    vScale = scale;
    vColor = iColor;
    vEmission = iEmission.rgb;
    vUvOffset = iUvOffset.xy;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Windows returns gloss in its alpha, and main uses it for both the highlight and the sky
// reflection. Heights assume a mesh spanning -0.5 to 0.5 in y: on a box 7 m high, local y 0 gives
// (0 + 0.5) * 7 = 3.5 m, where cell row 1 starts and the shop fronts end. Shadow averages four
// taps half a texel around the point and counts anything outside the light's map as lit. The water
// branches replace the normal, so they must run before the lighting. Fog comes last, so emission
// fades with distance too. uSunDirection points away from the sun and must have unit length.
constexpr std::string_view kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vLocalNormal;
in vec3 vScale;
in vec4 vColor;
in vec3 vEmission;
in vec2 vUvOffset;
in vec4 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uEye;
uniform int uPattern;
uniform int uWater;
uniform float uTiling;
uniform float uSpecular;
uniform float uTextureStrength;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uTime;
)" TESS_FOG_GLSL R"(
layout(location = 0) out vec4 fragColor;

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Metres across the face this fragment is on, so patterns keep their size on any box.
vec2 FaceCoordinates() {
    vec3 p = vLocal * vScale;
    vec3 n = abs(vLocalNormal);
    if (n.y > 0.5) return p.xz;
    if (n.x > 0.5) return p.zy;
    return p.xy;
}

bool IsSide() { return abs(vLocalNormal.y) < 0.5; }

float Shadow() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.00015;  // about 6 cm of the sun's 400 m depth range
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = vec2(float(i / 2) - 0.5, float(i - (i / 2) * 2) - 0.5) * uShadowTexel;
        lit += texture(uShadowMap, vec3(p.xy + o, p.z - bias));
    }
    return lit * 0.25;
}

vec3 SkyReflection(vec3 direction) {
    float up = clamp(direction.y, 0.0, 1.0);
    return mix(uSkyHorizon, uSkyZenith, sqrt(up));
}

// Windows in floors of 3.5 m and bays of 3 m; the ground floor has shop fronts. Far away,
// where a cell shrinks to a few pixels, the pattern fades to its average instead of
// flickering.
vec4 Windows(vec2 face, float heightFromBase, vec3 base, bool glass) {
    if (!IsSide()) return vec4(base * 0.85, 0.0);
    float bay = glass ? 1.5 : 3.0;
    vec2 cell = vec2(face.x / bay, heightFromBase / 3.5);
    vec2 f = fract(cell);
    vec2 id = floor(cell);
    vec2 footprint = fwidth(cell);
    float blur = clamp(max(footprint.x, footprint.y) * 3.0 - 0.6, 0.0, 1.0);
    if (glass) {
        bool mullion = f.x < 0.06 || f.y < 0.08;
        vec4 near = vec4(mullion ? base * 0.45 : base, mullion ? 0.0 : 1.0);
        return mix(near, vec4(base * 0.92, 0.85), blur);
    }
    bool ground = heightFromBase < 3.5;
    bool window = ground ? (f.x > 0.08 && f.x < 0.92 && f.y > 0.05 && f.y < 0.75)
                         : (f.x > 0.22 && f.x < 0.78 && f.y > 0.3 && f.y < 0.82);
    float h = Hash(id + floor(face.y * 0.001));
    vec3 pane = mix(vec3(0.16, 0.2, 0.26), vec3(0.32, 0.38, 0.46), h);
    vec4 near = window ? vec4(pane, 1.0) : vec4(base, 0.0);
    vec4 far = vec4(mix(base, vec3(0.24, 0.29, 0.36), 0.3), 0.3);
    return mix(near, far, blur);
}

vec3 Corrugation(vec2 face, vec3 base) {
    return base * (0.85 + 0.15 * sin(face.x * 12.0));
}

// Slope of one travelling wave amp * sin(dot(p, dir) * freq + t * speed).
vec2 Wave(vec2 p, vec2 dir, float freq, float speed, float slope) {
    return dir * (slope * cos(dot(p, dir) * freq + uTime * speed));
}

// Waves from several directions at unrelated lengths, so no grid shows in the glints.
vec3 WaterNormal(vec2 p) {
    vec2 g = Wave(p, vec2(0.94, 0.34), 0.23, 1.3, 0.07);
    g += Wave(p, vec2(-0.53, 0.85), 0.41, 1.9, 0.05);
    g += Wave(p, vec2(0.17, -0.98), 0.77, 2.6, 0.04);
    g += Wave(p, vec2(-0.86, -0.51), 1.37, 3.4, 0.03);
    g += Wave(p, vec2(0.64, 0.77), 2.9, 4.7, 0.02);
    return normalize(vec3(-g.x, 1.0, -g.y));
}

void main() {
    vec3 normal = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    float distance = length(toEye);
    vec3 view = toEye / max(distance, 1e-4);
    vec2 face = FaceCoordinates();
    vec2 uv = face * uTiling + vUvOffset;
    vec3 texel = texture(uTexture, uv).rgb;
    vec3 base = vColor.rgb * mix(vec3(1.0), texel, uTextureStrength);
    float alpha = vColor.a;
    float gloss = 0.0;

    if (uPattern == 2 || uPattern == 3) {
        float heightFromBase = (vLocal.y + 0.5) * vScale.y;
        vec4 w = Windows(face, heightFromBase, base, uPattern == 3);
        base = w.rgb;
        gloss = w.a;
    } else if (uPattern == 4) {
        vec2 f = fract(face * 0.5);
        if (f.x < 0.03 || f.y < 0.03) base *= 0.82;
    } else if (uPattern == 5) {
        base = Corrugation(face, base);
    }

    if (uWater == 2) {
        normal = WaterNormal(vWorld.xz);
        if (dot(view, vec3(0.0, 1.0, 0.0)) < 0.0) normal = -normal;
    } else if (uWater == 1) {
        normal = normalize(vec3((texel.r - 0.5) * 0.3, 1.0, (texel.g - 0.5) * 0.3));
        if (dot(view, vec3(0.0, 1.0, 0.0)) < 0.0) normal = -normal;
    }

    vec3 toSun = -uSunDirection;
    float diffuse = max(dot(normal, toSun), 0.0);
    float shadow = mix(1.0, Shadow(), uShadowStrength);
    vec3 halfway = normalize(toSun + view);
    float shininess = uWater > 0 ? 120.0 : mix(16.0, 64.0, gloss);
    float spec = pow(max(dot(normal, halfway), 0.0), shininess) * (uSpecular + gloss * 0.5);
    vec3 color = base * (uAmbient + uSunColor * diffuse * shadow) + uSunColor * spec * shadow;

    if (uWater > 0 || gloss > 0.0) {
        float fresnel = pow(1.0 - max(dot(normal, view), 0.0), uWater == 2 ? 3.0 : 5.0);
        float amount = uWater == 2 ? mix(0.15, 0.9, fresnel) : (uWater == 1 ? 0.35 * fresnel + 0.1 : 0.35 * gloss);
        color = mix(color, SkyReflection(reflect(-view, normal)), amount);
        if (uWater == 2) alpha = mix(alpha, 1.0, fresnel);
    }
    color += vEmission;
    fragColor = vec4(ApplyFog(color, distance), alpha);
}
)";

// Reads just the position and the model matrix, at the same locations as the lit stage, so the
// same mesh and instance layout feeds both. The uViewProjection set here must equal the lit
// stage's uLightViewProjection, or shadows land away from their casters.
constexpr std::string_view kShadowVertex = TESS_PLACEMENT_INPUTS_GLSL R"(
uniform mat4 uViewProjection;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// The lit stage compares against stored depth, so the constant colour carries no information.
constexpr std::string_view kShadowFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One triangle over the whole screen; the view ray comes from the inverse projection.
constexpr std::string_view kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

constexpr std::string_view kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uUnderwater;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 d = normalize(vDirection);
    float up = clamp(d.y, 0.0, 1.0);
    vec3 sky = mix(uSkyHorizon, uSkyZenith, pow(up, 0.6));
    sky = mix(sky, uSkyHorizon * 0.8, clamp(-d.y * 4.0, 0.0, 1.0));
    float sun = max(dot(d, -uSunDirection), 0.0);
    sky += uSunColor * (pow(sun, 900.0) * 4.0 + pow(sun, 12.0) * 0.18);
    fragColor = vec4(mix(sky, uFogColor, uUnderwater), 1.0);
}
)";

// Spreads each corner along the camera's right and up vectors, so the quad faces the camera from
// any angle. With unit vectors and corners at ±0.5, iPositionSize.w is the full side length in
// world units.
constexpr std::string_view kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec4 vColor;
out vec2 vCorner;
out vec3 vWorld;
void main() {
    vec3 world = iPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iPositionSize.w;
    vColor = iColor;
    vCorner = aCorner;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr std::string_view kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
in vec3 vWorld;
uniform vec3 uEye;
)" TESS_FOG_GLSL R"(
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vCorner) * 2.0;
    float soft = clamp(1.0 - r, 0.0, 1.0);
    if (soft <= 0.0) discard;
    fragColor = vec4(ApplyFog(vColor.rgb, length(uEye - vWorld)), vColor.a * soft);
}
)";

// There is no model matrix: positions must already be in world space, which the fog distance
// relies on as well.
constexpr std::string_view kRibbonVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fog changes the colour but not the alpha, so a distant ribbon takes on the fog colour and stays
// as opaque as its vertices say.
constexpr std::string_view kRibbonFragment = R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
)" TESS_FOG_GLSL R"(
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(ApplyFog(vColor.rgb, length(uEye - vWorld)), vColor.a);
}
)";

// The views point at string literals and the initializers are constant expressions, so these
// objects are ready before any dynamic initialization runs and their text never goes away.
const ShaderSource kLit{"lit", kLitVertex, kLitFragment};
const ShaderSource kShadow{"shadow", kShadowVertex, kShadowFragment};
const ShaderSource kSky{"sky", kSkyVertex, kSkyFragment};
const ShaderSource kParticle{"particle", kParticleVertex, kParticleFragment};
const ShaderSource kRibbon{"ribbon", kRibbonVertex, kRibbonFragment};

// Desktop-only words and built-ins that GLSL ES 3.00 removed or never had.
constexpr std::array<std::string_view, 14> kNonPortable = {
    "#version",  "gl_FragColor", "gl_FragData",  "texture2D",     "textureCube",
    "attribute", "varying",      "double",       "noperspective", "gl_ClipDistance",
    "texture1D", "sampler1D",    "gl_ModelView", "EmitVertex"};

}  // namespace

// GLSL wants the version directive ahead of everything but comments and white space, so this text
// goes first. The ES branch sets precisions because ES 3.00 fragment shaders have no default for
// float or sampler2DShadow, and the lit stage uses both. Each result ends in a newline, so a
// source can be appended directly.
std::string ShaderPrefix(ShaderDialect dialect) {
    if (dialect == ShaderDialect::Es300) {
        return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
               "precision highp sampler2DShadow;\n";
    }
    return "#version 330 core\n";
}

// This and the accessors below return references to constants that live as long as the program, so
// callers may keep them.
const ShaderSource& LitShader() {
    return kLit;
}
const ShaderSource& ShadowShader() {
    return kShadow;
}
const ShaderSource& SkyShader() {
    return kSky;
}
const ShaderSource& ParticleShader() {
    return kParticle;
}
const ShaderSource& RibbonShader() {
    return kRibbon;
}

// "First" means first in the table, not in the source: text with varying on top and texture2D
// further down gives texture2D. The search is by plain substring, so comments and longer names
// count too, and doubleSided would report double. Pass a source without its prefix, since the
// prefix itself contains #version.
std::string FirstNonPortableToken(std::string_view source) {
    for (std::string_view token : kNonPortable) {
        if (source.find(token) != std::string_view::npos) return std::string(token);
    }
    return {};
}

}  // namespace tess
