// Sound players and the audio manager's mixer; one-time and target-seeking
// effects; the gold and score particles of the game UI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameSettingManager.h"
#include "game/fx/Fx_OneTime.h"
#include "game/fx/Fx_ParticleTarget.h"
#include "game/fx/SfxPlayer.h"
#include "game/gameplay/Unit_v2.h"
#include "game/screens/UserGoldUI.h"
#include "tests/game/gameplay/support/GameplayFixture.h"

namespace {

using engine::Vector3;
using quorvane::AudioManager;
using quorvane::Fx_OneTime;
using quorvane::Fx_ParticleTarget;
using quorvane::ResourceManager;
using quorvane::SfxPlayer;
using quorvane::SpawnMaster;
using quorvane::UIManager_Game;

// Every test here works on the fixture's simulated clock: Frames(n) steps single frames, and
// Seconds(t) runs a span of game time. Sounds and effects are pooled objects, so the tests read
// "in use" as an active object and "handed back" as an inactive one, and a pointer to a player or
// effect can still be read after it has gone idle.
class FxTest : public gameplay_test::GameplayFixture {
protected:
    // The search has to include inactive objects, then drop them by activeSelf; the total without
    // that filter is what shows whether the pool grew or reused a player.
    std::vector<SfxPlayer*> ActivePlayers() {
        std::vector<SfxPlayer*> out;
        for (SfxPlayer* p : scene().FindComponents<SfxPlayer>(true))
            if (p->gameObject()->activeSelf()) out.push_back(p);
        return out;
    }
    // Returns -1 for a key without a clip, so a test that asserts a length above 0 stops there
    // instead of computing its waits from a bogus length.
    static float ClipLength(const std::string& key) {
        const engine::AudioClip* clip = ResourceManager::GetAudioClip(key);
        return clip ? clip->length : -1.f;
    }
    // A coin stream of `count` from the origin to `target`, its particles
    // standing still until they are steered.
    Fx_ParticleTarget* Stream(engine::GameObject* target, int count, std::vector<Vector3>* arrivals,
                              bool nonTargeting = false) {
        Fx_ParticleTarget* fx = nullptr;
        // EXPECT_TRUE is used because the ASSERT macros return without a value and can't stand in
        // a function that returns a pointer; the null check below covers the failure, and callers
        // get nullptr.
        EXPECT_TRUE(SpawnMaster::TrySpawnFx("Fx_TakeGoldParticle", {0, 0, 0}, 0, fx));
        if (!fx) return nullptr;
        // With no start speed and no emission radius, a particle stays exactly where it was
        // emitted, so any change of position can be put down to steering.
        fx->MainPs()->main.startSpeed = {0, 0};
        fx->MainPs()->shape.radius = 0;
        // The callback keeps the raw pointer to the caller's vector, so that vector must live for
        // as long as the effect can still report arrivals. 0.05 is the time in seconds between two
        // emitted particles.
        fx->SetFx(target, count, 0.05f, nonTargeting, [arrivals](Vector3 at) { arrivals->push_back(at); });
        fx->Play();
        return fx;
    }
    engine::GameObject* Target(Vector3 at) {
        engine::GameObject* o = scene().CreateObject("target");
        o->transform().SetPosition(at);
        return o;
    }
};

// A player is kept for the clip length plus a 0.2 s tail. The test looks 0.03 s before that
// moment, when both are still out, and again 0.02 s after it, when both must be back.
TEST_F(FxTest, TwoSoundsInOneFrameUseTwoPlayersAndBothGoBackAfterTheClipAndATail) {
    const float length = ClipLength("Btn_Click_1");
    ASSERT_GT(length, 0);
    // 0.98 and 1.02 bound the pitch chosen for the sound, which is why the loop below checks a
    // range and not one value.
    AudioManager::PlaySfx("Btn_Click_1", 0.98f, 1.02f, 0);
    AudioManager::PlaySfx("Btn_Click_1", 0.98f, 1.02f, 0);
    std::vector<SfxPlayer*> players = ActivePlayers();
    ASSERT_EQ(players.size(), 2u);
    for (SfxPlayer* p : players) {
        EXPECT_TRUE(p->audioSource()->isPlaying());
        EXPECT_GE(p->audioSource()->pitch, 0.98f);
        EXPECT_LE(p->audioSource()->pitch, 1.02f);
    }
    ASSERT_EQ(audio->Played().size(), 2u);
    Seconds(length + 0.2f - 0.03f);
    EXPECT_EQ(ActivePlayers().size(), 2u);
    Seconds(0.05f);
    EXPECT_TRUE(ActivePlayers().empty());
    // The pointers collected earlier are still good because a player is deactivated, not
    // destroyed. The pitch must return to 1, or the varied pitch of this sound would carry over to
    // the next user of the player.
    for (SfxPlayer* p : players) {  // back to idle
        EXPECT_EQ(p->sfxKey, "");
        EXPECT_EQ(p->audioSource()->clip(), nullptr);
        EXPECT_EQ(p->audioSource()->pitch, 1.f);
    }
    AudioManager::PlaySfx("Btn_Click_1");
    EXPECT_EQ(ActivePlayers().size(), 1u);  // from the pool again
    // Counts idle players too: the third sound took one of the two existing players, so the total
    // stays at two.
    EXPECT_EQ(scene().FindComponents<SfxPlayer>(true).size(), 2u);
}

TEST_F(FxTest, WithEffectsSwitchedOffTheGroupIsSilentAndPlayersStillRun) {
    // The argument means "off": true drops the group to -80 dB, and false brings it back to 0 dB.
    audio->OnChangedSFX(true);
    EXPECT_EQ(audio->GetMixerParameter("SFXVolume"), -80.f);
    AudioManager::PlaySfx("Boss_Hit_1", 0.98f, 1.02f, 0);
    ASSERT_EQ(ActivePlayers().size(), 1u);
    // At -80 dB the gain is expected to be exactly 0, not merely very small, while the source
    // itself keeps running. Muting happens in the mixer, so the player's timing and its return to
    // the pool do not depend on the switch.
    EXPECT_EQ(ActivePlayers()[0]->audioSource()->EffectiveGain(), 0.f);
    EXPECT_TRUE(ActivePlayers()[0]->audioSource()->isPlaying());
    Seconds(ClipLength("Boss_Hit_1") + 0.25f);
    EXPECT_TRUE(ActivePlayers().empty());
    audio->OnChangedSFX(false);
    EXPECT_EQ(audio->GetMixerParameter("SFXVolume"), 0.f);
}

TEST_F(FxTest, TheMusicSwitchMovesOnlyTheMusicVolume) {
    engine::GameObject* o = scene().CreateObject("BGM");
    // The source is set up while its object is inactive, so that playOnAwake takes effect at
    // SetActive(true) below, with the clip, the mixer group and the loop flag already in place.
    o->SetActive(false);
    auto* music = o->AddComponent<engine::AudioSource>();
    music->clipName = "Audio/Music/bgm_loop";
    music->outputAudioMixerGroup = "Audio/GameMixer/Music";
    music->loop = true;
    music->playOnAwake = true;
    o->SetActive(true);
    ASSERT_TRUE(music->isPlaying());
    const engine::AudioClip* clip = music->clip();
    Seconds(1);
    audio->OnChangedBGM(true);
    EXPECT_EQ(audio->GetMixerParameter("BGMVolume"), -80.f);
    EXPECT_EQ(music->EffectiveGain(), 0.f);
    Seconds(1);
    audio->OnChangedBGM(false);
    EXPECT_EQ(audio->GetMixerParameter("BGMVolume"), 0.f);
    EXPECT_EQ(music->EffectiveGain(), 1.f);
    EXPECT_TRUE(music->isPlaying());  // never stopped or restarted
    EXPECT_EQ(music->clip(), clip);
    // One second audible plus one second muted gives a position of about 2 s, so playback went on
    // during the mute. A restart on unmuting would read close to 0.
    EXPECT_NEAR(music->time(), 2.f, 0.05f);
    EXPECT_EQ(audio->GetMixerParameter("SFXVolume"), 0.f);
}

TEST_F(FxTest, SetSFXVolumeMapsZeroToOneOntoMinus80To0Decibels) {
    const struct {
        float volume;
        float db;
    } cases[] = {{0.5f, -40}, {0, -80}, {1, 0}, {2, 0}, {-1, -80}, {0.25f, -60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        AudioManager::SetSFXVolume(c.volume, false);
        EXPECT_FLOAT_EQ(audio->GetMixerParameter("SFXVolume"), c.db);
    }
    // Sets a known starting point of -40 dB without a tween, so that the tweened change after it
    // has a range to cross.
    AudioManager::SetSFXVolume(0.5f, false);
    AudioManager::SetSFXVolume(2, true);  // tweened to 0 dB over 1.5 s
    // The tweened call leaves the parameter untouched until time passes; a jump here would mean
    // that the tween was skipped.
    EXPECT_FLOAT_EQ(audio->GetMixerParameter("SFXVolume"), -40);
    Seconds(0.75f);
    const float half = audio->GetMixerParameter("SFXVolume");
    // Halfway through the 1.5 s the value only has to lie strictly between both ends, so the test
    // does not tie the tween to a certain easing curve.
    EXPECT_GT(half, -40);
    EXPECT_LT(half, 0);
    Seconds(0.8f);
    EXPECT_FLOAT_EQ(audio->GetMixerParameter("SFXVolume"), 0);
}

// The time until hand-back runs from the call and not from the start of the sound. With a delay of
// 0.5 s and a tail of 0.2 s, the player leaves at length + 0.2, so the sound is heard for length +
// 0.2 - 0.5 = length - 0.3 s.
TEST_F(FxTest, ADelayedSoundIsCutShortByItsDelayBeyondTheTail) {
    const float length = ClipLength("Lose_1");
    // A clip longer than 0.6 s leaves more than 0.3 s of audible sound, enough for the check at
    // 0.55 s to find it still playing.
    ASSERT_GT(length, 0.6f);
    AudioManager::PlaySfx("Lose_1", 0.5f);
    ASSERT_EQ(ActivePlayers().size(), 1u);
    SfxPlayer* player = ActivePlayers()[0];
    engine::AudioSource* source = player->audioSource();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio->Played().empty());  // counted when it starts
    // The two waits bracket the 0.5 s delay: silent at 0.45 s, playing at 0.55 s.
    Seconds(0.45f);
    EXPECT_FALSE(source->isPlaying());
    Seconds(0.1f);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(audio->Played().size(), 1u);
    EXPECT_EQ(audio->Played()[0].key, "Lose_1");
    // Handed back at clip length + 0.2 s after the call: heard for length - 0.3 s at most.
    float heard = 0;
    while (player->gameObject()->activeSelf()) {
        // Read before the frame is stepped, because the step that hands the player back also stops
        // its source. The last reading can therefore be about a frame short, which is why the
        // lower tolerance below is wider than the upper one.
        heard = source->time();
        Frames(1);
    }
    EXPECT_FALSE(source->isPlaying());
    EXPECT_LE(heard, length - 0.3f + 0.02f);
    EXPECT_GE(heard, length - 0.3f - 0.04f);
}

TEST_F(FxTest, AnUnknownKeyHandsThePlayerBackAtOnceAndASkipConditionCutsASoundShort) {
    AudioManager::PlaySfx("No_Such_Sound", 0.98f, 1.02f, 0);
    // No frame has run since the call, so the player must be given back within PlaySfx itself, and
    // the unknown key must not enter the list of played sounds.
    EXPECT_TRUE(ActivePlayers().empty());
    EXPECT_TRUE(audio->Played().empty());

    SfxPlayer* player = nullptr;
    // The player is taken from the pool by hand because this test needs to pass its own skip
    // condition to Play.
    ASSERT_TRUE(SpawnMaster::TrySpawnComponent(SfxPlayer::kPoolKey, {0, 0, 0}, 0, player));
    bool skip = false;
    player->Play("Boss_Die_1", 0, [&skip](SfxPlayer*) { return skip; });
    // While the condition is false the sound runs on as usual; once it turns true, a single frame
    // is enough to stop the source and hand the player back.
    Frames(5);
    EXPECT_TRUE(player->gameObject()->activeSelf());
    skip = true;
    Frames(1);
    EXPECT_FALSE(player->gameObject()->activeSelf());
    EXPECT_FALSE(player->audioSource()->isPlaying());
}

TEST_F(FxTest, TheRecentSoundsKeepTheLast32OldestFirst) {
    // Of 40 sounds the first 39 share a key and the last one differs, so the key at each end of
    // the list tells its order. With 32 kept, the first 8 fall out and the front is the ninth
    // call.
    for (int i = 0; i < 40; ++i) AudioManager::PlaySfx(i < 39 ? "Btn_Click_1" : "Gold_Hit_1");
    ASSERT_EQ(audio->Played().size(), AudioManager::kRecentKept);
    EXPECT_EQ(audio->Played().back().key, "Gold_Hit_1");
    EXPECT_EQ(audio->Played().front().key, "Btn_Click_1");
}

TEST_F(FxTest, AOneTimeEffectStartsItsParticlesOneFrameAfterPlay) {
    Fx_OneTime* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_Hit", {2, 3, 0}, 0, fx));
    ASSERT_TRUE(fx->MainPs());
    fx->Play();
    // Play only begins the sequence; the particle system must not emit until the next frame has
    // run.
    EXPECT_FALSE(fx->MainPs()->IsEmitting());
    Frames(1);
    EXPECT_TRUE(fx->MainPs()->IsEmitting());
    EXPECT_GT(fx->MainPs()->particleCount(), 0);
    // Particles may start a little away from the effect, so x is compared with the spawn position
    // of 2 within half a unit.
    EXPECT_NEAR(fx->MainPs()->WorldPosition(fx->MainPs()->LiveParticles()[0]).x, 2, 0.5f);
    Seconds(fx->duration + 0.05f);
    EXPECT_FALSE(fx->gameObject()->activeSelf());  // back in the pool
}

TEST_F(FxTest, AOneTimeEffectPlayedAgainTakesTheCopyTheLastOneHandedBack) {
    // A boss dies at every stage: each death effect must not leave one more idle copy behind.
    ASSERT_TRUE(quorvane::Unit_v2::PlayOneTimeFx("Fx_Die", {1, 2, 0}));
    Fx_OneTime* first = scene().FindComponent<Fx_OneTime>();
    ASSERT_TRUE(first);
    // Taken once the first copy exists, so any further object created by the replays below would
    // raise the count.
    const size_t objects = scene().ObjectCount();
    // The full life of the effect is its start delay, running time and destroy delay added up; 0.2
    // s more covers the frames lost between these phases.
    Seconds(first->startDelay + first->duration + first->destroyDelay + 0.2f);
    ASSERT_FALSE(first->gameObject()->activeSelf());  // handed back
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(quorvane::Unit_v2::PlayOneTimeFx("Fx_Die", {3, 4, 0}));
        // The same pointer becoming active again proves the reuse, and the position check after it
        // shows that the reused copy was moved to the new spawn point.
        EXPECT_TRUE(first->gameObject()->activeSelf());
        EXPECT_NEAR(first->transform().Position().x, 3, 1e-5f);
        Frames(1);
        EXPECT_TRUE(first->MainPs()->IsEmitting());  // it plays again
        Seconds(first->startDelay + first->duration + first->destroyDelay + 0.2f);
        EXPECT_FALSE(first->gameObject()->activeSelf());
    }
    EXPECT_EQ(scene().ObjectCount(), objects);
    // Exactly one idle copy must be waiting under this key. Two entries would mean a second copy
    // was made or the same one was handed back twice.
    EXPECT_EQ(SpawnMaster::Instance()->objectPool->pool["Fx_Die"].size(), 1u);
}

