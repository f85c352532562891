/*
 * Turns JSON files under one content root into live objects and scenes. A name is checked, mapped
 * to a path, read and parsed once, then served from a cache per kind. Templates and scenes both go
 * through an ObjectTreeLoader, which calls back into the same cache for the templates it needs: it
 * builds, resolves references, then finishes, or rolls back on failure. Scenes may also run a
 * registered generator after their listed objects. InstallContent connects a library to a context,
 * and must succeed before the free Instantiate can find that library.
 */
#include "platform/content/content_library.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/content/json_values.h"
#include "platform/content/object_tree_loader.h"
#include "platform/core/text_clean.h"

namespace tess {

namespace {

constexpr std::size_t kMaxNameLength = 200;
// The only top-level fields a scene file may have; BuildScene fails on any other, so a misspelt
// field is reported rather than ignored.
constexpr std::array<std::string_view, 3> kSceneKeys = {"objects", "generator", "layout"};

const char* FolderOf(ContentKind kind) {
    switch (kind) {
        case ContentKind::Template:
            return "templates";
        case ContentKind::Scene:
            return "scenes";
        case ContentKind::Catalogue:
            return "catalogues";
    }
    // Reached only by a value outside the enum, since every kind returns above.
    return "templates";
}

const char* WordOf(ContentKind kind) {
    switch (kind) {
        case ContentKind::Template:
            return "template";
        case ContentKind::Scene:
            return "scene";
        case ContentKind::Catalogue:
            return "catalogue";
    }
    return "template";
}

// Names may come from the network: show them without control characters and bounded.
std::string Quoted(std::string_view name) {
    return QuotedForMessage(name, 80);
}

// Always returns false, so a check can report and fail in one return statement. A null `error`
// just drops the message.
bool Refuse(std::string* error, std::string_view name, const char* why) {
    if (error) *error = "refused name " + Quoted(name) + ": " + why;
    return false;
}

// Restores the active scene after a load pointed it at the scene being built, unless a
// callback unloaded the old one meanwhile.
void RestoreActiveScene(EngineContext& context, Scene* previous) {
    if (!previous || context.ActiveScene() == previous) return;
    // `previous` may point to a scene that is gone, so it is only compared with the loaded scenes
    // and not dereferenced until it is found among them. Without a match the current active scene
    // stays.
    for (Scene* scene : context.LoadedScenes()) {
        if (scene == previous) {
            context.SetActiveScene(*scene);
            return;
        }
    }
}

// A generator reading its layout with the JSON library's throwing accessors fails the load
// like any other layout error instead of ending the game.
bool RunGenerator(const SceneGenerator& run, EngineContext& context, Scene& scene,
                  const nlohmann::json& layout, std::string& why) {
    try {
        // Only the JSON library's exceptions are turned into a failed load; any other exception
        // passes through to the caller.
        return run(context, scene, layout, why);
    } catch (const nlohmann::json::exception& e) {
        why = std::string("layout: ") + e.what();
        return false;
    }
}

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::path normal = root_.lexically_normal();
    // A root written with a trailing slash has an empty filename after normalising, so
    // "game/content/" steps up to "game/content" and messages show "content". root_ itself keeps
    // the path as given.
    if (normal.filename().empty()) normal = normal.parent_path();
    displayRoot_ = normal.filename().string();
}

std::filesystem::path ContentLibrary::DefaultRoot() {
    return TESS_CONTENT_DIR;
}

bool ContentLibrary::CheckName(std::string_view name, std::string* error) {
    if (name.empty()) return Refuse(error, name, "empty name");
    if (name.size() > kMaxNameLength) return Refuse(error, name, "name too long");
    for (const char c : name) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return Refuse(error, name, "control character in name");
        if (c == '\\' || c == ':') return Refuse(error, name, "names use '/' only");
    }
    if (name.front() == '/') return Refuse(error, name, "absolute names are not allowed");
    std::size_t start = 0;
    // Using <= lets a trailing slash be seen: for "Cars/" the second pass starts at 5, the size,
    // and finds an empty segment. For "Cars" start becomes 5, past the size of 4, and the loop
    // ends.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty()) return Refuse(error, name, "empty segment in name");
        if (segment == "." || segment == "..") {
            return Refuse(error, name, "\".\" and \"..\" are not allowed in names");
        }
        start = slash + 1;
    }
    return true;
}

