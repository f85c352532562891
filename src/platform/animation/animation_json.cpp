/*
 * Builds animation clips and animator controllers from JSON text, stopping at the first problem.
 * One Reader per parse carries the file label and the caller's error text; the Read functions
 * return false once it has recorded a failure, and the two Parse functions turn that into a null
 * pointer. Order matters: a clip's length and interpolation are read before its keys, a
 * controller's parameters before its layers, and a layer's states before its transitions, because
 * the later parts are checked against the earlier ones or refer to them by index. Prepare and
 * Build run last, on complete data.
 */
#include "platform/animation/animation_json.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace tess {

namespace {

using Json = nlohmann::json;

// Strict field access with messages of the form "<file>: <item>: <problem>".
class Reader {
public:
    // The label is copied, but the error is held by reference and must outlive the reader.
    Reader(std::string_view label, std::string& error) : label_(label), error_(error) {}

    // Returns false in every case, so a caller can report and leave in one statement. With label
    // "walk" and where "event 2" the text becomes "walk: event 2: missing 'time'"; an empty
    // `where` drops the middle part.
    bool Fail(std::string_view where, std::string_view what) {
        error_ = label_;
        if (!where.empty()) error_ += ": " + std::string(where);
        error_ += ": " + std::string(what);
        return false;
    }

    // Unknown fields are refused rather than skipped, so a misspelt optional field is reported
    // instead of silently leaving its default in place. A new field has to be added to the
    // caller's `allowed` list as well as read.
    bool Object(const Json& value, std::string_view where, std::initializer_list<std::string_view> allowed) {
        if (!value.is_object()) return Fail(where, "must be an object");
        for (const auto& item : value.items()) {
            bool known = false;
            for (std::string_view name : allowed) known = known || item.key() == name;
            if (!known) return Fail(where, "unknown field '" + item.key() + "'");
        }
        return true;
    }

    bool Number(const Json& value, std::string_view where, float& out) {
        if (!value.is_number()) return Fail(where, "must be a number");
        const double number = value.get<double>();
        // The range is checked as a double, before narrowing. The limit lies well inside what a
        // float can hold (about 3.4e38), so the cast below cannot overflow; on failure `out` keeps
        // its value.
        if (!std::isfinite(number) || std::abs(number) > 1e30) return Fail(where, "must be a finite number");
        out = static_cast<float>(number);
        return true;
    }

    // Optional members keep `out` when absent.
    bool Number(const Json& object, const char* key, std::string_view where, float& out) {
        const auto it = object.find(key);
        // Absence counts as success here, so callers that must have the field test for it with
        // contains first.
        return it == object.end() || Number(*it, Join(where, key), out);
    }
    bool Bool(const Json& object, const char* key, std::string_view where, bool& out) {
        const auto it = object.find(key);
        if (it == object.end()) return true;
        // Only JSON booleans pass; 0 and 1 are refused.
        if (!it->is_boolean()) return Fail(Join(where, key), "must be true or false");
        out = it->get<bool>();
        return true;
    }
    // An empty text is an error even for an optional field. A caller that passes in an empty `out`
    // can therefore take an empty result as "field absent", as ReadInterpolation and
    // ReadParameterName do.
    bool String(const Json& object, const char* key, std::string_view where, std::string& out, bool required) {
        const auto it = object.find(key);
        if (it == object.end()) return required ? Fail(where, std::string("missing '") + key + "'") : true;
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            return Fail(Join(where, key), "must be a non-empty text");
        }
        out = it->get<std::string>();
        return true;
    }
    bool Array(const Json& object, const char* key, std::string_view where, const Json*& out, bool required) {
        const auto it = object.find(key);
        // Cleared before the lookup so that an absent optional list gives null, which the callers'
        // loops test. ReadTrack reuses one pointer for two lists and would otherwise read the
        // positions a second time as rotations.
        out = nullptr;
        if (it == object.end()) return required ? Fail(where, std::string("missing '") + key + "'") : true;
        if (!it->is_array()) return Fail(Join(where, key), "must be a list");
        // Points into the parsed document, so it is valid only while that lives; the Parse
        // functions hold `root` until they return.
        out = &*it;
        return true;
    }

