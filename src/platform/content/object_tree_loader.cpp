/*
 * Builds GameObject trees by walking JSON recursively. BuildObject creates a plain object, or
 * passes an entry with a "template" key to BuildInstance, which builds the nested file through
 * BuildObject again and then lays the entry's overrides on the result. Components whose fields
 * hold references are queued in pending_ during the walk, and ResolveReferences visits them again
 * once their targets can exist. A caller builds, resolves and then calls Finish, or calls Rollback
 * as soon as a step fails. A failure leaves its message in error_ and unwinds the walk, without
 * removing what was already created.
 */
#include "platform/content/object_tree_loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/content/json_field_reader.h"
#include "platform/content/json_values.h"
#include "platform/core/layers.h"

namespace tess {

namespace {

// A chain of templates this deep is a mistake long before it is a design.
constexpr std::size_t kMaxTemplateDepth = 32;

// Keys outside this list are errors, so a misspelt key stops the load instead of being ignored. A
// new key has to be added here and in kInstanceKeys, and then handled by ApplyObjectKeys or one of
// the build steps.
constexpr std::array<std::string_view, 9> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
constexpr std::array<std::string_view, 10> kInstanceKeys = {
    "template", "name",     "tag",   "layer",      "active",
    "position", "rotation", "scale", "components", "children"};
// Keys of a component entry that are not fields of the component.
constexpr std::array<std::string_view, 2> kComponentKeys = {"type", "enabled"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Join("Car", "Wheel") gives "Car/Wheel"; with an empty parent the name stands alone, without a
// leading slash.
std::string Join(const std::string& parent, std::string_view name) {
    return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

// "props/crate" gives "crate", the default name for a template's root. The result is a view into
// the argument and lives no longer than it.
std::string_view LastSegment(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// "tess::(anonymous namespace)::Engine" -> "Engine", for messages about reference targets.
std::string ReadableTypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Names with template arguments stay whole, because the last "::" may lie inside the brackets:
    // cutting "Box<a::B>" there would leave "B>".
    if (name.find('<') == std::string::npos) {
        const std::size_t colon = name.rfind("::");
        if (colon != std::string::npos) name = name.substr(colon + 2);
    }
    return name;
}

}  // namespace

// The context is kept by reference and must outlive the loader.
ObjectTreeLoader::ObjectTreeLoader(EngineContext& context, TemplateSource templates)
    : context_(context), templates_(std::move(templates)) {}

// ---- Messages --------------------------------------------------------------------------

std::string ObjectTreeLoader::Where(const ContentFile& file, std::string_view path) const {
    return file.displayPath + ": object \"" + std::string(path) + "\"";
}

std::string ObjectTreeLoader::IncludeSuffix() const {
    std::string suffix;
    // Walks from the innermost include outwards. With A and then B on the stack the result is "
    // (included from B, included from A)"; with nothing on it the suffix is empty.
    for (auto it = includedFrom_.rbegin(); it != includedFrom_.rend(); ++it) {
        suffix += (suffix.empty() ? " (included from " : ", included from ") + *it;
    }
    return suffix.empty() ? suffix : suffix + ")";
}

bool ObjectTreeLoader::Fail(const ContentFile& file, std::string_view path,
                            const std::string& detail) {
    // Only the first failure is kept, since it is the one closest to the cause. The include suffix
    // is read here, so Fail has to run before BuildInstance pops its entry from includedFrom_.
    if (error_.empty()) error_ = Where(file, path) + ": " + detail + IncludeSuffix();
    return false;
}

// ---- Building --------------------------------------------------------------------------

GameObject& ObjectTreeLoader::Create(const std::string& name, Transform* parent) {
    GameObject& object = context_.CreateObject(name, parent);
    // Construction is opened before any key or component is applied, so that callbacks stay held
    // back until Finish.
    context_.BeginConstruction(object);
    // Only objects directly under the load's outer parent are recorded; everything deeper is
    // reached through them in Finish and Rollback. The root of a nested template counts as well
    // when its entry stands at the top level, because it is created with the same parent.
    if (parent == outerParent_) roots_.push_back(&object);
    return object;
}

// Returns null with error_ set on failure. Objects made up to that point stay in roots_ until
// Rollback.
GameObject* ObjectTreeLoader::BuildTemplate(std::string_view resourceName, Transform* parent) {
    std::string why;
    const std::shared_ptr<const ContentFile> file = templates_(resourceName, why);
    if (!file) {
        error_ = why;
        return nullptr;
    }
    // Keeps the JSON alive, since pending_ stores raw pointers into it until ResolveReferences has
    // run.
    files_.push_back(file);
    if (!file->json.is_object()) {
        error_ =
            file->displayPath + ": expected an object, got " + json_values::Describe(file->json);
        return nullptr;
    }
    // Both have to be set before BuildObject: Create compares parents with outerParent_, and the
    // template's own name on the stack lets a nested file that includes it again be caught as a
    // cycle.
    outerParent_ = parent;
    includeStack_.assign(1, std::string(resourceName));
    return BuildObject(*file, file->json, parent, Base{}, "", LastSegment(resourceName));
}

// The file is not added to files_, so the caller has to keep it alive until ResolveReferences has
// finished. A file without "objects" counts as an empty scene.
bool ObjectTreeLoader::BuildSceneObjects(const ContentFile& file, Scene& scene) {
    outerParent_ = nullptr;
    const auto objects = file.json.find("objects");
    if (objects == file.json.end()) return true;
    if (!objects->is_array()) {
        error_ = file.displayPath + ": field \"objects\": expected a list, got " +
                 json_values::Describe(*objects);
        return false;
    }
    // With the scene set as base, relative references in these entries start at the scene's roots,
    // and BuildObject does not replace the base with the object it creates.
    const Base base{nullptr, &scene};
    for (std::size_t i = 0; i < objects->size(); ++i) {
        const nlohmann::json& entry = (*objects)[i];
        if (!entry.is_object()) {
            error_ = file.displayPath + ": field \"objects\": element " + std::to_string(i) +
                     ": expected an object, got " + json_values::Describe(entry);
            return false;
        }
        if (!BuildObject(file, entry, nullptr, base, "", "GameObject")) return false;
    }
    return true;
}

bool ObjectTreeLoader::ReadName(const nlohmann::json& entry, const ContentFile& file,
                                const std::string& parentPath, std::string_view defaultName,
                                std::string& name) {
    const auto it = entry.find("name");
    if (it == entry.end()) {
        name = defaultName;
        return true;
    }
    // The name is not known yet, so the message shows "?" in its place in the path.
    const std::string where = Join(parentPath, "?");
    if (!it->is_string()) {
        return Fail(file, where,
                    "field \"name\": expected a string, got " + json_values::Describe(*it));
    }
    name = it->get<std::string>();
    // Reference paths use '/' between names, so a name holding one could never be found.
    if (name.find('/') != std::string::npos) {
        return Fail(file, Join(parentPath, name), "field \"name\": names cannot contain '/'");
    }
    return true;
}

// Creates one object with its components and children, depth first. `base` is a copy, so a root
// set here reaches the children below but not the caller.
GameObject* ObjectTreeLoader::BuildObject(const ContentFile& file, const nlohmann::json& entry,
                                          Transform* parent, Base base,
                                          const std::string& parentPath,
                                          std::string_view defaultName) {
    // BuildInstance passes in the nested file's top-level value unchecked, so this is where a
    // template that is not an object gets caught.
    if (!entry.is_object()) {
        Fail(file, parentPath, "expected an object, got " + json_values::Describe(entry));
        return nullptr;
    }
    // Instances branch off before the key check, because "template" is not in kObjectKeys.
    if (entry.contains("template")) return BuildInstance(file, entry, parent, base, parentPath);

    std::string name;
    if (!ReadName(entry, file, parentPath, defaultName, name)) return nullptr;
    const std::string path = Join(parentPath, name);
    // Keys are checked before Create, so an unknown one fails without leaving an object behind.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!Contains(kObjectKeys, it.key())) {
            Fail(file, path, "unknown field \"" + it.key() + "\"");
            return nullptr;
        }
    }
    GameObject& object = Create(name, parent);
    // An unset base means this is the root of a template, and all relative references in that file
    // start from it.
    if (!base.IsSet()) base.root = &object;
    if (!ApplyObjectKeys(object, entry, file, path)) return nullptr;
    if (!AddComponents(object, entry, file, path, base)) return nullptr;
    if (!BuildChildren(object, entry, file, path, base)) return nullptr;
    return &object;
}

GameObject* ObjectTreeLoader::BuildInstance(const ContentFile& file, const nlohmann::json& entry,
                                            Transform* parent, Base base,
                                            const std::string& parentPath) {
    // The const operator[] requires the key to exist; BuildObject has checked that.
    const nlohmann::json& templateValue = entry["template"];
    std::string templateName;
    std::string why;
    if (!json_values::ReadString(templateValue, templateName, why)) {
        Fail(file, Join(parentPath, "?"), "field \"template\": " + why);
        return nullptr;
    }
    std::string name;
    if (!ReadName(entry, file, parentPath, LastSegment(templateName), name)) return nullptr;
    const std::string path = Join(parentPath, name);
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (!Contains(kInstanceKeys, it.key())) {
            Fail(file, path, "unknown field \"" + it.key() + "\"");
            return nullptr;
        }
    }
    // If A includes B and B includes A, the stack holds A and B when A turns up again, and the
    // message shows "A -> B -> A".
    if (std::find(includeStack_.begin(), includeStack_.end(), templateName) !=
        includeStack_.end()) {
        std::string chain;
        for (const std::string& link : includeStack_) chain += link + " -> ";
        Fail(file, path,
             "field \"template\": template \"" + templateName + "\" includes itself (" + chain +
                 templateName + ")");
        return nullptr;
    }
    // The stack counts the templates being expanded. A load started by BuildTemplate begins with
    // one on it, so 31 more can nest inside; a scene load begins with none, so 32 can.
    if (includeStack_.size() >= kMaxTemplateDepth) {
        Fail(file, path,
             "field \"template\": templates nested deeper than " +
                 std::to_string(kMaxTemplateDepth));
        return nullptr;
    }
    const std::shared_ptr<const ContentFile> nested = templates_(templateName, why);
    if (!nested) {
        Fail(file, path, "field \"template\": " + why);
        return nullptr;
    }
    files_.push_back(nested);