bool ContentLibrary::PathOf(ContentKind kind, std::string_view name, std::filesystem::path& out,
                            std::string* error) const {
    // The check has to come before the join, because joining an absolute path with operator/ would
    // discard root_. On refusal `out` is left untouched.
    if (!CheckName(name, error)) return false;
    // The extension is appended, not substituted, so a name with a dot such as "Car.v2" maps to
    // "Car.v2.json".
    out = root_ / FolderOf(kind) / (std::string(name) + ".json");
    return true;
}

std::string ContentLibrary::DisplayPath(const std::filesystem::path& relative) const {
    return (std::filesystem::path(displayRoot_) / relative).generic_string();
}

std::shared_ptr<const ContentFile> ContentLibrary::Load(ContentKind kind, std::string_view name,
                                                        std::string& error) {
    if (!CheckName(name, &error)) return nullptr;
    // The hot path: a template spawned before costs one lookup and no path building.
    auto& cache = cache_[static_cast<std::size_t>(kind)];
    if (const auto it = cache.find(name); it != cache.end()) {
        // An entry without a file is one that failed to parse earlier; its stored message is given
        // again without reading the disk.
        if (!it->second.file) error = it->second.error;
        return it->second.file;
    }
    std::filesystem::path path;
    if (!PathOf(kind, name, path, &error)) return nullptr;
    const std::string display =
        DisplayPath(std::filesystem::path(FolderOf(kind)) / (std::string(name) + ".json"));
    std::error_code ec;
    // Missing or unreadable names are not remembered: peers could fill the cache with
    // made-up ones.
    if (!std::filesystem::exists(path, ec)) {
        error = std::string(WordOf(kind)) + " " + Quoted(name) + " not found (" + display + ")";
        return nullptr;
    }
    std::string text;
    std::string why;
    // A failed read is not cached either, so the next call tries the disk again.
    if (!ReadRegularFileBounded(path, fileSizeLimit_, text, why)) {
        error = display + ": " + why;
        return nullptr;
    }
    // Counts files that were read, including those that then fail to parse.
    ++filesRead_;
    auto file = std::make_shared<ContentFile>();
    file->name = std::string(name);
    file->displayPath = display;
    CacheEntry entry;
    if (ParseJsonText(text, file->json, why)) {
        entry.file = std::move(file);
    } else {
        entry.error = display + ": " + why;
        error = entry.error;
    }
    // Broken files are cached too, with a null pointer and their message, so this returns null for
    // them. The caller shares ownership of a good file.
    return cache.emplace(std::string(name), std::move(entry)).first->second.file;
}

bool ContentLibrary::Preload(std::string_view resourceName, std::string* error) {
    std::string message;
    const bool ok = Load(ContentKind::Template, resourceName, message) != nullptr;
    if (!ok && error) *error = message;
    return ok;
}

void ContentLibrary::ClearCache() {
    // Also forgets parse failures, so a corrected file can load. Files still held by callers stay
    // alive through their shared pointers, and the count of files read is not reset.
    for (auto& cache : cache_) cache.clear();
}

// ---- Templates -------------------------------------------------------------------------

GameObject* ContentLibrary::Instantiate(EngineContext& context, std::string_view resourceName,
                                        Vector3 position, Quaternion rotation, Transform* parent,
                                        std::string* error) {
    // Collected locally because the log needs the reason even when the caller passes no `error`.
    // The caller's string is written only on failure.
    std::string message;
    GameObject* object =
        InstantiateChecked(context, resourceName, position, rotation, parent, message);
    if (!object) {
        context.GetLog().Error("Instantiate " + Quoted(resourceName) + ": " + message);
        if (error) *error = message;
    }
    return object;
}