    // Reads the "name" of a named item first, so that later messages can use it.
    bool Named(const Json& value, std::string_view where, std::string& name) {
        // Without this test, an item that is a plain number would be reported as lacking a name.
        if (!value.is_object()) return Fail(where, "must be an object");
        return String(value, "name", where, name, true);
    }

    // Builds the place part of a message: "event 2" and "time" give "event 2 time", while at the
    // root the key stands alone.
    static std::string Join(std::string_view where, std::string_view key) {
        return where.empty() ? std::string(key) : std::string(where) + " " + std::string(key);
    }

private:
    std::string label_;
    // Written only by Fail, so a parse that succeeds leaves the caller's text as it was.
    std::string& error_;
};

bool ParseJson(std::string_view text, Reader& reader, Json& out) {
    // The last argument turns exceptions off: bad text comes back as a discarded value and is
    // reported like any other problem.
    out = Json::parse(text.begin(), text.end(), nullptr, false);
    if (out.is_discarded()) return reader.Fail("", "not valid JSON");
    return true;
}

// ---- Clips ------------------------------------------------------------------------------

bool ReadInterpolation(Reader& reader, const Json& object, std::string_view where, KeyInterpolation& out) {
    std::string text;
    if (!reader.String(object, "interpolation", where, text, false)) return false;
    // Absent, so `out` keeps what the caller put there: linear for the clip itself, the clip's
    // setting for a bone or curve.
    if (text.empty()) return true;
    if (text == "linear") {
        out = KeyInterpolation::Linear;
    } else if (text == "step") {
        out = KeyInterpolation::Step;
    } else {
        return reader.Fail(Reader::Join(where, "interpolation"), "must be \"linear\" or \"step\"");
    }
    return true;
}

// A key is [time, value]; times must not go back and must lie in [0, length].
bool ReadKeyTime(Reader& reader, const Json& key, std::string_view where, float length, float previous,
                 float& time) {
    // Once this has passed, the callers can index element 1 of the key without a check of their
    // own.
    if (!key.is_array() || key.size() != 2) return reader.Fail(where, "a key is [time, value]");
    if (!reader.Number(key[0], where, time)) return false;
    // Both ends are allowed: in a clip of length 2, keys at 0 and 2 pass and one at 2.1 fails.
    if (time < 0.0f || time > length) return reader.Fail(where, "key time outside the clip");
    // The samplers' binary search needs this order. Equal times pass and make a jump: with two
    // keys at time 1, sampling at 1 gives the second one's value.
    if (time < previous) return reader.Fail(where, "key times must not go back");
    return true;
}

// `out` must have room for `count` floats. When a later element fails, the earlier ones have
// already been written, so the values are of use only after success.
bool ReadVector(Reader& reader, const Json& value, std::string_view where, float* out, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        return reader.Fail(where, "must be a list of " + std::to_string(count) + " numbers");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!reader.Number(value[i], where, out[i])) return false;
    }
    return true;
}

// The length of the list picks the form: four numbers are a quaternion, three are Euler angles in
// degrees. Anything else, a value that is no list included, gets the message that names both
// forms.
bool ReadRotation(Reader& reader, const Json& value, std::string_view where, Quaternion& out) {
    float v[4] = {0, 0, 0, 1};
    if (value.is_array() && value.size() == 4) {
        if (!ReadVector(reader, value, where, v, 4)) return false;
        const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        // Normalizing needs a usable length, so a quaternion close to zero is refused. Others need
        // not be of unit length: [0, 0, 0, 2] is accepted and becomes [0, 0, 0, 1].
        if (norm < 1e-6f) return reader.Fail(where, "quaternion of zero length");
        out = Quaternion{v[0], v[1], v[2], v[3]}.Normalized();
        return true;
    }
    if (!value.is_array() || value.size() != 3) {
        return reader.Fail(where, "rotation is [x, y, z] degrees or [x, y, z, w]");
    }
    if (!ReadVector(reader, value, where, v, 3)) return false;
    out = Quaternion::Euler(v[0], v[1], v[2]);
    return true;
}