    includeStack_.push_back(templateName);
    // Records the including object for messages. Both stacks are popped whether or not the build
    // succeeds; a failure inside has already copied the chain into error_.
    includedFrom_.push_back(Where(file, path));
    // The fresh Base makes the nested file's relative references start at its own root, not at
    // that of the including file.
    GameObject* root =
        BuildObject(*nested, nested->json, parent, Base{}, "", LastSegment(templateName));
    includedFrom_.pop_back();
    includeStack_.pop_back();
    if (!root) return nullptr;

    // The overrides speak in the including file's terms: its paths, its reference base.
    if (!base.IsSet()) base.root = root;
    // Without a "name" key the template's own root name stays, and it can differ from the default
    // taken from the file name. If "props/crate" has a root named "Box", later messages must say
    // "Box" and not "crate", so the path is built again from the real name.
    const bool renamed = entry.contains("name");
    if (renamed) root->SetName(name);
    const std::string instancePath = renamed ? path : Join(parentPath, root->Name());
    // Overrides come after the nested build so that the entry's values win over the template's.
    // Children listed here are added to those the template already has.
    if (!ApplyObjectKeys(*root, entry, file, instancePath)) return nullptr;
    if (!OverrideComponents(*root, entry, file, instancePath, base, templateName)) return nullptr;
    if (!BuildChildren(*root, entry, file, instancePath, base)) return nullptr;
    return root;
}

