#pragma once

#include <cstddef>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/primitive_mesh.h"

namespace tess {

// A mesh on the GPU with a per-instance buffer: one draw call draws every instance of a
// batch. Needs a current GL context for its whole life.
class GlMesh {
public:
    explicit GlMesh(const MeshData& data);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    std::size_t TriangleCount() const { return indexCount_ / 3; }
    // Uploads the instances and draws them; returns the triangles drawn.
    std::size_t DrawInstanced(const std::vector<InstanceData>& instances);

private:
    unsigned vao_ = 0, vertices_ = 0, indices_ = 0, instances_ = 0;
    std::size_t indexCount_ = 0;
    std::size_t instanceCapacity_ = 0;
};

// A stream of vertices rewritten every frame (particles, ribbons, the sky's empty VAO).
class GlStream {
public:
    // `attributes`: component counts of consecutive float attributes; `perInstance` marks
    // the stream as instanced data laid after `firstLocation`.
    GlStream(std::vector<int> attributes, unsigned firstLocation, bool perInstance);
    ~GlStream();
    GlStream(const GlStream&) = delete;
    GlStream& operator=(const GlStream&) = delete;

    void Upload(const void* data, std::size_t bytes);
    unsigned Vao() const { return vao_; }
    // Binds another stream's buffer into this VAO as per-vertex data (the billboard corner).
    void AttachStatic(const GlStream& corners);
    unsigned Buffer() const { return buffer_; }

private:
    void Describe(unsigned buffer, unsigned firstLocation, bool perInstance) const;

    unsigned vao_ = 0, buffer_ = 0;
    std::vector<int> attributes_;
    unsigned firstLocation_;
    bool perInstance_;
    std::size_t capacity_ = 0;
};

}  // namespace tess
