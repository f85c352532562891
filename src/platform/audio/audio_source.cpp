/*
 * Holds the playback state of a source and keeps the audio service's lists of sources and
 * listeners current. Play, Stop and PlayOneShot just set up positions and voices; the mixer reads
 * and advances them later. A clip comes either by name, looked up when played, or directly through
 * SetClip.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_service.h"
#include "platform/core/engine_context.h"

namespace tess {

namespace {

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 3.0f;
// One source never stacks more than this many one-shots: rapid fire drops the oldest.
constexpr std::size_t kMaxOneShots = 16;

}  // namespace

void AudioSource::VisitFields(FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("volume", volume_);
    v.Field("pitch", pitch_);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("mute", mute);
    v.Field("spatialBlend", spatialBlend);
    v.Field("minDistance", minDistance);
    v.Field("maxDistance", maxDistance);
}

void AudioSource::OnEnable() {
    // VisitFields exposes volume_ and pitch_ past their setters, so they are passed through them
    // here: a pitch of 10 becomes 3.
    SetVolume(volume_);
    SetPitch(pitch_);
    if (AudioService* audio = AudioOf(Context())) audio->AddSource(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioService* audio = AudioOf(Context())) audio->RemoveSource(*this);
}

bool AudioSource::ResolveClip() {
    // The resolved clip is reused while its name still matches, so a changed `clip` takes effect
    // at the next Play. A clip given through SetClip needs no library entry.
    if (clip_ && (clip.empty() || clip_->name == clip)) return true;
    if (clip.empty()) return false;
    const AudioService* audio = Context().Service<AudioService>();
    if (!audio) return false;
    clip_ = audio->Clips().Find(clip);
    return clip_ != nullptr;
}

void AudioSource::Play() {
    // An empty clip must not start: the mixer skips it without ending it, so it would count as
    // playing until stopped.
    if (!ResolveClip() || clip_->samples.empty()) return;
    position_ = 0.0;
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0.0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(AudioClipPtr shot, float volumeScale) {
    if (!shot || shot->samples.empty() || !IsFinite(volumeScale)) return;
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back({std::move(shot), 0.0, Clamp01(volumeScale)});
}

bool AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    const AudioService* audio = Context().Service<AudioService>();
    AudioClipPtr shot = audio ? audio->Clips().Find(clipName) : nullptr;
    if (!shot) return false;
    PlayOneShot(std::move(shot), volumeScale);
    return true;
}

void AudioSource::SetClip(AudioClipPtr newClip) {
    // Ends the main clip but leaves one-shots running; the new clip sounds after the next Play.
    clip_ = std::move(newClip);
    clip = clip_ ? clip_->name : std::string();
    playing_ = false;
    position_ = 0.0;
}

double AudioSource::Time() const {
    if (!clip_ || clip_->sampleRate <= 0) return 0.0;
    return position_ / clip_->sampleRate;
}

void AudioSource::SetVolume(float value) {
    if (IsFinite(value)) volume_ = Clamp01(value);
}

void AudioSource::SetPitch(float value) {
    if (IsFinite(value)) pitch_ = Clamp(value, kMinPitch, kMaxPitch);
}

void AudioListener::OnEnable() {
    if (AudioService* audio = AudioOf(Context())) audio->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioService* audio = AudioOf(Context())) audio->RemoveListener(*this);
}

}  // namespace tess
