#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_file.h"
#include "platform/core/engine_context.h"

namespace tess {

// Builds object trees from template and scene JSON into an engine context: one loader per
// load. The tree is built with callbacks held back (BeginConstruction), references are
// resolved once every object exists, and only then does Finish run Awake/OnEnable. On any
// error Rollback removes everything the load created, before any callback ran.
class ObjectTreeLoader {
public:
    // Hands out parsed templates by resource name (the library's cache).
    using TemplateSource = std::function<std::shared_ptr<const ContentFile>(std::string_view name,
                                                                            std::string& error)>;

    ObjectTreeLoader(EngineContext& context, TemplateSource templates);

    // The tree of one template, as a child of `parent` or a root of the active scene.
    GameObject* BuildTemplate(std::string_view resourceName, Transform* parent);
    // The "objects" of a scene file, as roots of the active scene (which must be `scene`).
    bool BuildSceneObjects(const ContentFile& file, Scene& scene);
    // Second pass: points every reference field at its target.
    bool ResolveReferences();
    // Runs Awake/OnEnable on the finished trees.
    void Finish();
    // Destroys every object this load created.
    void Rollback();

    const std::string& Error() const { return error_; }

private:
    // What relative reference paths start from: a template's root, or a scene's roots.
    struct Base {
        GameObject* root = nullptr;
        Scene* scene = nullptr;
        bool IsSet() const { return root || scene; }
    };
    struct PendingReferences {
        Component* component;
        const nlohmann::json* fields;
        Base base;
        std::string where;   // "file: object \"path\": component \"Type\""
        std::string suffix;  // the include chain at the time
    };

    GameObject* BuildObject(const ContentFile& file, const nlohmann::json& entry, Transform* parent,
                            Base base, const std::string& parentPath, std::string_view defaultName);
    GameObject* BuildInstance(const ContentFile& file, const nlohmann::json& entry,
                              Transform* parent, Base base, const std::string& parentPath);
    bool ApplyObjectKeys(GameObject& object, const nlohmann::json& entry, const ContentFile& file,
                         const std::string& path);
    bool AddComponents(GameObject& object, const nlohmann::json& entry, const ContentFile& file,
                       const std::string& path, Base base);
    bool OverrideComponents(GameObject& root, const nlohmann::json& entry, const ContentFile& file,
                            const std::string& path, Base base, std::string_view templateName);
    bool ApplyComponentFields(Component& component, const nlohmann::json& fields,
                              const std::string& type, const ContentFile& file,
                              const std::string& path, Base base);
    bool BuildChildren(GameObject& object, const nlohmann::json& entry, const ContentFile& file,
                       const std::string& path, Base base);
    bool ReadName(const nlohmann::json& entry, const ContentFile& file,
                  const std::string& parentPath, std::string_view defaultName, std::string& name);

    GameObject& Create(const std::string& name, Transform* parent);
    std::string Resolve(const nlohmann::json& value, RefSlot& slot, const Base& base) const;
    GameObject* FindTarget(std::string_view path, const Base& base, std::string& why) const;

    std::string Where(const ContentFile& file, std::string_view path) const;
    std::string IncludeSuffix() const;
    bool Fail(const ContentFile& file, std::string_view path, const std::string& detail);

    EngineContext& context_;
    TemplateSource templates_;
    Transform* outerParent_ = nullptr;
    // Pending references point into these files' JSON.
    std::vector<std::shared_ptr<const ContentFile>> files_;
    std::vector<Ref<GameObject>> roots_;
    std::vector<PendingReferences> pending_;
    std::vector<std::string> includeStack_;  // templates being expanded, outermost first
    std::vector<std::string> includedFrom_;  // where each nested template was included
    std::string error_;
};

}  // namespace tess
