/*
 * Runs an animator from parameters to bones. SetController sizes the parameter values, the layer
 * players and the pose to one controller, and the indices used elsewhere rely on those sizes
 * matching. Each Evaluate steps the layer state machines, blends their motions into the pose,
 * writes bones and curve parameters, then calls the queued handlers and the IK handlers. Handlers
 * may change the animator while they run, so removals wait for the end of the dispatch and a
 * generation counter tells when the controller was replaced.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/animation/animation_system.h"
#include "platform/core/engine_context.h"
#include "platform/core/transform.h"

namespace tess {

namespace {

// Indexed by the value of HumanBone, so the order must match that enum. The names are also the
// object names searched for in the hierarchy.
constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames{
    "Hips",          "Spine",        "Chest",        "Head",          "LeftUpperArm",  "LeftLowerArm",
    "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",   "LeftUpperLeg",  "LeftLowerLeg",
    "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot",
};

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// Clamp01 alone isn't relied on for NaN or infinity: both give 0, so a bad weight switches the
// influence off.
float SafeWeight(float weight) { return std::isfinite(weight) ? Clamp01(weight) : 0.0f; }

}  // namespace

// A value outside the table gives an empty name.
std::string_view HumanBoneName(HumanBone bone) {
    const auto index = static_cast<std::size_t>(bone);
    return index < kHumanBoneNames.size() ? kHumanBoneNames[index] : std::string_view{};
}

// ---- State info ---------------------------------------------------------------------------

std::string_view AnimatorStateInfo::Name() const { return state ? std::string_view(state->name) : std::string_view{}; }

// Accepts "Run" or "Base.Run". The total length is compared first (4 + 1 + 3 = 8 here), which
// keeps the index of the dot inside the name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    if (!state) return false;
    if (name == state->name) return true;
    // "Layer.State"
    if (!layerData || name.size() != layerData->name.size() + 1 + state->name.size()) return false;
    return name.substr(0, layerData->name.size()) == layerData->name && name[layerData->name.size()] == '.' &&
           name.substr(layerData->name.size() + 1) == state->name;
}

// ---- Lifecycle ----------------------------------------------------------------------------

Animator::Animator() {
    // Room for a busy frame's callbacks, so that the steady state never grows it.
    pending_.reserve(32);
}

Animator::~Animator() = default;

void Animator::VisitFields(FieldVisitor& visitor) {
    visitor.Field("controller", controllerName_);
    visitor.Field("speed", speed_);
    visitor.Field("updateMode", updateMode_);
    visitor.Field("writeBones", writeBones_);
}

void Animator::Awake() {
    // Passes the value loaded from the fields through the same setter that code uses.
    SetSpeed(speed_);
    // A controller set before Awake wins over the name in the fields.
    if (!controller_ && !controllerName_.empty()) LoadController(controllerName_);
}

void Animator::OnEnable() {
    if (AnimationSystem* system = Context().Service<AnimationSystem>()) {
        system->Add(*this);
    } else {
        WarnOnce("#system", "Animator: no AnimationSystem in this context; '" + Object().Name() + "' stays still");
    }
}

void Animator::OnDisable() {
    // system_ is null if no system was found on enable or if the system was destroyed first.
    if (system_) system_->Remove(*this);
}

// ---- Controller ---------------------------------------------------------------------------

bool Animator::LoadController(std::string_view name) {
    AnimationSystem* system = Context().Service<AnimationSystem>();
    if (!system) {
        WarnOnce("#system", "Animator: no AnimationSystem in this context; '" + Object().Name() + "' stays still");
        return false;
    }
    std::string error;
    auto controller = system->Library().Controller(name, error);
    // On failure the controller in use and its name stay as they were.
    if (!controller) {
        Context().GetLog().Error("Animator '" + Object().Name() + "': " + error);
        return false;
    }
    controllerName_ = std::string(name);
    SetController(std::move(controller));
    return true;
}

// Replaces the controller and resets everything sized by it: parameters go back to their defaults
// and each layer restarts. Null is allowed and leaves the animator without values or players. A
// controller needs at least one layer, since layer 0 is indexed below.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Lets a dispatch in progress notice that its layer and state indices belong to the old
    // controller.
    ++generation_;
    // Bones are looked up again at the next Evaluate, not here.
    bound_ = false;
    values_.clear();
    players_.clear();
    if (!controller_) return;
    values_.resize(controller_->parameters.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& parameter = controller_->parameters[i];
        AnimatorParameterValue& value = values_[i];
        // All three forms are filled whatever the type. An Int default of 2.5 rounds to 3, and
        // number is then set to 3 as well so that both agree.
        value.number = parameter.defaultValue;
        value.whole = static_cast<int>(std::lround(parameter.defaultValue));
        value.flag = parameter.defaultValue != 0.0f;
        if (parameter.type == AnimatorParameterType::Int) value.number = static_cast<float>(value.whole);
    }
    players_.resize(controller_->layers.size());
    for (std::size_t i = 0; i < players_.size(); ++i) players_[i].Reset(controller_->layers[i]);
    // The base layer has full weight, and SetLayerWeight refuses to change it.
    players_[0].weight = 1.0f;
    pose_.Resize(*controller_);
    ResolveEventIds();
}

void Animator::ResolveEventIds() {
    // Event ids come from the controller, so handlers keep the function name and get a new id with
    // each controller. This lets them be registered before a controller is set.
    for (auto& handler : eventHandlers_) {
        handler->eventId = controller_ ? controller_->FindEventFunction(handler->function) : -1;
    }
}

// ---- Parameters ---------------------------------------------------------------------------

void Animator::WarnOnce(std::string_view key, std::string_view text) const {
    // Keys are parameter names or start with '#'. A missing parameter read each frame therefore
    // logs a single line.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.emplace_back(key);
    Context().GetLog().Info(text);
}

int Animator::ParameterId(std::string_view name) const { return controller_ ? controller_->FindParameter(name) : -1; }

int Animator::ParameterIdOrWarn(std::string_view name) const {
    const int id = ParameterId(name);
    if (id < 0) {
        WarnOnce(name, "Animator '" + Object().Name() + "': no parameter '" + std::string(name) + "'");
    }
    return id;
}

// Single gate for reading and writing parameters: gives null for an id out of range or a type that
// doesn't match. An out of range id is silent here because the lookup by name has already warned;
// a wrong type warns once per parameter.
const AnimatorParameterValue* Animator::Value(int id, AnimatorParameterType type, std::string_view verb) const {
    if (id < 0 || static_cast<std::size_t>(id) >= values_.size()) return nullptr;
    const AnimatorParameter& parameter = controller_->parameters[static_cast<std::size_t>(id)];
    if (parameter.type != type) {
        WarnOnce(parameter.name, "Animator '" + Object().Name() + "': " + std::string(verb) + " on " +
                                     TypeName(parameter.type) + " parameter '" + parameter.name + "'");
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(id)];
}

AnimatorParameterValue* Animator::Value(int id, AnimatorParameterType type, std::string_view verb) {
    // The const overload does the checks. Casting const away is allowed because this overload runs
    // on a non-const animator.
    return const_cast<AnimatorParameterValue*>(std::as_const(*this).Value(id, type, verb));
}

void Animator::SetFloat(int id, float value) {
    // A NaN or infinity is dropped and the last value stays, so it can't spread into blends and
    // conditions.
    if (!std::isfinite(value)) return;
    if (auto* slot = Value(id, AnimatorParameterType::Float, "SetFloat")) slot->number = value;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    const int id = ParameterIdOrWarn(name);
    // Written as negated comparisons so that NaN also takes the undamped path.
    if (!(dampTime > 0.0f) || !(deltaTime > 0.0f)) {
        SetFloat(id, value);
        return;
    }
    const float current = GetFloat(id);
    // Exponential approach, which gives the same result however the time is split into frames.
    // From 0 towards 1 with dampTime 0.1, a step of 0.1 s covers 1 - e^-1, about 0.63 of the way.
    SetFloat(id, current + (value - current) * (1.0f - std::exp(-deltaTime / dampTime)));
}

float Animator::GetFloat(int id) const {
    const auto* slot = Value(id, AnimatorParameterType::Float, "GetFloat");
    return slot ? slot->number : 0.0f;
}

void Animator::SetBool(int id, bool value) {
    if (auto* slot = Value(id, AnimatorParameterType::Bool, "SetBool")) {
        slot->flag = value;
        // number mirrors the flag as 1 or 0, and the two must change together.
        slot->number = value ? 1.0f : 0.0f;
    }
}

bool Animator::GetBool(int id) const {
    const auto* slot = Value(id, AnimatorParameterType::Bool, "GetBool");
    return slot && slot->flag;
}

void Animator::SetInteger(int id, int value) {
    if (auto* slot = Value(id, AnimatorParameterType::Int, "SetInteger")) {
        slot->whole = value;
        // Kept equal to whole, for code that reads the parameter as a number, such as the speed
        // factor of a state.
        slot->number = static_cast<float>(value);
    }
}

int Animator::GetInteger(int id) const {
    const auto* slot = Value(id, AnimatorParameterType::Int, "GetInteger");
    return slot ? slot->whole : 0;
}

void Animator::SetTriggerValue(int id, bool set) {
    // The verb only shapes the warning, so it names the call that was made.
    if (auto* slot = Value(id, AnimatorParameterType::Trigger, set ? "SetTrigger" : "ResetTrigger")) {
        slot->flag = set;
    }
}

// ---- Layers -------------------------------------------------------------------------------

int Animator::GetLayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return players_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is refused along with bad indices, which keeps the base layer at full weight.
    if (layer <= 0 || layer >= LayerCount()) return;
    players_[static_cast<std::size_t>(layer)].weight = SafeWeight(weight);
}

// ---- States -------------------------------------------------------------------------------

bool Animator::ResolveState(std::string_view state, int& layer, int& index) const {
    // A layer of 0 or more is searched alone. A negative one means all layers in order, and the
    // first that has the state is written back to layer. If nothing is found, layer keeps its
    // value.
    if (!controller_) return false;
    if (layer >= LayerCount()) return false;
    if (layer >= 0) {
        index = controller_->layers[static_cast<std::size_t>(layer)].FindState(state);
        return index >= 0;
    }
    for (int l = 0; l < LayerCount(); ++l) {
        index = controller_->layers[static_cast<std::size_t>(l)].FindState(state);
        if (index >= 0) {
            layer = l;
            return true;
        }
    }
    return false;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    // A fade of zero seconds takes the immediate branch of CrossFade.
    CrossFade(state, 0.0f, layer, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float seconds, int layer, float normalizedTime) {
    int index = -1;
    const int askedLayer = layer;
    if (!ResolveState(state, layer, index)) {
        // The key holds both layer and state, so each missing pair is reported once.
        WarnOnce("#state " + std::to_string(askedLayer) + " " + std::string(state),
                 "Animator '" + Object().Name() + "': no state '" + std::string(state) + "' on layer " +
                     std::to_string(askedLayer));
        return;
    }
    AnimatorLayerPlayer& player = players_[static_cast<std::size_t>(layer)];
    // A time that isn't finite means no start time was asked for: the state already current goes
    // on undisturbed, another one starts at 0. Calling this each frame with the same state
    // therefore doesn't restart it.
    if (!std::isfinite(normalizedTime)) {
        if (player.Current().state == index) return;
        normalizedTime = 0.0f;
    }
    // Zero, negative and non-finite durations all switch at once.
    if (seconds > 0.0f && std::isfinite(seconds)) {
        player.CrossFade(index, seconds, normalizedTime);
    } else {
        player.Play(index, normalizedTime);
    }
}

// Builds a snapshot for one playing state; a bad layer or no state gives an info whose state is
// null. The info points into the controller, so it is valid only while that controller lives.
AnimatorStateInfo Animator::InfoFor(int layer, const AnimatorPlayingState& playing) const {
    AnimatorStateInfo info;
    if (!controller_ || layer < 0 || layer >= LayerCount() || playing.state < 0) return info;
    const AnimatorLayer& layerData = controller_->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& state = layerData.states[static_cast<std::size_t>(playing.state)];
    info.state = &state;
    info.layerData = &layerData;
    info.layer = layer;
    info.normalizedTime = static_cast<float>(playing.normalizedTime);
    // The length depends on the current blend parameters, so it can change from frame to frame in
    // the same state.
    info.length = StateLength(state, BlendStateAt(state, values_));
    info.speed = state.speed;
    // The parameter multiplies the fixed speed: 1.5 with a parameter of 2 reports 3. The
    // animator's own speed isn't included.
    if (state.speedParameter >= 0) info.speed *= values_[static_cast<std::size_t>(state.speedParameter)].number;
    info.loop = state.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return InfoFor(layer, players_[static_cast<std::size_t>(layer)].Current());
}

// Describes the state being faded out; outside a transition the info is empty.
AnimatorStateInfo Animator::GetFadingStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !players_[static_cast<std::size_t>(layer)].InTransition()) return {};
    return InfoFor(layer, players_[static_cast<std::size_t>(layer)].Previous());
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && players_[static_cast<std::size_t>(layer)].InTransition();
}

bool Animator::HasState(int layer, std::string_view state) const {
    int index = -1;
    // ResolveState may overwrite layer, which is only this function's copy. A negative layer asks
    // whether some layer has the state.
    return ResolveState(state, layer, index);
}

// ---- Callbacks ----------------------------------------------------------------------------

bool Animator::OnEvent(Behaviour& receiver, std::string_view function, std::function<void(float)> handler) {
    // Refuses receivers on other objects. The caller learns it from the false result and the log.
    if (&receiver.Object() != &Object()) {
        Context().GetLog().Info("Animator '" + Object().Name() + "': event receivers must sit on its object ('" +
                                std::string(function) + "' refused)");
        return false;
    }
    auto entry = std::make_unique<EventHandler>();
    entry->receiver = Ref<Behaviour>(receiver);
    entry->function = std::string(function);
    entry->eventId = controller_ ? controller_->FindEventFunction(function) : -1;
    entry->call = std::move(handler);
    eventHandlers_.push_back(std::move(entry));
    return true;
}

// A negative layer matches every layer and an empty state matches every state. Layer -1 with
// "Jump" is thus called for a Jump entered on whichever layer has it.
void Animator::OnStateEnter(Behaviour& receiver, int layer, std::string_view state,
                            std::function<void(const AnimatorStateInfo&)> handler) {
    auto entry = std::make_unique<EnterHandler>();
    entry->receiver = Ref<Behaviour>(receiver);
    entry->layer = layer;
    entry->state = std::string(state);
    entry->call = std::move(handler);
    enterHandlers_.push_back(std::move(entry));
}

void Animator::OnAnimatorIK(Behaviour& receiver, std::function<void(int)> handler) {
    auto entry = std::make_unique<IKHandler>();
    entry->receiver = Ref<Behaviour>(receiver);
    entry->call = std::move(handler);
    ikHandlers_.push_back(std::move(entry));
}

// Only marks the entries, since this may be called from inside a handler that is itself in the
// list. Erasing it then would destroy the function being run and shift the entries under the loop.
// Marked entries are skipped from that moment on.
void Animator::RemoveHandlers(const Behaviour& receiver) {
    const auto mark = [&](auto& list) {
        for (auto& handler : list) {
            if (handler->receiver.Get() == &receiver) handler->removed = true;
        }
    };
    mark(eventHandlers_);
    mark(enterHandlers_);
    mark(ikHandlers_);
    handlersToPrune_ = true;
    if (!dispatching_) PruneHandlers();
}

// Also drops entries whose receiver no longer exists. Must not run during a dispatch.
void Animator::PruneHandlers() {
    const auto prune = [](auto& list) {
        std::erase_if(list, [](const auto& handler) { return handler->removed || !handler->receiver; });
    };
    prune(eventHandlers_);
    prune(enterHandlers_);
    prune(ikHandlers_);
    handlersToPrune_ = false;
}

// ---- IK goals -----------------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    // A position that isn't finite is ignored and the goal keeps its last one.
    if (position.IsFinite()) ikGoals_[static_cast<std::size_t>(goal)].position = position;
}

void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    // Stored normalized, so callers may pass a rotation that isn't of unit length.
    if (rotation.IsFinite()) ikGoals_[static_cast<std::size_t>(goal)].rotation = rotation.Normalized();
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    ikGoals_[static_cast<std::size_t>(goal)].positionWeight = SafeWeight(weight);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    ikGoals_[static_cast<std::size_t>(goal)].rotationWeight = SafeWeight(weight);
}

// ---- Pose and bones -----------------------------------------------------------------------

const std::vector<std::string>& Animator::BoneNames() const {
    // Static because the function returns a reference, which must outlive the call when there is
    // no controller.
    static const std::vector<std::string> kNone;
    return controller_ ? controller_->Bones() : kNone;
}

// Reads the evaluated pose, not the Transform, so it works with writeBones_ off and for bones
// missing from the hierarchy. On false the outputs are untouched.
bool Animator::TryGetBonePose(std::string_view bone, Vector3& position, Quaternion& rotation) const {
    const int index = controller_ ? controller_->FindBone(bone) : -1;
    if (index < 0) return false;
    position = pose_.Positions()[static_cast<std::size_t>(index)];
    rotation = pose_.Rotations()[static_cast<std::size_t>(index)];
    return true;
}

Transform* Animator::FindBone(std::string_view name) const {
    Transform& self = GetTransform();
    // The animator's own object can be a bone too, so it is tested before its descendants.
    if (self.Object().Name() == name) return &self;
    return self.FindDeep(name);
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    const auto index = static_cast<std::size_t>(bone);
    if (index >= humanBones_.size()) return nullptr;
    // The cache is filled by Rebind. Before that, or when the cached bone is gone, the hierarchy
    // is searched on each call and the result isn't stored.
    if (Transform* cached = humanBones_[index].Get()) return cached;
    return FindBone(kHumanBoneNames[index]);
}

// Links the controller's bone names to Transforms and takes their present local pose as the rest
// pose. It has to run before the first WriteBones for this controller, or animated values would be
// taken for the rest.
void Animator::Rebind() {
    bound_ = true;
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) humanBones_[i] = Ref<Transform>(FindBone(kHumanBoneNames[i]));
    bones_.clear();
    if (!controller_) return;
    const auto& names = controller_->Bones();
    bones_.resize(names.size());
    for (std::size_t b = 0; b < names.size(); ++b) {
        Transform* bone = FindBone(names[b]);
        // A missing bone keeps its empty slot, because bones_, the pose and the controller's bone
        // list share one index.
        bones_[b] = Ref<Transform>(bone);
        if (bone) {
            pose_.SetRest(b, bone->LocalPosition(), bone->LocalRotation());
        } else {
            // Without a Transform to read, the bone rests at the origin of its parent, unrotated.
            pose_.SetRest(b, Vector3::Zero(), Quaternion::Identity());
        }
    }
}

// ---- Evaluation ---------------------------------------------------------------------------

void Animator::Evaluate(float dt) {
    if (!controller_) return;
    // Done on first use after a controller change, so bones created between SetController and the
    // first step are still found.
    if (!bound_) Rebind();
    dt *= speed_;
    // A negative, NaN or infinite step counts as 0: time stands still, but the pose is still
    // evaluated and written. A negative speed therefore holds the animation and doesn't play it
    // backwards.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    pending_.clear();
    // All layers step before the pose is built, so the pose shows the states and fades reached in
    // this frame. The callbacks are only collected here and run after the bones are written, so
    // handlers see the finished pose.
    for (std::size_t i = 0; i < players_.size(); ++i) {
        // Layers without weight keep their state machine going but fire no events.
        const bool fireEvents = i == 0 || players_[i].weight > 0.0f;
        players_[i].Step(*controller_, static_cast<int>(i), dt, values_, fireEvents, pending_);
    }
    EvaluatePose();
    WriteBones();
    WriteCurves();
    Dispatch();
    RunIKPass();
}

// Adds one playing state to the layer being built, as one motion or as a blend of two neighbours.
// A state without weight is skipped before its clips are touched.
void Animator::AddPlaying(const AnimatorLayer& layer, const AnimatorPlayingState& playing, float weight) {
    if (playing.state < 0 || !(weight > 0.0f)) return;
    const AnimatorState& state = layer.states[static_cast<std::size_t>(playing.state)];
    const AnimatorBlendPoint blend = BlendStateAt(state, values_);
    const AnimatorMotion& first = state.motions[static_cast<std::size_t>(blend.first)];
    // Both motions get the same normalized time, so clips of different lengths stay in phase. With
    // weight 0.6 and secondWeight 0.25 the shares are 0.45 and 0.15, which add up to 0.6 again.
    pose_.AddMotion(first, first.clip->LocalTime(playing.normalizedTime, state.loop),
                    weight * (1.0f - blend.secondWeight), layer);
    // Equal indices mean there is a single motion; adding it again would be wasted work.
    if (blend.second != blend.first) {
        const AnimatorMotion& second = state.motions[static_cast<std::size_t>(blend.second)];
        pose_.AddMotion(second, second.clip->LocalTime(playing.normalizedTime, state.loop),
                        weight * blend.secondWeight, layer);
    }
}

void Animator::EvaluatePose() {
    pose_.Begin();
    for (std::size_t i = 0; i < players_.size(); ++i) {
        const AnimatorLayerPlayer& player = players_[i];
        const bool base = i == 0;
        // The base layer is evaluated whatever its weight; the others only matter with a weight
        // above 0.
        if (!base && !(player.weight > 0.0f)) continue;
        const AnimatorLayer& layer = controller_->layers[i];
        pose_.BeginLayer();
        const float currentWeight = player.CurrentWeight();
        AddPlaying(layer, player.Current(), currentWeight);
        // The two shares of a fade add up to 1, for example 0.3 for the new state and 0.7 for the
        // old. The layer's own weight comes in afterwards, through EndLayer.
        if (player.InTransition()) AddPlaying(layer, player.Previous(), 1.0f - currentWeight);
        pose_.EndLayer(layer, player.weight, base);
    }
}

void Animator::WriteBones() {
    if (!writeBones_) return;
    for (std::size_t b = 0; b < bones_.size(); ++b) {
        Transform* bone = bones_[b].Get();
        // The bone was not found or has been destroyed since Rebind; the rest are still written.
        if (!bone) continue;
        // Position and rotation are tested separately, so a channel that isn't animated keeps what
        // other code gave the Transform.
        if (pose_.PositionAnimated(b)) bone->SetLocalPosition(pose_.Positions()[b]);
        if (pose_.RotationAnimated(b)) bone->SetLocalRotation(pose_.Rotations()[b]);
    }
}

// Copies the blended curves into their parameters, entry i of one list belonging to entry i of the
// other. The state machines have already stepped, so transitions see these values from the next
// Evaluate. A value set by code on such a parameter is overwritten here each time.
void Animator::WriteCurves() {
    const std::vector<int>& parameters = controller_->CurveParameters();
    const std::vector<float>& curves = pose_.CurveValues();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        values_[static_cast<std::size_t>(parameters[i])].number = curves[i];
    }
}

// Runs the queued callbacks in order, each against the handlers in the order they were registered.
void Animator::Dispatch() {
    if (pending_.empty()) return;
    dispatching_ = true;
    // If a handler replaces the controller, the remaining callbacks are dropped: their indices
    // refer to the old layers and states.
    const unsigned generation = generation_;
    // Handlers may call Play or set parameters: the queue is only read here, and handlers
    // added meanwhile wait for the next callback.
    for (std::size_t p = 0; p < pending_.size() && generation == generation_; ++p) {
        const AnimatorCallback callback = pending_[p];
        if (callback.kind == AnimatorCallback::Kind::StateEnter) {
            const AnimatorLayer& layer = controller_->layers[static_cast<std::size_t>(callback.layer)];
            const std::string& stateName = layer.states[static_cast<std::size_t>(callback.state)].name;
            AnimatorPlayingState entered;
            entered.state = callback.state;
            const AnimatorPlayingState& current = players_[static_cast<std::size_t>(callback.layer)].Current();
            // An earlier handler, or a further transition in the same step, may have moved the
            // layer on. The handler then still gets the state that was entered, not the one
            // playing now.
            const AnimatorStateInfo info = InfoFor(callback.layer, current.state == callback.state ? current : entered);
            // Fixed before the calls, as a handler may append to the list. The entries are held by
            // pointer, so the one being run stays put when the vector grows.
            const std::size_t count = enterHandlers_.size();
            for (std::size_t h = 0; h < count && generation == generation_; ++h) {
                EnterHandler* handler = enterHandlers_[h].get();
                Behaviour* receiver = handler->receiver.Get();
                if (handler->removed || !receiver) {
                    handlersToPrune_ = true;
                    continue;
                }
                if (handler->layer >= 0 && handler->layer != callback.layer) continue;
                if (!handler->state.empty() && handler->state != stateName) continue;
                // A disabled receiver misses the call but stays registered.
                if (receiver->IsActiveAndEnabled()) handler->call(info);
            }
            continue;
        }
        const std::size_t count = eventHandlers_.size();
        for (std::size_t h = 0; h < count && generation == generation_; ++h) {
            EventHandler* handler = eventHandlers_[h].get();
            // Ids are compared instead of names, which saves a string comparison per handler and
            // event.
            if (handler->eventId != callback.eventId) continue;
            Behaviour* receiver = handler->receiver.Get();
            if (handler->removed || !receiver) {
                handlersToPrune_ = true;
                continue;
            }
            if (receiver->IsActiveAndEnabled()) handler->call(callback.argument);
        }
    }
    dispatching_ = false;
    pending_.clear();
    if (handlersToPrune_) PruneHandlers();
}

void Animator::RunIKPass() {
    // The controller is tested again because a handler run by Dispatch may have cleared it.
    if (ikHandlers_.empty() || !controller_) return;
    bool anyPass = false;
    for (const AnimatorLayer& layer : controller_->layers) anyPass = anyPass || layer.ikPass;
    if (!anyPass) return;
    // Weights start from zero at each pass, so handlers must set them every time; a goal nobody
    // sets has no influence. Positions and rotations keep their last values.
    for (IKGoal& goal : ikGoals_) {
        goal.positionWeight = 0.0f;
        goal.rotationWeight = 0.0f;
    }
    dispatching_ = true;
    const unsigned generation = generation_;
    for (std::size_t l = 0; l < controller_->layers.size() && generation == generation_; ++l) {
        // Handlers run once per layer with ikPass and get its index: with layers 0 and 2 marked,
        // each is called with 0 and then with 2. The layer's weight plays no part.
        if (!controller_->layers[l].ikPass) continue;
        const std::size_t count = ikHandlers_.size();
        for (std::size_t h = 0; h < count && generation == generation_; ++h) {
            IKHandler* handler = ikHandlers_[h].get();
            Behaviour* receiver = handler->receiver.Get();
            if (handler->removed || !receiver) {
                handlersToPrune_ = true;
                continue;
            }
            if (receiver->IsActiveAndEnabled()) handler->call(static_cast<int>(l));
        }
    }
    dispatching_ = false;
    // Erasing has to wait until the flag is down and no handler is running.
    if (handlersToPrune_) PruneHandlers();
}

}  // namespace tess