// Reads one member of "bones". Each channel is checked against its own previous key, so position
// and rotation may have different times and counts.
bool ReadTrack(Reader& reader, const std::string& bone, const Json& value, float length,
               KeyInterpolation fallback, BoneTrack& track) {
    const std::string where = "bone '" + bone + "'";
    if (!reader.Object(value, where, {"interpolation", "position", "rotation"})) return false;
    track.bone = bone;
    // Set before the bone's own field is read, so that field overrides the clip's setting only
    // when it is present.
    track.interpolation = fallback;
    if (!ReadInterpolation(reader, value, where, track.interpolation)) return false;
    const Json* keys = nullptr;
    if (!reader.Array(value, "position", where, keys, false)) return false;
    for (std::size_t i = 0; keys && i < keys->size(); ++i) {
        // Messages count from 1, so index 0 is reported as "key 1".
        const std::string at = where + " position key " + std::to_string(i + 1);
        VectorKey key;
        // The first key is compared with 0, which the range check already guarantees, so a channel
        // may start anywhere in the clip.
        const float previous = track.position.empty() ? 0.0f : track.position.back().time;
        if (!ReadKeyTime(reader, (*keys)[i], at, length, previous, key.time)) return false;
        float v[3];
        if (!ReadVector(reader, (*keys)[i][1], at, v, 3)) return false;
        key.value = {v[0], v[1], v[2]};
        track.position.push_back(key);
    }
    if (!reader.Array(value, "rotation", where, keys, false)) return false;
    for (std::size_t i = 0; keys && i < keys->size(); ++i) {
        const std::string at = where + " rotation key " + std::to_string(i + 1);
        RotationKey key;
        const float previous = track.rotation.empty() ? 0.0f : track.rotation.back().time;
        if (!ReadKeyTime(reader, (*keys)[i], at, length, previous, key.time)) return false;
        // The time was stored by ReadKeyTime and the value is filled in here; the key joins the
        // track only when both are good.
        if (!ReadRotation(reader, (*keys)[i][1], at, key.value)) return false;
        track.rotation.push_back(key);
    }
    // Catches lists that are present but empty as well as absent ones. One filled channel is
    // enough.
    if (track.position.empty() && track.rotation.empty()) return reader.Fail(where, "has no keys");
    return true;
}

// Reads one member of "curves". Unlike a bone's channels, "keys" is required, so the pointer is
// not null once Array succeeds and the loop needs no test for it.
bool ReadCurve(Reader& reader, const std::string& name, const Json& value, float length,
               KeyInterpolation fallback, FloatCurve& curve) {
    const std::string where = "curve '" + name + "'";
    if (!reader.Object(value, where, {"interpolation", "keys"})) return false;
    curve.name = name;
    curve.interpolation = fallback;
    if (!ReadInterpolation(reader, value, where, curve.interpolation)) return false;
    const Json* keys = nullptr;
    if (!reader.Array(value, "keys", where, keys, true)) return false;
    // Evaluate would return 0 for a curve without keys, so an empty list is reported here instead
    // of passing as a constant.
    if (keys->empty()) return reader.Fail(where, "has no keys");
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const std::string at = where + " key " + std::to_string(i + 1);
        FloatKey key;
        const float previous = curve.keys.empty() ? 0.0f : curve.keys.back().time;
        if (!ReadKeyTime(reader, (*keys)[i], at, length, previous, key.time)) return false;
        if (!reader.Number((*keys)[i][1], at, key.value)) return false;
        curve.keys.push_back(key);
    }
    return true;
}

