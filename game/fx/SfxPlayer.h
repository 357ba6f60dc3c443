// A pooled one-shot sound player (template "SfxPlayer"): fetches a clip by its
// sound key from the catalogue, plays it (after an optional delay, at an
// optional random pitch) and hands itself back to the pool when the clip is
// over, counted from the call to Play.
#pragma once
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace quorvane {

class SfxPlayer : public engine::Component {
public:
    static constexpr const char* kPoolKey = "SfxPlayer";
    // Seconds the player stays after its clip's length before the hand-back.
    static constexpr float kTailSeconds = 0.2f;

    std::string sfxKey;  // the clip being played; empty when idle
    float delay = 0;
    engine::Ref<engine::AudioSource> m_AudioSource;  // designer-set
    // Tested each frame while the clip plays; when true the player stops and hands itself back.
    std::function<bool(SfxPlayer*)> skipCondition;

    engine::AudioSource* audioSource() const { return m_AudioSource.Get(); }

    // pitch := a uniform random value in [minValue, maxValue].
    void SetRandomPitch(float minValue, float maxValue);
    void Play(const std::string& sfxKey, float delay, std::function<bool(SfxPlayer*)> skipCondition);
    // Key, clip, pitch and condition back to idle; the player goes back to the pool.
    void DestroySelf();

    void VisitFields(engine::Fields& f) override;

private:
    engine::Routine DelayedStart();
    engine::Routine HandBack(float countdown);
    void StartSource();
};

}  // namespace quorvane