TEST_F(FxTest, ASkipConditionEndsAOneTimeEffectsWaitsAtOnce) {
    Fx_OneTime* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_Die", {0, 0, 0}, 0, fx));
    // Both waits are far longer than the test runs, so only the skip condition can end them.
    fx->startDelay = 5;
    fx->duration = 5;
    bool skip = false;
    fx->skipCondition = [&skip](Fx_OneTime*) { return skip; };
    fx->Play();
    Seconds(1);
    EXPECT_FALSE(fx->MainPs()->IsEmitting());
    // The flag stays true from here on, yet the phases are not jumped over together: each wait
    // checks the condition for itself, so the effect moves on by one phase per frame and still
    // starts its particles on the way.
    skip = true;
    Frames(1);  // the start delay ends
    EXPECT_TRUE(fx->MainPs()->IsEmitting());
    Frames(1);  // and the running time too
    EXPECT_FALSE(fx->IsPlaying());
    Frames(1);  // handed back after its destroy delay of 0
    EXPECT_FALSE(fx->gameObject()->activeSelf());
}

TEST_F(FxTest, ACoinStreamEmitsInTurnSteersOnlyGrownParticlesAndEndsInThePool) {
    std::vector<Vector3> arrivals;
    engine::GameObject* target = Target({3, 8, 0});
    Fx_ParticleTarget* fx = Stream(target, 5, &arrivals);
    ASSERT_TRUE(fx);
    engine::ParticleSystem* ps = fx->MainPs();
    // The particle limit equals the requested count, so the stream can't let out more coins than
    // were asked for.
    EXPECT_EQ(ps->main.maxParticles, 5);
    std::vector<int> counts;
    bool steeredYoung = false;
    int frames = 0;
    // The cap of 600 frames keeps a stream that never ends from hanging the test; the checks after
    // the loop then fail instead.
    while (fx->gameObject()->activeSelf() && frames < 600) {
        Frames(1);
        ++frames;
        if (frames <= 14) counts.push_back(ps->particleCount());
        // A particle's age is its start lifetime minus what remains. Below secondDelay it must
        // still sit exactly at the origin, and the 1e-4 margin keeps rounding at the boundary from
        // counting as early steering.
        for (const engine::Particle& p : ps->LiveParticles())
            if (p.startLifetime - p.remainingLifetime < fx->secondDelay - 1e-4f && !(p.position == Vector3{0, 0, 0}))
                steeredYoung = true;
    }
    // one particle every 0.05 s (every third frame)
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}));
    EXPECT_FALSE(steeredYoung);
    ASSERT_EQ(arrivals.size(), 5u);
    // Exact equality holds because a particle is set onto the destination in its last step and
    // doesn't stop somewhere near it.
    for (const Vector3& at : arrivals) EXPECT_EQ(at, Vector3(3, 8, 0));
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    // 72 frames are 1.2 s at 60 frames per second; the upper bound of 150 frames is 2.5 s for
    // emission, growth and flight together.
    EXPECT_GT(frames, 72);  // nothing arrives before the first particle is 1.2 s old
    EXPECT_LT(frames, 150);
}