// Needs clip.length to be read already, for the range check. Events may stand in any order in the
// file, since Prepare sorts them afterwards.
bool ReadEvents(Reader& reader, const Json& root, AnimationClip& clip) {
    const Json* events = nullptr;
    if (!reader.Array(root, "events", "", events, false)) return false;
    for (std::size_t i = 0; events && i < events->size(); ++i) {
        const std::string where = "event " + std::to_string(i + 1);
        const Json& value = (*events)[i];
        if (!reader.Object(value, where, {"time", "function", "float"})) return false;
        AnimationEvent event;
        // Number accepts an absent field, so without this test a forgotten time would place the
        // event at 0.
        if (!value.contains("time")) return reader.Fail(where, "missing 'time'");
        if (!reader.Number(value, "time", where, event.time)) return false;
        if (event.time < 0.0f || event.time > clip.length) return reader.Fail(where, "time outside the clip");
        if (!reader.String(value, "function", where, event.function, true)) return false;
        // Optional: without "float" the handler's argument stays 0.
        if (!reader.Number(value, "float", where, event.argument)) return false;
        clip.events.push_back(std::move(event));
    }
    return true;
}

// ---- Controllers ------------------------------------------------------------------------

bool ReadParameters(Reader& reader, const Json& root, AnimatorController& controller) {
    const Json* list = nullptr;
    if (!reader.Array(root, "parameters", "", list, false)) return false;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const Json& value = (*list)[i];
        // The item goes by its position until its name is known; later messages use the name.
        std::string where = "parameter " + std::to_string(i + 1);
        AnimatorParameter parameter;
        if (!reader.Named(value, where, parameter.name)) return false;
        where = "parameter '" + parameter.name + "'";
        if (!reader.Object(value, where, {"name", "type", "default"})) return false;
        std::string type;
        if (!reader.String(value, "type", where, type, true)) return false;
        if (type == "float") {
            parameter.type = AnimatorParameterType::Float;
        } else if (type == "int") {
            parameter.type = AnimatorParameterType::Int;
        } else if (type == "bool") {
            parameter.type = AnimatorParameterType::Bool;
        } else if (type == "trigger") {
            parameter.type = AnimatorParameterType::Trigger;
        } else {
            return reader.Fail(where, "type must be float, int, bool or trigger");
        }
        // Every default is stored as a float, whatever the type: numbers as they are, true as 1
        // and false as 0. Triggers take true or false like bools.
        const auto def = value.find("default");
        if (def != value.end()) {
            if (parameter.type == AnimatorParameterType::Float || parameter.type == AnimatorParameterType::Int) {
                if (!reader.Number(*def, Reader::Join(where, "default"), parameter.defaultValue)) return false;
                // Tests how the number is written, not its value: 2 is an integer to the JSON
                // library, while 2.0 is not and is refused.
                if (parameter.type == AnimatorParameterType::Int && !def->is_number_integer()) {
                    return reader.Fail(Reader::Join(where, "default"), "must be a whole number");
                }
            } else {
                if (!def->is_boolean()) return reader.Fail(Reader::Join(where, "default"), "must be true or false");
                parameter.defaultValue = def->get<bool>() ? 1.0f : 0.0f;
            }
        }
        if (controller.FindParameter(parameter.name) >= 0) return reader.Fail(where, "declared twice");
        controller.parameters.push_back(std::move(parameter));
        // Repeated after each push so that name lookups, the next round's duplicate check among
        // them, work on the current list.
        controller.IndexParameters();
    }
    return true;
}

// Turns a parameter name into its index in controller.parameters. An absent field is a success
// that leaves `out` alone, so callers that need a parameter test for the field first.
// ReadParameters must have run before this.
bool ReadParameterName(Reader& reader, const AnimatorController& controller, const Json& object,
                       const char* key, std::string_view where, int& out) {
    std::string name;
    if (!reader.String(object, key, where, name, false)) return false;
    if (name.empty()) return true;
    out = controller.FindParameter(name);
    if (out < 0) return reader.Fail(where, "parameter '" + name + "' is not declared");
    return true;
}

