/*
 * Owns the vertex arrays and buffers behind instanced meshes and streamed vertices. GlMesh uploads
 * its geometry once and refills its instance buffer on each draw, while GlStream takes its layout
 * from a list of component counts and leaves drawing to its user. In both, the vertex array
 * records which buffer each attribute reads, so later uploads into the same buffer need no new
 * setup.
 */
#include "platform/render/gl/gl_mesh.h"

#include <epoxy/gl.h>

#include <numeric>

namespace tess {

namespace {

// Locations 0 to 2 hold position, normal and uv, so instance data takes 3 to 9. Shaders have to
// declare the same numbers.
constexpr GLuint kInstanceFirstLocation = 3;
// Seven vec4s are the 28 floats of InstanceData; the last one carries the uv offset in its first
// two components.
constexpr int kInstanceVec4s = 7;  // model (4), colour, emission, uv offset

// With a buffer bound, GL reads the pointer argument of an attribute as a byte offset into that
// buffer.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

GlMesh::GlMesh(const MeshData& data) : indexCount_(data.indices.size()) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &indices_);
    // The element buffer binding is stored in the vertex array, so this has to happen while vao_
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instances_);
    // Attributes 0 to 2 keep the vertex buffer that was bound when they were described; only those
    // below read the instance buffer, which gets its storage on the first draw.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (int i = 0; i < kInstanceVec4s; ++i) {
        const GLuint location = kInstanceFirstLocation + static_cast<GLuint>(i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              Offset(static_cast<std::size_t>(i) * 4 * sizeof(float)));
        // Advances once per instance instead of once per vertex. For i = 4, the colour, the
        // location is 7 and the offset 64 bytes.
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    glDeleteBuffers(1, &instances_);
    glDeleteBuffers(1, &indices_);
    glDeleteBuffers(1, &vertices_);
    glDeleteVertexArrays(1, &vao_);
}

std::size_t GlMesh::DrawInstanced(const std::vector<InstanceData>& instances) {
    if (instances.empty() || indexCount_ == 0) return 0;
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const std::size_t bytes = instances.size() * sizeof(InstanceData);
    // Capacity counts instances and only grows. Reallocating keeps the buffer's name, so the
    // vertex array stays valid.
    if (instances.size() > instanceCapacity_) {
        instanceCapacity_ = instances.size();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), instances.data(),
                     GL_STREAM_DRAW);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }
    glBindVertexArray(vao_);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount_), GL_UNSIGNED_INT,
                            nullptr, static_cast<GLsizei>(instances.size()));
    glBindVertexArray(0);
    // A mesh of 12 triangles drawn for 10 instances returns 120.
    return TriangleCount() * instances.size();
}

GlStream::GlStream(std::vector<int> attributes, unsigned firstLocation, bool perInstance)
    : attributes_(std::move(attributes)), firstLocation_(firstLocation), perInstance_(perInstance) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    Describe(buffer_, firstLocation_, perInstance_);
    glBindVertexArray(0);
}

GlStream::~GlStream() {
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
}

// Writes into whichever vertex array is bound, so callers bind theirs first. An empty attribute
// list leaves it without arrays.
void GlStream::Describe(unsigned buffer, unsigned firstLocation, bool perInstance) const {
    if (attributes_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The attributes are interleaved: counts {3, 4, 1} give a stride of 32 bytes and offsets 0, 12
    // and 28.
    const int floats = std::accumulate(attributes_.begin(), attributes_.end(), 0);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        const GLuint location = firstLocation + static_cast<GLuint>(i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, attributes_[i], GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(floats * sizeof(float)), Offset(offset));
        glVertexAttribDivisor(location, perInstance ? 1 : 0);
        offset += static_cast<std::size_t>(attributes_[i]) * sizeof(float);
    }
}

void GlStream::AttachStatic(const GlStream& corners) {
    glBindVertexArray(vao_);
    // Uses the other stream's layout and locations, which must not overlap this stream's own.
    // Divisor 0 makes the corners advance per vertex while instanced data advances per instance.
    corners.Describe(corners.buffer_, corners.firstLocation_, false);
    glBindVertexArray(0);
}

void GlStream::Upload(const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Capacity is in bytes. A smaller upload leaves old data behind it, so the draw has to use the
    // new count.
    if (bytes > capacity_) {
        capacity_ = bytes;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

}  // namespace tess