// Touches only what the entry mentions. That lets it serve both a new object, which keeps its
// defaults, and an instance, which keeps the template's values. Keys applied before a bad one stay
// applied.
bool ObjectTreeLoader::ApplyObjectKeys(GameObject& object, const nlohmann::json& entry,
                                       const ContentFile& file, const std::string& path) {
    std::string why;
    const auto field = [&](const char* key) -> const nlohmann::json* {
        const auto it = entry.find(key);
        return it == entry.end() ? nullptr : &*it;
    };
    const auto fail = [&](const char* key, const std::string& detail) {
        return Fail(file, path, std::string("field \"") + key + "\": " + detail);
    };
    if (const nlohmann::json* tag = field("tag")) {
        std::string value;
        if (!json_values::ReadString(*tag, value, why)) return fail("tag", why);
        object.SetTag(std::move(value));
    }
    if (const nlohmann::json* layer = field("layer")) {
        std::string value;
        if (!json_values::ReadString(*layer, value, why)) return fail("layer", why);
        // NameToLayer signals an unknown name with a negative index, which must not reach
        // SetLayer.
        const int index = NameToLayer(value);
        if (index < 0) return fail("layer", "unknown layer \"" + value + "\"");
        object.SetLayer(index);
    }
    if (const nlohmann::json* active = field("active")) {
        bool value = true;
        if (!json_values::ReadBool(*active, value, why)) return fail("active", why);
        object.SetActive(value);
    }
    // Position, rotation and scale are local, so they are relative to the parent the object was
    // created under.
    Transform& transform = object.GetTransform();
    if (const nlohmann::json* position = field("position")) {
        Vector3 value;
        if (!json_values::ReadVector3(*position, value, why)) return fail("position", why);
        transform.SetLocalPosition(value);
    }
    if (const nlohmann::json* rotation = field("rotation")) {
        Quaternion value;
        if (!json_values::ReadQuaternion(*rotation, value, why)) return fail("rotation", why);
        transform.SetLocalRotation(value);
    }
    if (const nlohmann::json* scale = field("scale")) {
        Vector3 value;
        if (!json_values::ReadVector3(*scale, value, why)) return fail("scale", why);
        transform.SetLocalScale(value);
    }
    return true;
}