TEST_F(FxTest, SteeredParticlesStandStillWhileTheClockIsPausedAndTheEffectWaits) {
    std::vector<Vector3> arrivals;
    // The target is 30 units away so that the first particle is still on its way when the clock is
    // paused.
    Fx_ParticleTarget* fx = Stream(Target({0, 30, 0}), 3, &arrivals);
    Seconds(1.3f);  // the first particle is being steered
    engine::ParticleSystem* ps = fx->MainPs();
    ASSERT_GT(ps->particleCount(), 0);
    ASSERT_GT(ps->LiveParticles()[0].position.y, 0);
    // A copy is needed because the live list is the system's own and would change along with the
    // particles it is compared to.
    const std::vector<engine::Particle> before(ps->LiveParticles().begin(), ps->LiveParticles().end());
    // With a time scale of 0 frames still run but no game time passes, so positions are compared
    // exactly, and neither an arrival nor the end of the effect may occur.
    engine::Time::SetTimeScale(0);
    Frames(120);
    ASSERT_EQ(ps->particleCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps->LiveParticles()[i].position, before[i].position);
    EXPECT_TRUE(fx->gameObject()->activeSelf());
    EXPECT_TRUE(arrivals.empty());
    engine::Time::SetTimeScale(1);
    Seconds(3);
    EXPECT_EQ(arrivals.size(), 3u);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
}

