#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/core/engine_context.h"
#include "platform/core/layers.h"

// Component kinds and records used only by the content tests, with a field of every kind
// the visitor knows.
namespace tess {
namespace content_test {

enum class Drive { Car, Bike, AirCraft, WaterCraft };

}  // namespace content_test

template <>
struct EnumNames<content_test::Drive> {
    static constexpr std::array<std::string_view, 4> Names{"Car", "Bike", "AirCraft", "WaterCraft"};
};

namespace content_test {

inline std::filesystem::path DataDir() {
    return std::filesystem::path(__FILE__).parent_path() / "data";
}

// A fresh folder under the system's temp directory, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tess_content_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Counts Awake calls of every Probe in one context.
struct AwakeLog {
    int awakes = 0;
};

struct SeatInfo {
    std::string SeatName;
    Vector3 Offset;
    bool Driver = false;
    Ref<Transform> Anchor;

    void VisitFields(FieldVisitor& v) {
        v.Field("SeatName", SeatName);
        v.Field("Offset", Offset);
        v.Field("Driver", Driver);
        v.Field("Anchor", Anchor);
    }
};

class Motor : public Behaviour {
public:
    float Power = 1.0f;
    void VisitFields(FieldVisitor& v) override { v.Field("Power", Power); }
};

// A plain component (not a behaviour).
class Marker : public Component {
public:
    int Id = 0;
    void VisitFields(FieldVisitor& v) override { v.Field("Id", Id); }
};

class Probe : public Behaviour {
public:
    bool Flag = false;
    int Count = 0;
    float Speed = 0.0f;
    double Precise = 0.0;
    std::string Label;
    Vector3 Offset;
    Vector2 Size;
    Quaternion Turn;
    Color Tint;
    Drive Kind = Drive::Car;
    std::vector<int> Numbers;
    std::vector<SeatInfo> Seats;
    SeatInfo Main;
    Ref<GameObject> Target;
    Ref<Motor> Engine;
    std::vector<Ref<GameObject>> Marks;

    // What Awake saw.
    float speedAtAwake = -1.0f;
    bool engineAtAwake = false;
    bool targetAtAwake = false;

    void VisitFields(FieldVisitor& v) override {
        v.Field("Flag", Flag);
        v.Field("Count", Count);
        v.Field("Speed", Speed);
        v.Field("Precise", Precise);
        v.Field("Label", Label);
        v.Field("Offset", Offset);
        v.Field("Size", Size);
        v.Field("Turn", Turn);
        v.Field("Tint", Tint);
        v.Field("Kind", Kind);
        v.Field("Numbers", Numbers);
        v.Field("Seats", Seats);
        v.Field("Main", Main);
        v.Field("Target", Target);
        v.Field("Engine", Engine);
        v.Field("Marks", Marks);
    }

    void Awake() override {
        speedAtAwake = Speed;
        engineAtAwake = Engine.Get() != nullptr;
        targetAtAwake = Target.Get() != nullptr;
        if (AwakeLog* log = Context().Instance<AwakeLog>()) ++log->awakes;
    }
};

inline void RegisterKinds(ComponentRegistry& registry) {
    registry.Register<Probe>("Probe");
    registry.Register<Motor>("Motor");
    registry.Register<Marker>("Marker");
}

// A context with the test kinds and a library over the fixture content. The library and
// the log are declared first so that they outlive the context's teardown.
class ContentFixture : public ::testing::Test {
protected:
    ContentFixture() : library(DataDir()) {
        RegisterKinds(context.Registry());
        context.SetInstance(&awakes);
    }

    bool LogHas(const std::string& fragment) {
        for (const Log::Line& line : context.GetLog().Lines()) {
            if (line.text.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    AwakeLog awakes;
    ContentLibrary library;
    EngineContext context;
};

}  // namespace content_test
}  // namespace tess