bool ObjectTreeLoader::AddComponents(GameObject& object, const nlohmann::json& entry,
                                     const ContentFile& file, const std::string& path, Base base) {
    const auto list = entry.find("components");
    if (list == entry.end()) return true;
    if (!list->is_array()) {
        return Fail(file, path,
                    "field \"components\": expected a list, got " + json_values::Describe(*list));
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& fields = (*list)[i];
        // Entries that are not objects get end() here, and the test below checks is_object first,
        // so `type` is only dereferenced when it points at a real member.
        const auto type = fields.is_object() ? fields.find("type") : fields.end();
        if (!fields.is_object() || type == fields.end() || !type->is_string()) {
            return Fail(
                file, path,
                "field \"components\": element " + std::to_string(i) + " needs a \"type\" string");
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        std::unique_ptr<Component> component = context_.Registry().Create(typeName);
        if (!component) return Fail(file, path, "unknown component type \"" + typeName + "\"");
        // The component is attached before its fields are read. ApplyComponentFields may queue its
        // address in pending_, so it has to stay on the object until references are resolved.
        Component& added = object.AddComponent(std::move(component));
        if (!ApplyComponentFields(added, fields, typeName, file, path, base)) return false;
    }
    return true;
}

// Changes components the template's root already has and never adds one. Components on the
// template's deeper objects cannot be reached from here.
bool ObjectTreeLoader::OverrideComponents(GameObject& root, const nlohmann::json& entry,
                                          const ContentFile& file, const std::string& path,
                                          Base base, std::string_view templateName) {
    const auto list = entry.find("components");
    if (list == entry.end()) return true;
    if (!list->is_array()) {
        return Fail(file, path,
                    "field \"components\": expected a list, got " + json_values::Describe(*list));
    }
    const ComponentRegistry& registry = context_.Registry();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& fields = (*list)[i];
        const auto type = fields.is_object() ? fields.find("type") : fields.end();
        if (!fields.is_object() || type == fields.end() || !type->is_string()) {
            return Fail(
                file, path,
                "field \"components\": element " + std::to_string(i) + " needs a \"type\" string");
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        Component* target = nullptr;
        // The first component with the type name is taken, so two entries of the same type both
        // change that one.
        for (const auto& component : root.Components()) {
            if (registry.NameOf(*component) == typeName) {
                target = component.get();
                break;
            }
        }
        if (!target) {
            return Fail(file, path,
                        "component \"" + typeName + "\": the root of template \"" +
                            std::string(templateName) + "\" has no such component to override");
        }
        // Any references queued here come after those queued while the nested file was built.
        // ResolveReferences works in that order, so where both set the same reference field, the
        // override is assigned last.
        if (!ApplyComponentFields(*target, fields, typeName, file, path, base)) return false;
    }
    return true;
}

bool ObjectTreeLoader::ApplyComponentFields(Component& component, const nlohmann::json& fields,
                                            const std::string& type, const ContentFile& file,
                                            const std::string& path, Base base) {
    const auto fail = [&](const std::string& detail) {
        return Fail(file, path, "component \"" + type + "\": " + detail);
    };
    // "enabled" is handled by the loader itself, not by VisitFields, and is refused for components
    // that are not a Behaviour.
    if (const auto enabled = fields.find("enabled"); enabled != fields.end()) {
        auto* behaviour = dynamic_cast<Behaviour*>(&component);
        if (!behaviour) return fail("field \"enabled\": only behaviours can be disabled");
        bool value = true;
        std::string why;
        if (!json_values::ReadBool(*enabled, value, why)) return fail("field \"enabled\": " + why);
        behaviour->SetEnabled(value);
    }
    JsonFieldReader::Options options;
    // "type" and "enabled" share the JSON object with the component's own fields, so the reader is
    // told about them separately.
    options.reservedKeys = kComponentKeys;
    JsonFieldReader reader(fields, std::move(options));
    component.VisitFields(reader);
    if (!reader.Finish()) return fail(reader.Error());
    // A reference may name an object that comes later in the file, so it cannot be looked up yet.
    // The location and include suffix are stored as text now, because includedFrom_ will have been
    // unwound by the time references are resolved.
    if (reader.SawReferences()) {
        pending_.push_back({&component, &fields, base,
                            Where(file, path) + ": component \"" + type + "\"", IncludeSuffix()});
    }
    return true;
}

bool ObjectTreeLoader::BuildChildren(GameObject& object, const nlohmann::json& entry,
                                     const ContentFile& file, const std::string& path, Base base) {
    const auto children = entry.find("children");
    if (children == entry.end()) return true;
    if (!children->is_array()) {
        return Fail(file, path,
                    "field \"children\": expected a list, got " + json_values::Describe(*children));
    }
    for (std::size_t i = 0; i < children->size(); ++i) {
        const nlohmann::json& child = (*children)[i];
        if (!child.is_object()) {
            return Fail(file, path,
                        "field \"children\": element " + std::to_string(i) +
                            ": expected an object, got " + json_values::Describe(child));
        }
        // Children share the parent's base, so a relative reference means the same at any depth of
        // one file.
        if (!BuildObject(file, child, &object.GetTransform(), base, path, "GameObject"))
            return false;
    }
    return true;
}

// ---- References ------------------------------------------------------------------------

GameObject* ObjectTreeLoader::FindTarget(std::string_view path, const Base& base,
                                         std::string& why) const {
    // `why` is filled only for special cases. A plain miss returns null with `why` empty, and
    // Resolve supplies the wording.
    if (path == ".") {
        if (!base.root) why = "\".\" names a template's root; a scene has none";
        return base.root;
    }
    // front() needs a non-empty path; Resolve handles empty references before calling.
    const bool absolute = path.front() == '/';
    if (absolute) path.remove_prefix(1);
    // Rejects "/", "Car/" and "Car//Wheel".
    if (path.empty() || path.back() == '/' || path.find("//") != std::string_view::npos) {
        why = "malformed path";
        return nullptr;
    }
    // "Car/Wheel/Hub" splits into "Car", which is matched against scene roots, and "Wheel/Hub",
    // which is searched below the match.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);

    const auto descend = [&](GameObject* from) -> GameObject* {
        if (rest.empty()) return from;
        Transform* found = from->GetTransform().Find(rest);
        return found ? &found->Object() : nullptr;
    };
    const auto searchRoots = [&](const Scene& scene) -> GameObject* {
        for (GameObject* root : scene.RootObjects()) {
            // The first root with the name that is not being destroyed decides the result for its
            // scene. If the rest of the path is missing below it, later roots of the same name are
            // not tried.
            if (root->Name() == first && !root->DestroyPending()) return descend(root);
        }
        return nullptr;
    };

    // Inside a template the whole path is searched below the root, so the root's own name is not
    // part of it: "Wheel/Hub" starts at the root's child "Wheel".
    if (!absolute && base.root) {
        Transform* found = base.root->GetTransform().Find(path);
        return found ? &found->Object() : nullptr;
    }
    // The base has either a root or a scene by now, and the root case has returned above, so the
    // scene pointer is set.
    if (!absolute) return searchRoots(*base.scene);
    // "/Name/..." starts from the roots of the loaded scenes, the active one first.
    std::vector<Scene*> scenes;
    if (Scene* active = context_.ActiveScene()) scenes.push_back(active);
    // The active scene is already in the list and is skipped here, so it is not searched twice.
    for (Scene* scene : context_.LoadedScenes()) {
        if (scene != context_.ActiveScene()) scenes.push_back(scene);
    }
    if (Scene* persistent = context_.GetSceneByName("DontDestroyOnLoad"))
        scenes.push_back(persistent);
    for (Scene* scene : scenes) {
        if (GameObject* found = searchRoots(*scene)) return found;
    }
    return nullptr;
}

// Returns an empty string on success and the message otherwise. `value` has to be null or a
// string, as get_ref throws for other types.
std::string ObjectTreeLoader::Resolve(const nlohmann::json& value, RefSlot& slot,
                                      const Base& base) const {
    // Null and the empty string both mean "no target" and clear the slot, which lets an instance
    // remove a reference its template set.
    if (value.is_null() || value.get_ref<const std::string&>().empty()) {
        slot.Assign(nullptr);
        return {};
    }
    const std::string& path = value.get_ref<const std::string&>();
    std::string why;
    GameObject* target = FindTarget(path, base, why);
    if (!target) {
        return "reference \"" + path + "\" " + (why.empty() ? "resolves to nothing" : why);
    }
    // The object was found but the slot refused it, so the message names the type the slot wanted.
    if (!slot.Assign(target)) {
        return "reference \"" + path + "\": object \"" + target->Name() + "\" has no " +
               ReadableTypeName(slot.WantedType());
    }
    return {};
}

// Run this after the whole build has succeeded. It stops at the first failure, with earlier
// references already assigned, and leaves the clean-up to Rollback.
bool ObjectTreeLoader::ResolveReferences() {
    for (const PendingReferences& pending : pending_) {
        JsonFieldReader::Options options;
        options.pass = JsonFieldReader::Pass::References;
        options.reservedKeys = kComponentKeys;
        // The lambda holds `pending` by reference, which is fine because the reader that uses it
        // ends within the same loop step.
        options.resolver = [this, &pending](const nlohmann::json& value, RefSlot& slot) {
            return Resolve(value, slot, pending.base);
        };
        JsonFieldReader reader(*pending.fields, std::move(options));
        pending.component->VisitFields(reader);
        if (reader.Failed()) {
            // Uses the location and suffix saved during the build, so the message has the same
            // form as one from Fail.
            error_ = pending.where + ": " + reader.Error() + pending.suffix;
            return false;
        }
    }
    return true;
}

// ---- Finishing -------------------------------------------------------------------------

void ObjectTreeLoader::Finish() {
    // Awake may destroy or create objects; the handles skip whatever is gone.
    const std::vector<Ref<GameObject>> roots = roots_;
    for (const Ref<GameObject>& root : roots) {
        // Roots are finished in the order they were created, so an earlier root's callbacks may
        // remove a later one before its turn.
        if (GameObject* object = root.Get()) context_.FinishConstruction(*object);
    }
}

// Destroys the roots newest first and skips those already gone. pending_ is emptied too, because
// its component pointers dangle once the objects are destroyed. error_ is kept so the caller can
// still report it.
void ObjectTreeLoader::Rollback() {
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        if (GameObject* object = it->Get()) context_.DestroyImmediate(*object);
    }
    roots_.clear();
    pending_.clear();
}

}  // namespace tess