GameObject* ContentLibrary::InstantiateChecked(EngineContext& context,
                                               std::string_view resourceName, Vector3 position,
                                               Quaternion rotation, Transform* parent,
                                               std::string& error) {
    // Positions and rotations of networked spawns come from other machines.
    if (!position.IsFinite() || !rotation.IsFinite()) {
        error = "position and rotation must be finite";
        return nullptr;
    }
    // A quaternion of almost no length has no direction to normalise. Other lengths are accepted:
    // one of length 2 is scaled to 1 when the root is placed.
    const float length = std::sqrt(Quaternion::Dot(rotation, rotation));
    if (length < 1e-6f) {
        error = "rotation is a zero quaternion";
        return nullptr;
    }
    // The order matters: the parent's object is asked for only once the parent is known to be
    // alive.
    if (parent && (!parent->IsAlive() || parent->Object().DestroyPending())) {
        error = "the parent is destroyed";
        return nullptr;
    }
    ObjectTreeLoader loader(context, [this](std::string_view name, std::string& why) {
        return Load(ContentKind::Template, name, why);
    });
    GameObject* root = loader.BuildTemplate(resourceName, parent);
    // The root is placed after it is attached to its parent, and before references are resolved
    // and the instance is finished.
    if (root) root->GetTransform().SetPositionAndRotation(position, rotation.Normalized());
    if (!root || !loader.ResolveReferences()) {
        // The message is taken before the rollback. A failed build and a failed reference both end
        // here, so neither leaves a partial instance.
        error = loader.Error();
        loader.Rollback();
        return nullptr;
    }
    // Taken before Finish and read after it, so the result does not depend on the raw pointer
    // still being valid by then.
    const Ref<GameObject> handle(root);
    loader.Finish();
    return handle.Get();
}

// ---- Scenes ----------------------------------------------------------------------------

bool ContentLibrary::LoadSceneInto(EngineContext& context, Scene& scene, std::string_view sceneName,
                                   std::string& error) {
    // Loading comes first, so a missing or broken file leaves the active scene alone. This local
    // pointer also keeps the JSON alive during the build, even if the cache is cleared meanwhile.
    const std::shared_ptr<const ContentFile> file = Load(ContentKind::Scene, sceneName, error);
    if (!file) return false;
    Scene* previous = context.ActiveScene();
    // Everything created while building, by the loader or a generator, lands in `scene`.
    context.SetActiveScene(scene);
    const bool ok = BuildScene(context, scene, *file, error);
    // Runs after success and failure alike. If no scene was active before, `scene` stays the
    // active one.
    RestoreActiveScene(context, previous);
    return ok;
}

bool ContentLibrary::BuildScene(EngineContext& context, Scene& scene, const ContentFile& file,
                                std::string& error) {
    const nlohmann::json& json = file.json;
    if (!json.is_object()) {
        error = file.displayPath + ": expected an object, got " + json_values::Describe(json);
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(kSceneKeys.begin(), kSceneKeys.end(), it.key()) == kSceneKeys.end()) {
            error = file.displayPath + ": unknown field \"" + it.key() + "\"";
            return false;
        }
    }
    // The generator is checked before anything is built, so a typo costs nothing.
    const SceneGenerator* generator = nullptr;
    std::string generatorName;
    if (const auto it = json.find("generator"); it != json.end()) {
        if (!json_values::ReadString(*it, generatorName, error)) {
            error = file.displayPath + ": field \"generator\": " + error;
            return false;
        }
        const auto found = generators_.find(generatorName);
        if (found == generators_.end()) {
            error = file.displayPath + ": field \"generator\": unknown scene generator \"" +
                    generatorName + "\"";
            return false;
        }
        generator = &found->second;
    } else if (json.contains("layout")) {
        // A layout is read only by a generator, so one on its own is an error and not silently
        // unused.
        error = file.displayPath + ": field \"layout\": a layout needs a \"generator\"";
        return false;
    }

    std::vector<Ref<GameObject>> before;
    // Remembers the roots that were there before the load, so that a generator failure can tell
    // them from new ones.
    for (GameObject* root : scene.RootObjects()) before.emplace_back(root);

    ObjectTreeLoader loader(context, [this](std::string_view name, std::string& why) {
        return Load(ContentKind::Template, name, why);
    });
    if (!loader.BuildSceneObjects(file, scene) || !loader.ResolveReferences()) {
        error = loader.Error();
        loader.Rollback();
        return false;
    }
    loader.Finish();
    // From here on the loader has finished, so a later failure is undone by comparing roots with
    // `before`, not by Rollback.
    if (!generator) return true;

    // A generator without a layout gets this empty object, so it can look up fields without first
    // checking for null.
    const nlohmann::json noLayout = nlohmann::json::object();
    const auto layout = json.find("layout");
    std::string why;
    // A copy: registering a generator while one runs must not replace it under its feet.
    const SceneGenerator run = *generator;
    if (RunGenerator(run, context, scene, layout == json.end() ? noLayout : *layout, why))
        return true;
    error = file.displayPath + ": generator \"" + generatorName + "\": " + why;
    // Remove whatever this load added, static objects and generated ones alike.
    for (GameObject* root : scene.RootObjects()) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [root](const Ref<GameObject>& r) { return r.Get() == root; });
        if (!old) context.DestroyImmediate(*root);
    }
    return false;
}