TEST_F(FxTest, AParticleExactlyOneStepAwayMovesOntoTheDestinationAndArrivesNextFrame) {
    std::vector<Vector3> arrivals;
    engine::GameObject* target = Target({0, 100, 0});
    Fx_ParticleTarget* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_TakeGoldParticle", {0, 0, 0}, 0, fx));
    fx->MainPs()->main.startSpeed = {0, 0};
    fx->secondDelay = 0.1f;
    // Without acceleration the step length is constant, which lets the test place a particle
    // exactly one step from its destination.
    fx->particleAccelation = 0;  // every step is particleStartSpeed x frame time
    fx->SetFx(target, 1, 0.05f, false, [&arrivals](Vector3 at) { arrivals.push_back(at); });
    fx->Play();
    // Longer than the shortened secondDelay of 0.1 s, so steering has begun, while a target 100
    // units away can't have been reached.
    Seconds(0.3f);  // being steered towards the far target
    engine::ParticleSystem* ps = fx->MainPs();
    ASSERT_EQ(ps->particleCount(), 1);
    const float step = fx->particleStartSpeed * engine::Time::deltaTime();
    target->transform().SetPosition({0, 5, 0});
    // An existing particle is copied and written back with just its position changed, so its age
    // still marks it as ready for steering.
    engine::Particle p = ps->LiveParticles()[0];
    p.position = {-step, 5, 0};
    ps->SetParticles(std::span<const engine::Particle>(&p, 1), 1);
    // A distance equal to one step is the boundary case: the particle moves the whole way but is
    // not yet reported. The next frame finds it at distance zero, calls the arrival callback and
    // removes it.
    Frames(1);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->LiveParticles()[0].position, Vector3(0, 5, 0));
    EXPECT_TRUE(arrivals.empty());
    Frames(1);
    EXPECT_EQ(arrivals, (std::vector<Vector3>{{0, 5, 0}}));
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(FxTest, AMovingTargetIsFollowedUnlessTheEffectIsNonTargeting) {
    for (bool nonTargeting : {false, true}) {
        SCOPED_TRACE(nonTargeting ? "non-targeting" : "targeting");
        std::vector<Vector3> arrivals;
        engine::GameObject* target = Target({4, 6, 0});
        Fx_ParticleTarget* fx = Stream(target, 2, &arrivals, nonTargeting);
        // The target moves while the coins are still too young to be steered. A non-targeting
        // effect must therefore have stored its destination earlier, and not when steering begins.
        Seconds(0.5f);
        target->transform().SetPosition({-5, 9, 0});
        Seconds(3);
        ASSERT_EQ(arrivals.size(), 2u);
        // Following sends both coins to the target's new place at (-5, 9); non-targeting sends
        // them to (4, 6), where the target stood at SetFx.
        for (const Vector3& at : arrivals) EXPECT_EQ(at, nonTargeting ? Vector3(4, 6, 0) : Vector3(-5, 9, 0));
        EXPECT_FALSE(fx->gameObject()->activeSelf());
    }
}

