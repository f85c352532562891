#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tess {

class GameObject;

// A loaded scene: the objects it owns, in creation order.
class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // -1 for scenes that are not in the build table (world scenes, the persistent scene).
    int BuildIndex() const { return buildIndex_; }
    bool IsLoaded() const { return loaded_; }
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

private:
    friend class EngineContext;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool hasDead_ = false;  // destroyed objects wait in objects_ for the context's sweep
    std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace tess