bool ReadCondition(Reader& reader, const AnimatorController& controller, const Json& value,
                   std::string_view where, AnimatorCondition& condition) {
    if (!reader.Object(value, where, {"parameter", "mode", "value"})) return false;
    // Has to come first, because the lookup below would let a condition without a parameter
    // through.
    if (!value.contains("parameter")) return reader.Fail(where, "missing 'parameter'");
    if (!ReadParameterName(reader, controller, value, "parameter", where, condition.parameter)) return false;
    std::string mode;
    if (!reader.String(value, "mode", where, mode, true)) return false;
    // The texts a file may use for each mode. A new mode needs a row here and a mention in the
    // message below.
    static constexpr std::pair<std::string_view, ConditionMode> kModes[] = {
        {"true", ConditionMode::True},       {"false", ConditionMode::False},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual},
    };
    bool known = false;
    for (const auto& [name, m] : kModes) {
        if (mode == name) {
            condition.mode = m;
            known = true;
        }
    }
    if (!known) return reader.Fail(where, "mode must be true, false, greater, less, equals or notEqual");
    // The threshold is optional in every mode and keeps its initial value when "value" is absent.
    return reader.Number(value, "value", where, condition.threshold);
}

// Reads a transition of a state or of the any-state list. The destination becomes an index at
// once, so all states of `layer` must have their names by now, including the ones listed after the
// state this transition leaves.
bool ReadTransition(Reader& reader, const AnimatorController& controller, const AnimatorLayer& layer,
                    const Json& value, std::string_view where, AnimatorTransition& transition) {
    if (!reader.Object(value, where, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"})) {
        return false;
    }
    std::string to;
    if (!reader.String(value, "to", where, to, true)) return false;
    transition.destination = layer.FindState(to);
    if (transition.destination < 0) return reader.Fail(where, "state '" + to + "' does not exist");
    // Assigned before the field is read, so 0.1 is what a transition without "duration" gets. An
    // explicit 0 is kept.
    transition.duration = 0.1f;
    if (!reader.Number(value, "duration", where, transition.duration)) return false;
    if (!reader.Number(value, "offset", where, transition.offset)) return false;
    // The presence of the field is the switch, not its value: an exitTime of 0 still sets
    // hasExitTime.
    if (value.contains("exitTime")) {
        transition.hasExitTime = true;
        if (!reader.Number(value, "exitTime", where, transition.exitTime)) return false;
    }
    if (!reader.Bool(value, "canTransitionToSelf", where, transition.canTransitionToSelf)) return false;
    const Json* conditions = nullptr;
    if (!reader.Array(value, "conditions", where, conditions, false)) return false;
    // An absent list and an empty one both add no conditions.
    for (std::size_t i = 0; conditions && i < conditions->size(); ++i) {
        AnimatorCondition condition;
        if (!ReadCondition(reader, controller, (*conditions)[i],
                           std::string(where) + " condition " + std::to_string(i + 1), condition)) {
            return false;
        }
        transition.conditions.push_back(condition);
    }
    return true;
}

// Looks up the clip named by "clip". On success motion.clip is not null, which ReadState depends
// on when it takes the loop setting from it.
bool ReadMotion(Reader& reader, const ClipResolver& clips, const Json& object, std::string_view where,
                AnimatorMotion& motion) {
    std::string clipName;
    if (!reader.String(object, "clip", where, clipName, true)) return false;
    std::string why;
    // An empty resolver counts as finding nothing. The resolver's own reason goes into the message
    // when it gives one, otherwise "not found".
    motion.clip = clips ? clips(clipName, why) : nullptr;
    if (!motion.clip) return reader.Fail(where, "clip '" + clipName + "': " + (why.empty() ? "not found" : why));
    return true;
}

// Reads all of a state except its transitions. "transitions" is in the allowed fields only so that
// it is not refused here; ReadLayer reads it once every state has a name.
bool ReadState(Reader& reader, const AnimatorController& controller, const ClipResolver& clips,
               const Json& value, std::string_view layerWhere, std::size_t index, AnimatorState& state) {
    std::string where = std::string(layerWhere) + " state " + std::to_string(index + 1);
    if (!reader.Named(value, where, state.name)) return false;
    where = std::string(layerWhere) + " state '" + state.name + "'";
    if (!reader.Object(value, where, {"name", "clip", "blend", "speed", "speedParameter", "loop", "transitions"})) {
        return false;
    }
    const bool hasClip = value.contains("clip");
    const auto blend = value.find("blend");
    // The two flags are equal when both fields are present or both are missing, so exactly one of
    // them gets past this line.
    if (hasClip == (blend != value.end())) return reader.Fail(where, "needs either 'clip' or 'blend'");
    if (hasClip) {
        AnimatorMotion motion;
        if (!ReadMotion(reader, clips, value, where, motion)) return false;
        // A plain clip is stored as a list of one motion, the same shape as a blend.
        state.motions.push_back(std::move(motion));
    } else {
        const std::string at = where + " blend";
        if (!reader.Object(*blend, at, {"parameter", "motions"})) return false;
        // ReadParameterName accepts an absent field, and blendParameter is used as an index just
        // below, so the field has to be there.
        if (!blend->contains("parameter")) return reader.Fail(at, "missing 'parameter'");
        if (!ReadParameterName(reader, controller, *blend, "parameter", at, state.blendParameter)) return false;
        if (controller.parameters[static_cast<std::size_t>(state.blendParameter)].type !=
            AnimatorParameterType::Float) {
            return reader.Fail(at, "blend parameter must be a float");
        }
        const Json* motions = nullptr;
        if (!reader.Array(*blend, "motions", at, motions, true)) return false;
        // Together with the single-clip branch this guarantees at least one motion per state.
        if (motions->empty()) return reader.Fail(at, "has no motions");
        for (std::size_t i = 0; i < motions->size(); ++i) {
            const std::string motionWhere = at + " motion " + std::to_string(i + 1);
            if (!reader.Object((*motions)[i], motionWhere, {"clip", "threshold"})) return false;
            AnimatorMotion motion;
            if (!ReadMotion(reader, clips, (*motions)[i], motionWhere, motion)) return false;
            // Tested separately because Number would quietly keep the initial threshold. The clip
            // is looked up first, so a motion with both problems reports the clip.
            if (!(*motions)[i].contains("threshold")) return reader.Fail(motionWhere, "missing 'threshold'");
            if (!reader.Number((*motions)[i], "threshold", motionWhere, motion.threshold)) return false;
            state.motions.push_back(std::move(motion));
        }
    }
    // The first motion's clip sets the default for the whole state, also in a blend of several.
    // The state's own "loop" then overrides it: a looping clip in a state with "loop": false gives
    // a state that plays once.
    state.loop = state.motions.front().clip->loop;
    if (!reader.Bool(value, "loop", where, state.loop)) return false;
    if (!reader.Number(value, "speed", where, state.speed)) return false;
    if (!ReadParameterName(reader, controller, value, "speedParameter", where, state.speedParameter)) return false;
    // Zero or above means a speed parameter was named; index 0 is a valid parameter, so the test
    // must include it.
    if (state.speedParameter >= 0 &&
        controller.parameters[static_cast<std::size_t>(state.speedParameter)].type != AnimatorParameterType::Float) {
        return reader.Fail(where, "speed parameter must be a float");
    }
    return true;
}

// Fills one layer in two passes over its states: first names, motions and settings, then
// transitions. `controller` must already hold the parameters, because conditions, blends and
// speeds refer to them by index.
bool ReadLayer(Reader& reader, AnimatorController& controller, const ClipResolver& clips, const Json& value,
               std::size_t index, AnimatorLayer& layer) {
    std::string where = "layer " + std::to_string(index + 1);
    if (!reader.Named(value, where, layer.name)) return false;
    where = "layer '" + layer.name + "'";
    if (!reader.Object(value, where,
                       {"name", "weight", "blending", "mask", "ikPass", "defaultState", "states", "anyState"})) {
        return false;
    }
    if (!reader.Number(value, "weight", where, layer.defaultWeight)) return false;
    // Both ends are allowed, so a layer may start at weight 0.
    if (layer.defaultWeight < 0.0f || layer.defaultWeight > 1.0f) return reader.Fail(where, "weight must be in [0, 1]");
    std::string blending;
    if (!reader.String(value, "blending", where, blending, false)) return false;
    // "override" and an absent field both leave layer.blending at its initial value; other texts
    // fail.
    if (blending == "additive") {
        layer.blending = LayerBlending::Additive;
    } else if (!blending.empty() && blending != "override") {
        return reader.Fail(where, "blending must be \"override\" or \"additive\"");
    }
    if (!reader.Bool(value, "ikPass", where, layer.ikPass)) return false;
    const Json* mask = nullptr;
    if (!reader.Array(value, "mask", where, mask, false)) return false;
    for (std::size_t i = 0; mask && i < mask->size(); ++i) {
        // Checked by hand, since the elements have no field name for Reader::String to look up.
        if (!(*mask)[i].is_string()) return reader.Fail(where + " mask", "must be a list of bone names");
        layer.mask.push_back((*mask)[i].get<std::string>());
    }
    const Json* states = nullptr;
    if (!reader.Array(value, "states", where, states, true)) return false;
    if (states->empty()) return reader.Fail(where, "has no state");
    // Sized once, before reading, so the index of a state in the layer equals its index in the
    // JSON list. The second pass relies on that to match each state with its transitions.
    layer.states.resize(states->size());
    for (std::size_t i = 0; i < states->size(); ++i) {
        if (!ReadState(reader, controller, clips, (*states)[i], where, i, layer.states[i])) return false;
        // Counts on FindState giving the first state of that name: a second "Idle" at index 3,
        // after one at index 0, finds 0 instead of 3 and is refused.
        if (layer.FindState(layer.states[i].name) != static_cast<int>(i)) {
            return reader.Fail(where + " state '" + layer.states[i].name + "'", "declared twice");
        }
    }
    // Transitions name states that may come later in the list, so they are read second.
    for (std::size_t i = 0; i < states->size(); ++i) {
        // The list no longer changes size here, so the reference stays valid while transitions are
        // added to the state.
        AnimatorState& state = layer.states[i];
        const std::string stateWhere = where + " state '" + state.name + "'";
        const Json* transitions = nullptr;
        if (!reader.Array((*states)[i], "transitions", stateWhere, transitions, false)) return false;
        for (std::size_t t = 0; transitions && t < transitions->size(); ++t) {
            AnimatorTransition transition;
            if (!ReadTransition(reader, controller, layer, (*transitions)[t],
                                stateWhere + " transition " + std::to_string(t + 1), transition)) {
                return false;
            }
            // Added in file order and only after a complete read.
            state.transitions.push_back(std::move(transition));
        }
    }
    // Any-state transitions go through the same reader as a state's own, with one extra rule
    // applied afterwards.
    const Json* anyState = nullptr;
    if (!reader.Array(value, "anyState", where, anyState, false)) return false;
    for (std::size_t t = 0; anyState && t < anyState->size(); ++t) {
        AnimatorTransition transition;
        const std::string at = where + " any-state transition " + std::to_string(t + 1);
        if (!ReadTransition(reader, controller, layer, (*anyState)[t], at, transition)) return false;
        // Refused after reading, because ReadTransition accepts "exitTime" for both kinds and only
        // records that it was present.
        if (transition.hasExitTime) return reader.Fail(at, "an any-state transition has no exit time");
        layer.anyStateTransitions.push_back(std::move(transition));
    }
    std::string defaultState;
    if (!reader.String(value, "defaultState", where, defaultState, false)) return false;
    // Without the field, layer.defaultState keeps its initial value. A name that is given must
    // match one of the states read above.
    if (!defaultState.empty()) {
        layer.defaultState = layer.FindState(defaultState);
        if (layer.defaultState < 0) return reader.Fail(where, "default state '" + defaultState + "' does not exist");
    }
    return true;
}

}  // namespace