TEST_F(FxTest, TheEndCallbackRunsAndADestroyDelayHoldsTheHandBack) {
    std::vector<Vector3> arrivals;
    Fx_ParticleTarget* fx = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnFx("Fx_TakeScoreParticle", {0, 0, 0}, 0, fx));
    fx->destroyDelay = 0.5f;
    fx->SetFx(Target({0, 5, 0}), 1, 0.05f, false, [&](Vector3 at) { arrivals.push_back(at); });
    int ended = 0;
    fx->Play([&ended](Fx_ParticleTarget*) { ++ended; });
    while (arrivals.empty()) Frames(1);
    // The end callback comes shortly after the last arrival, not in the same step, so two frames
    // are allowed for it.
    Frames(2);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(fx->gameObject()->activeSelf());  // waiting out destroyDelay
    Seconds(0.5f);
    EXPECT_FALSE(fx->gameObject()->activeSelf());
    // Checked again after the hand-back, since the callback must run once for the whole effect and
    // not a second time when the object is returned.
    EXPECT_EQ(ended, 1);
}

TEST_F(FxTest, StopIsNotSupportedByATargetEffectAndSaysSo) {
    std::vector<std::string> lines;
    engine::Log::SetEnabled(true);
    // The sink receives a string_view, so the text is copied into a string to remain valid after
    // the call.
    engine::Log::SetSink([&lines](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    std::vector<Vector3> arrivals;
    Fx_ParticleTarget* fx = Stream(Target({0, 5, 0}), 2, &arrivals);
    fx->Stop();
    // The sink refers to a local vector, so it is removed before that vector goes away, and before
    // the frames below could add further lines.
    engine::Log::SetSink({});
    // The sink was in place before the stream was made, so this also requires that spawning and
    // starting it logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Fx_ParticleTarget에서 사용되지 않은 함수(Stop)를 호출함. 확인 바람.");
    Seconds(3);  // it goes on as if nothing was called
    EXPECT_EQ(arrivals.size(), 2u);
}

TEST_F(FxTest, GoldParticlesLandOnTheCounterOneByOneWorthOneOrFive) {
    quorvane::UserGoldUI* gold = ui->UserGoldUI();
    ASSERT_TRUE(gold);
    gold->SetData(100);
    gold->UpdateUI(false);
    // Idle effects are included, so this comparison shows that amounts of zero or less do not
    // create an effect object.
    const int effectsBefore = static_cast<int>(scene().FindComponents<Fx_ParticleTarget>(true).size());
    ui->ShowTakeGoldParticle({0, 0, 0}, 0);
    ui->ShowTakeGoldParticle5({0, 0, 0}, -3);
    EXPECT_EQ(static_cast<int>(scene().FindComponents<Fx_ParticleTarget>(true).size()), effectsBefore);

    // Three coins worth 1 and two worth 5 add 3 + 10 to the starting 100, hence 113 below, with
    // five hit sounds because a sound belongs to a coin and not to its worth.
    ui->ShowTakeGoldParticle({1, 0, 0}, 3);
    ui->ShowTakeGoldParticle5({-1, 0, 0}, 2);
    // The coins fly to where the counter's icon shows in the world: the upper left.
    const Vector3 icon = Fx_ParticleTarget::WorldPositionOf(gold->GoldIcon()->gameObject());
    EXPECT_LT(icon.x, -2);
    EXPECT_GT(icon.y, 6);
    std::vector<int> seen;
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        // Stores a value only when it differs from the previous one, so the size of the list is
        // the number of distinct steps the counter went through.
        if (seen.empty() || seen.back() != gold->goldAmount) seen.push_back(gold->goldAmount);
    }
    EXPECT_EQ(gold->goldAmount, 113);
    EXPECT_EQ(gold->goldAmountTxt->text(), "113");
    EXPECT_EQ(seen.front(), 100);
    EXPECT_GE(seen.size(), 4u);  // it rose in steps
    EXPECT_EQ(CountSfx("Gold_Hit_1"), 5);
}

TEST_F(FxTest, ScoreParticlesRaiseTheScoreAsTheyArrive) {
    gm->CurScore = 10;  // a stage of 10 points, and its full-combo bonus of as many again
    ui->ShowTakeScoreParticle({0, 0, 0}, 10);
    // Half a second is too short for a particle to arrive, so the score must not have been raised
    // in advance by the call that started the stream.
    Frames(30);
    EXPECT_EQ(gm->CurScore, 10);
    Seconds(4);
    EXPECT_EQ(gm->CurScore, 20);
    // Ten points travel as ten particles, so the hit sound is counted ten times.
    EXPECT_EQ(CountSfx("Score_Hit_1"), 10);
    ui->ShowTakeScoreParticle({0, 0, 0}, 0);
    Seconds(3);
    EXPECT_EQ(gm->CurScore, 20);
}

// Large amounts are not sent as one particle per point. The stream is capped, its particles carry
// larger shares, and the shares together must give the exact amount even when it doesn't divide
// evenly.
TEST_F(FxTest, AnAmountAboveWhatAStreamCarriesIsSharedOutAndCountedExactly) {
    enum class Op { Gold, Gold5, Score };
    struct Case {
        const char* what;
        Op op;
        // For Gold5 this is a number of fives, which is why that case passes the maximum divided
        // by 5 and expects the full maximum to be counted.
        int amount;   // the operation's argument
        int counted;  // what the counter or the score ends higher by
    } cases[] = {
        {"a time reward at its designed maximum", Op::Gold5, quorvane::GameSettingsAsset::kMaxExpOrReward / 5,
         quorvane::GameSettingsAsset::kMaxExpOrReward},
        {"gold whose share leaves a remainder", Op::Gold, 2345, 2345},
        {"score just above the most particles a stream lets out", Op::Score, UIManager_Game::kMaxTakeParticles + 1,
         UIManager_Game::kMaxTakeParticles + 1},
    };
    quorvane::UserGoldUI* gold = ui->UserGoldUI();
    ASSERT_TRUE(gold);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counters begin at 7 and not at 0, so the final check can tell adding to the old
        // value from overwriting it.
        gold->SetData(7);
        gm->CurScore = 7;
        if (c.op == Op::Gold) ui->ShowTakeGoldParticle({0, 0, 0}, c.amount);
        if (c.op == Op::Gold5) ui->ShowTakeGoldParticle5({0, 0, 0}, c.amount);
        if (c.op == Op::Score) ui->ShowTakeScoreParticle({0, 0, 0}, c.amount);
        // The stream's particle limit is what it lets out.
        int streams = 0, limit = 0;
        for (Fx_ParticleTarget* fx : scene().FindComponents<Fx_ParticleTarget>(true))
            if (fx->gameObject()->activeSelf()) {
                ++streams;
                limit = fx->MainPs()->main.maxParticles;
            }
        // Even the largest amount must use a single stream; splitting it over several effects
        // would get round the particle limit checked below.
        ASSERT_EQ(streams, 1);
        EXPECT_GT(limit, 0);
        EXPECT_LE(limit, UIManager_Game::kMaxTakeParticles);
        // Limit times interval is the longest time a full stream needs to emit; the extra 5 s
        // leave room for the last particle to grow and fly.
        Seconds(UIManager_Game::kMaxTakeParticles * UIManager_Game::kTakeParticleInterval + 5);
        EXPECT_EQ(c.op == Op::Score ? gm->CurScore : gold->goldAmount, 7 + c.counted);
        EXPECT_TRUE(scene().FindComponents<Fx_ParticleTarget>(false).empty());  // every stream has landed
    }
}

}  // namespace

