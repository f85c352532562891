#include "weapons/pool.h"

#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "weapons/bullet_hit.h"
#include "weapons/bullet_show.h"
#include "weapons/hit_show.h"

namespace tess {

namespace {

// The first hidden object in array order, shown; none when all are in use.
template <class T>
T* TakeHidden(const std::vector<Ref<T>>& objects) {
    for (const Ref<T>& entry : objects) {
        T* object = entry.Get();
        if (!object || object->Object().ActiveSelf()) continue;
        object->Object().SetActive(true);
        return object;
    }
    return nullptr;
}

GameObject* TakeHidden(const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& entry : objects) {
        GameObject* object = entry.Get();
        if (!object || object->ActiveSelf()) continue;
        object->SetActive(true);
        return object;
    }
    return nullptr;
}

// Hidden, or out of its life while stuck to something hidden (its own frame does not run then).
bool Free(const BulletHit& mark) {
    const GameObject& object = mark.Object();
    return !object.ActiveSelf() ||
           (!object.ActiveInHierarchy() && mark.timestamp < object.Context().Time().Time());
}

}  // namespace

void Pool::VisitFields(FieldVisitor& v) {
    v.Field("MaxCount", MaxCount);
    v.Field("HitShowPref", HitShowPref);
    v.Field("BulletHitPref", BulletHitPref);
    v.Field("BulletPathPref", BulletPathPref);
    v.Field("BloodPref", BloodPref);
}

void Pool::Start() {
    EnsureCreated();
}

void Pool::EnsureCreated() {
    if (created_) return;
    created_ = true;
    Fill(HitShowPref, HitShowObjs);
    Fill(BulletHitPref, BulletHitObjs);
    Fill(BulletPathPref, BulletPathObjs);
    for (int i = 0; i < MaxCount; ++i) BloodObjs.emplace_back(Create(BloodPref));
}

GameObject* Pool::Create(const std::string& resource) {
    if (resource.empty()) return nullptr;
    Transform& self = GetTransform();
    GameObject* object =
        Instantiate(Context(), resource, self.Position(), Quaternion::Identity(), &self);
    if (object) object->SetActive(false);
    return object;
}

template <class T>
void Pool::Fill(const std::string& resource, std::vector<Ref<T>>& out) {
    for (int i = 0; i < MaxCount; ++i) {
        GameObject* object = Create(resource);
        out.emplace_back(object ? object->GetComponent<T>() : nullptr);
    }
}

HitShow* Pool::GetHitShow() {
    EnsureCreated();
    return TakeHidden(HitShowObjs);
}

BulletHit* Pool::GetBulletHit() {
    EnsureCreated();
    // Marks stick to what they hit and go with it when it is destroyed: a slot found empty on
    // the way gets a fresh mark before it is tested.
    for (Ref<BulletHit>& entry : BulletHitObjs) {
        if (!entry) {
            GameObject* object = Create(BulletHitPref);
            entry = object ? object->GetComponent<BulletHit>() : nullptr;
        }
        BulletHit* mark = entry.Get();
        if (!mark || !Free(*mark)) continue;
        // A mark whose life ran out under a hidden object never got to hide itself.
        if (mark->Object().ActiveSelf()) mark->Object().SetActive(false);
        mark->Object().SetActive(true);
        return mark;
    }
    return nullptr;
}

GameObject* Pool::GetBloodShow() {
    EnsureCreated();
    return TakeHidden(BloodObjs);
}

BulletShow* Pool::GetBulletPath(const Transform& from, const Vector3& TargetPos) {
    return GetBulletPath(from.Position(), from.Rotation(), TargetPos);
}

BulletShow* Pool::GetBulletPath(const Vector3& from, const Quaternion& rotation,
                                const Vector3& TargetPos) {
    EnsureCreated();
    BulletShow* tracer = TakeHidden(BulletPathObjs);
    if (!tracer) return nullptr;
    tracer->GetTransform().SetPositionAndRotation(from, rotation);
    tracer->ResetP(TargetPos);
    return tracer;
}

}  // namespace tess
