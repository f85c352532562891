#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/engine_object.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace tess {

class BulletHit;
class BulletShow;
class GameObject;
class HitShow;
class Transform;

// The scene's shot feedback: fixed pools of damage numbers, impact marks, tracers and blood
// puffs, created once and handed out while hidden. With every object of a kind in use the
// effect is skipped.
class Pool final : public Behaviour {
public:
    void VisitFields(FieldVisitor& v) override;
    void Start() override;

    HitShow* GetHitShow();
    BulletHit* GetBulletHit();
    GameObject* GetBloodShow();
    BulletShow* GetBulletPath(const Transform& from, const Vector3& TargetPos);
    BulletShow* GetBulletPath(const Vector3& from, const Quaternion& rotation,
                              const Vector3& TargetPos);

    int MaxCount = 20;
    std::string HitShowPref;
    std::string BulletHitPref;
    std::string BulletPathPref;
    std::string BloodPref;
    std::vector<Ref<HitShow>> HitShowObjs;
    std::vector<Ref<BulletHit>> BulletHitObjs;
    std::vector<Ref<BulletShow>> BulletPathObjs;
    std::vector<Ref<GameObject>> BloodObjs;

private:
    void EnsureCreated();
    GameObject* Create(const std::string& resource);
    template <class T>
    void Fill(const std::string& resource, std::vector<Ref<T>>& out);
    bool created_ = false;
};

}  // namespace tess