namespace {

TEST_F(FxTest, EveryEffectKeyHasATemplateWithParticlesDrawnFromKnownSprites) {
    const char* oneTime[] = {"Fx_SpawnBoss", "Fx_Die", "Fx_DieMonster", "Fx_Hit", "Fx_Proj_Hit"};
    const char* targeting[] = {"Fx_TakeGoldParticle", "Fx_TakeScoreParticle"};
    ResourceManager* catalogue = ResourceManager::Instance();
    // Inactive children are searched too, so emitters that are switched off in a template are also
    // checked. The test for an empty list matters because the loop would otherwise pass without
    // checking anything.
    auto checkEmitters = [&](engine::GameObject* root) {
        const auto emitters = root->GetComponentsInChildren<engine::ParticleSystem>(true);
        EXPECT_FALSE(emitters.empty());
        for (engine::ParticleSystem* ps : emitters) {
            const engine::Sprite* sprite = nullptr;
            EXPECT_TRUE(catalogue->TryGetSprite(ps->renderer.sprite, sprite))
                << ps->gameObject()->name() << ": sprite \"" << ps->renderer.sprite << "\"";
        }
    };
    for (const char* key : oneTime) {
        SCOPED_TRACE(key);
        Fx_OneTime* fx = nullptr;
        ASSERT_TRUE(SpawnMaster::TrySpawnFx(key, {0, 0, 0}, 0, fx));
        EXPECT_EQ(fx->TemplateKey(), key);
        EXPECT_TRUE(fx->MainPs());
        checkEmitters(fx->gameObject());
    }
    for (const char* key : targeting) {
        SCOPED_TRACE(key);
        Fx_ParticleTarget* fx = nullptr;
        ASSERT_TRUE(SpawnMaster::TrySpawnFx(key, {0, 0, 0}, 0, fx));
        EXPECT_EQ(fx->TemplateKey(), key);
        ASSERT_TRUE(fx->MainPs());
        // Steering compares particle positions with the target's world position, so the template
        // has to simulate in world space.
        EXPECT_TRUE(fx->MainPs()->main.simulateInWorldSpace);
        EXPECT_EQ(fx->MainPs()->subEmittersDeath.size(), 1u);
        checkEmitters(fx->gameObject());
    }
    SfxPlayer* player = nullptr;
    ASSERT_TRUE(SpawnMaster::TrySpawnComponent(SfxPlayer::kPoolKey, {0, 0, 0}, 0, player));
    ASSERT_TRUE(player->audioSource());
    EXPECT_EQ(player->audioSource()->Problem(), "");
    // The effects switch works on the volume of the SFX mixer group, so a player routed to another
    // group would stay audible with effects turned off.
    EXPECT_EQ(player->audioSource()->outputAudioMixerGroup, "Audio/GameMixer/SFX");
}

}  // namespace
