/*
 * Shared base for the physics tests: a scene with its own context and physics world, plus a
 * behaviour that turns contact callbacks into text. Tests derive from PhysicsScene, build objects
 * with its helpers and hand `&journal` to the recorders. As the context runs frames, the callbacks
 * append lines, and since recorders can share one journal, its order is the order of delivery
 * across objects.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/physics/physics_world.h"

namespace tess::physics_test {

// Records contact and trigger callbacks as "<label>.<Callback>:<other object>" lines and keeps
// the last collision it was given.
class ContactRecorder : public Behaviour {
public:
    // The journal is borrowed and must outlive the recorder.
    ContactRecorder(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    // Turns off per-frame callbacks only; contact and trigger callbacks still arrive.
    bool UsesFrameCallbacks() const override { return false; }

    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Note("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Note("TriggerExit", other); }

    std::vector<Collision> collisions;  // in order received

private:
    // Copies the collision, so a test can study it after the callback has returned. The overload
    // for triggers gets just a collider and has no contact data to keep.
    void Note(const char* what, const Collision& c) {
        collisions.push_back(c);
        journal_->push_back(label_ + "." + what + ":" + c.object->Name());
    }
    void Note(const char* what, Collider& other) {
        journal_->push_back(label_ + "." + what + ":" + other.Object().Name());
    }
    std::vector<std::string>* journal_;
    std::string label_;
};

// A headless context with a physics world and helpers to build scenes.
class PhysicsScene : public ::testing::Test {
protected:
    // `world` refers to the service the context owns. The context must therefore be declared
    // before it, as members are initialised in that order.
    PhysicsScene() : world(context.AddService(std::make_unique<PhysicsWorld>())) {}

    GameObject& Object(const std::string& name, const Vector3& position,
                       int layer = layer::Default) {
        GameObject& object = context.CreateObject(name);
        // Layer and position are set before any collider is added, so a collider starts out with
        // both.
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        return object;
    }
    GameObject& Box(const std::string& name, const Vector3& position, const Vector3& size,
                    int layer = layer::Default) {
        GameObject& object = Object(name, position, layer);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
    // Centred half its 1 m height below zero, which puts the top at y = 0.
    GameObject& Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    Rigidbody& FreeSphere(const std::string& name, const Vector3& position, float mass = 1.0f) {
        GameObject& object = Object(name, position);
        object.AddComponent<SphereCollider>();
        Rigidbody& body = object.AddComponent<Rigidbody>();
        body.SetMass(mass);
        // With no gravity the sphere keeps the velocity a test gives it until something touches
        // it. Tests that want it to fall switch gravity back on.
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        return body;
    }

    // Declared before the context: behaviours write to it until the context is gone.
    std::vector<std::string> journal;
    EngineContext context;
    PhysicsWorld& world;
};

}  // namespace tess::physics_test