SceneBuilder ContentLibrary::MakeSceneBuilder() {
    return [this](EngineContext& context, Scene& scene, std::string& error) {
        // The scene's own name picks the file: a scene called "City" is built from
        // scenes/City.json.
        return LoadSceneInto(context, scene, scene.Name(), error);
    };
}

bool ContentLibrary::ReadBuildScenes(std::vector<std::string>& namesByIndex, std::string& error) {
    const std::filesystem::path path = root_ / "build.json";
    const std::string display = DisplayPath("build.json");
    std::string text;
    nlohmann::json json;
    if (!ReadRegularFileBounded(path, fileSizeLimit_, text, error)) {
        error = display + ": " + error;
        return false;
    }
    if (!ParseJsonText(text, json, error)) {
        error = display + ": " + error;
        return false;
    }
    // The tests run in this order for a reason: contains must pass before json["scenes"], which on
    // a non-const object would insert a missing key. The size test refuses any extra field.
    if (!json.is_object() || json.size() != 1 || !json.contains("scenes") ||
        !json["scenes"].is_array()) {
        error = display + ": expected {\"scenes\": [names by build index]}";
        return false;
    }
    std::vector<std::string> names;
    for (const nlohmann::json& entry : json["scenes"]) {
        // Each accepted entry adds one name, so the size is the index of the current entry: the
        // third is reported as "scene 2".
        const std::string where = display + ": scene " + std::to_string(names.size());
        std::string name;
        std::filesystem::path scenePath;
        if (!json_values::ReadString(entry, name, error) ||
            !PathOf(ContentKind::Scene, name, scenePath, &error)) {
            error = where + ": " + error;
            return false;
        }
        std::error_code ec;
        // Only checks that the file is there. Its JSON is not parsed until the scene is loaded.
        if (!std::filesystem::is_regular_file(scenePath, ec)) {
            error = where + ": " + DisplayPath(std::filesystem::path("scenes") / (name + ".json")) +
                    " not found";
            return false;
        }
        names.push_back(std::move(name));
    }
    // The caller's list is replaced only when every entry has passed; on an error it keeps its old
    // contents.
    namesByIndex = std::move(names);
    return true;
}

void ContentLibrary::RegisterSceneGenerator(std::string name, SceneGenerator generator) {
    // Registering a name again replaces its generator. Scene files find generators by this name
    // when they load, so registration has to come before the first scene that uses it.
    generators_[std::move(name)] = std::move(generator);
}

// ---- Installing ------------------------------------------------------------------------

bool InstallContent(EngineContext& context, ContentLibrary& library, std::string* error) {
    std::vector<std::string> scenes;
    std::string message;
    if (!library.ReadBuildScenes(scenes, message)) {
        context.GetLog().Error("Content: " + message);
        if (error) *error = message;
        // Every scene load then says why, instead of finding no builder at all.
        context.SetBuildScenes({});
        // The reason is copied into the lambda because `message` is gone when a scene load calls
        // it.
        context.SetSceneBuilder([why = "no scene builder: " + message](EngineContext&, Scene&,
                                                                        std::string& failure) {
            failure = why;
            return false;
        });
        return false;
    }
    // The context gets the scene list, builder and library only after build.json has been read in
    // full.
    context.SetBuildScenes(std::move(scenes));
    context.SetSceneBuilder(library.MakeSceneBuilder());
    context.SetInstance<ContentLibrary>(&library);
    return true;
}

GameObject* Instantiate(EngineContext& context, std::string_view resourceName, Vector3 position,
                        Quaternion rotation, Transform* parent, std::string* error) {
    ContentLibrary* library = context.Instance<ContentLibrary>();
    if (!library) {
        const std::string message = "no content library is installed";
        // Logged here because the library, which logs its own failures, is not reached on this
        // path.
        context.GetLog().Error("Instantiate " + Quoted(resourceName) + ": " + message);
        if (error) *error = message;
        return nullptr;
    }
    return library->Instantiate(context, resourceName, position, rotation, parent, error);
}

}  // namespace tess