// Returns null with `error` set at the first problem, so a half-read clip does not reach the
// caller. `clipName` becomes the clip's name, while `label` only heads the messages.
std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string_view clipName,
                                                  std::string_view label, std::string& error) {
    Reader reader(label, error);
    Json root;
    if (!ParseJson(text, reader, root)) return nullptr;
    if (!reader.Object(root, "", {"length", "loop", "interpolation", "bones", "curves", "events"})) return nullptr;
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::string(clipName);
    // The comma runs Fail for its message and then yields the null pointer, since Fail itself
    // returns a bool.
    if (!root.contains("length")) return reader.Fail("", "missing 'length'"), nullptr;
    if (!reader.Number(root, "length", "", clip->length)) return nullptr;
    // Comes before bones, curves and events, whose times are all checked against this length.
    if (clip->length <= 0.0f) return reader.Fail("length", "must be above 0"), nullptr;
    if (!reader.Bool(root, "loop", "", clip->loop)) return nullptr;
    // Read before the bones and curves because it is the fallback for those that set no
    // interpolation of their own.
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    if (!ReadInterpolation(reader, root, "", interpolation)) return nullptr;
    if (const auto bones = root.find("bones"); bones != root.end()) {
        if (!bones->is_object()) return reader.Fail("bones", "must be an object of bone names"), nullptr;
        // nlohmann::json keeps object members sorted by key, so the tracks follow the order of the
        // bone names rather than that of the file. The curves below do the same.
        for (const auto& item : bones->items()) {
            BoneTrack track;
            if (!ReadTrack(reader, item.key(), item.value(), clip->length, interpolation, track)) return nullptr;
            clip->tracks.push_back(std::move(track));
        }
    }
    if (const auto curves = root.find("curves"); curves != root.end()) {
        if (!curves->is_object()) return reader.Fail("curves", "must be an object of curve names"), nullptr;
        for (const auto& item : curves->items()) {
            FloatCurve curve;
            if (!ReadCurve(reader, item.key(), item.value(), clip->length, interpolation, curve)) return nullptr;
            clip->curves.push_back(std::move(curve));
        }
    }
    if (!ReadEvents(reader, root, *clip)) return nullptr;
    // Has to follow the reading: it sorts the events and samples the tracks at time 0 for the
    // additive references.
    clip->Prepare();
    return clip;
}

