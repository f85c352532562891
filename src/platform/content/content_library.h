#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_file.h"
#include "platform/content/json_record.h"
#include "platform/core/engine_context.h"
#include "platform/core/file_read.h"

namespace tess {

enum class ContentKind { Template, Scene, Catalogue };

// Builds a scene from a small layout description ({"generator": "City", "layout": {...}}).
using SceneGenerator =
    std::function<bool(EngineContext&, Scene&, const nlohmann::json& layout, std::string& error)>;

// The game's content folder (format in docs/content.md): templates by resource name, scenes
// by name, catalogues of records. Files are parsed once and kept, so instantiating a template
// again never touches the disk. Names may come from the network and are checked before any
// path is built from them. One library may serve several engine contexts; it must outlive
// every context it is installed in.
class ContentLibrary {
public:
    explicit ContentLibrary(std::filesystem::path root = DefaultRoot());
    ContentLibrary(const ContentLibrary&) = delete;
    ContentLibrary& operator=(const ContentLibrary&) = delete;

    // The content folder of the source tree, fixed at compile time.
    static std::filesystem::path DefaultRoot();
    const std::filesystem::path& Root() const { return root_; }

    // False (with the reason) for a name that is empty, absolute, has "." or ".." or empty
    // segments, backslashes, control characters or NUL, or is over 200 bytes.
    static bool CheckName(std::string_view name, std::string* error = nullptr);
    // <root>/templates/<name>.json, <root>/scenes/<name>.json, <root>/catalogues/<name>.json.
    bool PathOf(ContentKind kind, std::string_view name, std::filesystem::path& out,
                std::string* error = nullptr) const;

    // The parsed file, read on first use; null with the message when it is missing or broken.
    std::shared_ptr<const ContentFile> Load(ContentKind kind, std::string_view name,
                                            std::string& error);
    // Reads a template ahead of time (loading screens), so the first spawn does no I/O.
    bool Preload(std::string_view resourceName, std::string* error = nullptr);
    // Forgets every parsed file (tools that edit content while running).
    void ClearCache();
    // Files read from disk so far.
    std::size_t FilesRead() const { return filesRead_; }
    // Files over this many bytes are refused (kDefaultFileReadLimit unless set).
    void SetFileSizeLimit(std::size_t bytes) { fileSizeLimit_ = bytes; }
    std::size_t FileSizeLimit() const { return fileSizeLimit_; }

    // A new instance of a template at a world position and rotation, under `parent` when
    // given. Null on any error (logged); nothing of a failed instance stays behind.
    GameObject* Instantiate(EngineContext& context, std::string_view resourceName, Vector3 position,
                            Quaternion rotation, Transform* parent = nullptr,
                            std::string* error = nullptr);
    // Builds a scene file's objects (and its generator) into `scene`.
    bool LoadSceneInto(EngineContext& context, Scene& scene, std::string_view sceneName,
                       std::string& error);
    // For EngineContext::SetSceneBuilder: builds scenes from this library.
    SceneBuilder MakeSceneBuilder();
    // The build scene names by index, from <root>/build.json.
    bool ReadBuildScenes(std::vector<std::string>& namesByIndex, std::string& error);

    void RegisterSceneGenerator(std::string name, SceneGenerator generator);

    // A catalogue file: a JSON list of records of type R.
    template <VisitableRecord R>
    bool LoadCatalogue(std::string_view name, std::vector<R>& out, std::string& error);

private:
    struct CacheEntry {
        std::shared_ptr<const ContentFile> file;
        std::string error;  // a file that exists but does not parse stays broken until cleared
    };

    std::string DisplayPath(const std::filesystem::path& relative) const;
    GameObject* InstantiateChecked(EngineContext& context, std::string_view resourceName,
                                   Vector3 position, Quaternion rotation, Transform* parent,
                                   std::string& error);
    bool BuildScene(EngineContext& context, Scene& scene, const ContentFile& file,
                    std::string& error);

    std::filesystem::path root_;
    std::string displayRoot_;
    // One cache per ContentKind.
    std::array<std::map<std::string, CacheEntry, std::less<>>, 3> cache_;
    std::map<std::string, SceneGenerator, std::less<>> generators_;
    std::size_t filesRead_ = 0;
    std::size_t fileSizeLimit_ = kDefaultFileReadLimit;
};

// Makes `library` the context's content: the scene builder, the build scene table from
// build.json, and the library as the context's ContentLibrary instance (for Instantiate
// below). False (logged) when build.json is missing, broken or names a scene that does not
// exist; every scene load then fails with that reason ("no scene builder: ...").
bool InstallContent(EngineContext& context, ContentLibrary& library, std::string* error = nullptr);

// Instantiate through the library installed in `context`.
GameObject* Instantiate(EngineContext& context, std::string_view resourceName, Vector3 position,
                        Quaternion rotation, Transform* parent = nullptr,
                        std::string* error = nullptr);

template <VisitableRecord R>
bool ContentLibrary::LoadCatalogue(std::string_view name, std::vector<R>& out, std::string& error) {
    const std::shared_ptr<const ContentFile> file = Load(ContentKind::Catalogue, name, error);
    if (!file) return false;
    if (!ReadCatalogue(file->json, out, error)) {
        error = file->displayPath + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tess