// Parses a controller and ties it to its clips through `clips`, which is asked once for each
// motion by name. One clip that cannot be found fails the whole controller, and the caller gets
// null with the reason in `error`.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text,
                                                            std::string_view controllerName,
                                                            std::string_view label, const ClipResolver& clips,
                                                            std::string& error) {
    Reader reader(label, error);
    Json root;
    if (!ParseJson(text, reader, root)) return nullptr;
    if (!reader.Object(root, "", {"parameters", "layers"})) return nullptr;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = std::string(controllerName);
    // Must precede the layers, which turn parameter names into indices and check some of their
    // types.
    if (!ReadParameters(reader, root, *controller)) return nullptr;
    const Json* layers = nullptr;
    if (!reader.Array(root, "layers", "", layers, true)) return nullptr;
    if (layers->empty()) return reader.Fail("layers", "has no layer"), nullptr;
    // Created up front and filled in place, so layers keep the order of the file.
    controller->layers.resize(layers->size());
    for (std::size_t i = 0; i < layers->size(); ++i) {
        if (!ReadLayer(reader, *controller, clips, (*layers)[i], i, controller->layers[i])) return nullptr;
    }
    std::string why;
    // Runs on the complete controller. Its reason is collected in a separate text and passed
    // through Fail, so that it gets the file label like the other messages.
    if (!controller->Build(why)) return reader.Fail("", why), nullptr;
    return controller;
}

}  // namespace tess
