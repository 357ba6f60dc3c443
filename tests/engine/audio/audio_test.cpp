// The engine's audio: mixer assets and their gains, sources' clocks, the
// backend seam, and clip lengths read from WAV and Ogg Vorbis headers.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OggInfo.h"
#include "engine/resources/AudioClip.h"
#include "engine/time/Time.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::AudioMixer;

// What a platform backend was asked to do.
struct RecordingBackend : engine::AudioBackend {
    // One record shape serves all four kinds of call; a field that a call does not carry is left
    // at zero, false or empty, so a "stop" with gain 0 says nothing about the gain the voice had.
    struct Call {
        std::string what;
        uint32_t voice;
        float pitch;
        float gain;
        bool loop;
        std::string file;
    };
    // The list belongs to the test, because the backend itself is handed over to the audio system
    // as a unique_ptr and the test still has to read the log afterwards.
    std::vector<Call>* calls;
    explicit RecordingBackend(std::vector<Call>* out) : calls(out) {}
    // Keeps just the file's last path component, so that expectations such as "beep.wav" do not
    // depend on where the temporary data folder lies.
    void Start(uint32_t voice, const engine::AudioClip&, const std::filesystem::path& file, float pitch, float gain,
               bool loop) override {
        calls->push_back({"start", voice, pitch, gain, loop, file.filename().string()});
    }
    void Stop(uint32_t voice) override { calls->push_back({"stop", voice, 0, 0, false, ""}); }
    // The loop flag is recorded as false because this call has no such argument; it does not mean
    // that the voice stopped looping.
    void SetVoice(uint32_t voice, float pitch, float gain) override {
        calls->push_back({"set", voice, pitch, gain, false, ""});
    }
    void StopAll() override { calls->push_back({"stopAll", 0, 0, 0, false, ""}); }
};

// Creates missing folders first, since an ofstream does not. The stream is a temporary, closed at
// the end of its statement, so the bytes are in the file before the caller opens the assets.
void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the lowest byte first whatever the host's byte order, as WAV and Ogg both need: 22050 is
// 0x5622 and becomes 22 56 00 00.
void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// The low half goes first, which keeps the whole eight bytes little-endian.
void Put64(std::vector<unsigned char>& b, uint64_t v) {
    Put32(b, static_cast<uint32_t>(v));
    Put32(b, static_cast<uint32_t>(v >> 32));
}

// One Ogg page holding one packet.
void OggPage(std::vector<unsigned char>& out, uint64_t granule, uint32_t serial, uint32_t seq,
             const std::vector<unsigned char>& packet) {
    // Going over a std::string instead of the literal leaves out the literal's closing zero, which
    // would shift every field after it.
    for (char c : std::string("OggS")) out.push_back(static_cast<unsigned char>(c));
    out.push_back(0);
    // Flag 2 marks the page that begins a stream, so it is set on sequence number 0 alone.
    out.push_back(seq == 0 ? 2 : 0);
    // For Vorbis the granule position is the count of samples finished by the end of this page;
    // the last valid one gives the stream's length.
    Put64(out, granule);
    Put32(out, serial);
    Put32(out, seq);
    Put32(out, 0);  // checksum: not checked by the reader
    // One segment with one length byte: this holds packets of up to 254 bytes, as a length of 255
    // would mean that the packet goes on in another segment. The packets built here have 30, 200,
    // 100 and 10 bytes.
    out.push_back(1);
    out.push_back(static_cast<unsigned char>(packet.size()));
    out.insert(out.end(), packet.begin(), packet.end());
}

// An Ogg Vorbis file's skeleton: the identification header and a last page of `samples`.
std::vector<unsigned char> OggVorbis(int channels, uint32_t rate, uint64_t samples) {
    // Packet type 1 and the word "vorbis" identify the header; four zero bytes of version follow,
    // then the channel count. The order is fixed by the format, with the sample rate next.
    std::vector<unsigned char> id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, static_cast<unsigned char>(channels)};
    Put32(id, rate);
    // Three bit rates of four bytes each, left at zero, which Vorbis reads as not stated.
    for (int i = 0; i < 12; ++i) id.push_back(0);
    id.push_back(1);
    id.push_back(1);
    std::vector<unsigned char> out;
    OggPage(out, 0, 77, 0, id);
    // The packets after the header are filler and cannot be decoded, so a length can come from the
    // page headers alone. Position 1000 here differs from `samples`, so stopping at this page
    // would give a wrong length.
    OggPage(out, 1000, 77, 1, std::vector<unsigned char>(200, 0x55));
    OggPage(out, samples, 77, 2, std::vector<unsigned char>(100, 0x33));
    // Because this page comes last but carries no position, the length has to be taken from the
    // page before it.
    OggPage(out, ~uint64_t(0), 77, 3, std::vector<unsigned char>(10, 0x11));  // no packet ends here
    return out;
}

// Builds a mono 16-bit PCM file of silence: 44 bytes of headers, then two bytes for each sample.
std::vector<unsigned char> Wav(uint32_t rate, uint32_t samples) {
    std::vector<unsigned char> b;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36; 22050 samples give 36
    // + 44100 = 44136.
    Put32(b, 36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    Put32(b, 16);
    // Format 1 is plain PCM, followed by one channel; both are 16-bit values, low byte first.
    b.push_back(1), b.push_back(0), b.push_back(1), b.push_back(0);
    Put32(b, rate);
    // Bytes per second: one channel of two bytes per sample, so 44100 for a rate of 22050. It has
    // to agree with the block size of 2 and the 16 bits written next.
    Put32(b, rate * 2);
    b.push_back(2), b.push_back(0), b.push_back(16), b.push_back(0);
    tag("data");
    Put32(b, samples * 2);
    b.resize(b.size() + samples * 2, 0);
    return b;
}

// Master stands first because a group may only name a parent listed before it. Music and SFX give
// no volume and so start at 0 dB, which leaves Master's -6 dB as the only attenuation.
const char* kMixer = R"({"kind": "AudioMixer", "groups": [
    {"name": "Master", "volume": -6},
    {"name": "Music", "parent": "Master", "parameter": "BGMVolume"},
    {"name": "SFX", "parent": "Master", "parameter": "SFXVolume"}]})";

class AudioTest : public testing_support::EngineFixture {
protected:
    // The base SetUp comes first, as the data folder and the engine are used below it. The mixer
    // and the clip are written before the assets are opened; a test that adds files later opens
    // them again.
    void SetUp() override {
        EngineFixture::SetUp();
        root = dataDir.path() / "assets";
        std::filesystem::create_directories(root / "Audio");
        std::ofstream(root / "Audio/Mixer.json") << kMixer;
        WriteBytes(root / "Audio/beep.wav", Wav(22050, 22050));  // 1 s
        OpenAssets(root);
        audio = &engine::AudioSystem::Of(*engine);
    }
    // A source made as a template makes one: its designer fields are set before it is first active.
    engine::AudioSource* Source(const std::string& group) {
        engine::GameObject* o = scene().CreateObject("src");
        o->SetActive(false);
        auto* src = o->AddComponent<engine::AudioSource>();
        src->outputAudioMixerGroup = group;
        // Assets are named without their extension: this finds beep.wav.
        src->clipName = "Audio/beep";
        o->SetActive(true);
        return src;
    }
    std::filesystem::path root;
    engine::AudioSystem* audio = nullptr;
};

// Decibels become a factor of 10^(dB/20), and a group's factor is multiplied by its parent's: -6
// dB gives 0.501, and -20 dB under it gives 0.1 x 0.501 = 0.0501.
TEST(AudioMixerTest, GainsMultiplyUpTheTreeAndMinus80IsSilent) {
    std::string error;
    auto mixer = AudioMixer::Parse(nlohmann::json::parse(kMixer), "m.json", &error);
    ASSERT_TRUE(mixer) << error;
    const int sfx = mixer->FindGroup("SFX");
    EXPECT_NEAR(mixer->GroupGain(sfx), 0.501f, 0.001f);  // -6 dB of the master
    // Starts at a value other than the expected 0, so that the check below shows that GetFloat
    // wrote to it.
    float db = 1;
    EXPECT_TRUE(mixer->GetFloat("SFXVolume", db));
    EXPECT_EQ(db, 0.f);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -80));
    // Compared exactly: by the formula -80 dB would still be 0.0001, but the mixer treats it as
    // full silence.
    EXPECT_EQ(mixer->GroupGain(sfx), 0.f);
    EXPECT_NEAR(mixer->GroupGain(mixer->FindGroup("Music")), 0.501f, 0.001f);  // untouched
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -20));
    EXPECT_NEAR(mixer->GroupGain(sfx), 0.0501f, 0.0001f);
    EXPECT_FALSE(mixer->SetFloat("NoSuchVolume", 0));
    EXPECT_FALSE(mixer->GetFloat("NoSuchVolume", db));
}

// Each broken mixer must give no result and an error that names the file and the field. The
// expected text is searched for inside the message, which is why some cases leave out the "m.json:
// " in front.
TEST(AudioMixerTest, BrokenMixersAreReportedByFileAndField) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"kind": "Mixer", "groups": []})", "m.json: kind: expected \"AudioMixer\""},
        {R"({"kind": "AudioMixer"})", "m.json: groups: expected a list of groups"},
        {R"({"kind": "AudioMixer", "groups": [{"name": "A", "parent": "B"}]})",
         "m.json: groups[0].parent: no group \"B\" before this one"},
        {R"({"kind": "AudioMixer", "groups": [{"name": "A"}, {"name": "A"}]})", "groups[1].name: \"A\" is named twice"},
        {R"({"kind": "AudioMixer", "groups": [{"name": "A", "parameter": "V"}, {"name": "B", "parameter": "V"}]})",
         "groups[1].parameter: \"V\" is exposed twice"},
        {R"({"kind": "AudioMixer", "groups": [{"name": "A", "volume": "loud"}]})",
         "groups[0].volume: expected a number of decibels"},
        {R"({"kind": "AudioMixer", "groups": [{"name": "A", "gain": 1}]})", "groups[0].gain: no such field"},
        {R"({"kind": "AudioMixer", "groups": [{"parameter": "V"}]})", "groups[0].name: expected a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case, so that a message from the case before cannot satisfy this
        // one.
        std::string error;
        EXPECT_FALSE(AudioMixer::Parse(nlohmann::json::parse(c.json), "m.json", &error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The clip lasts 1 s, so at pitch 2 it ends after 0.5 s, or 30 frames of 1/60 s. The checks fall
// at 29 and 31 frames, leaving the boundary frame itself to rounding.
TEST_F(AudioTest, ASourcePlaysForItsClipLengthOverItsPitchInRealTime) {
    engine::AudioSource* src = Source("Audio/Mixer/SFX");
    ASSERT_TRUE(src->clip());
    EXPECT_FLOAT_EQ(src->clip()->length, 1.f);
    src->SetPitch(2.f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    engine::Time::SetTimeScale(0);  // a paused game clock does not pause sounds
    Frames(29);
    EXPECT_TRUE(src->isPlaying());
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
    engine::Time::SetTimeScale(1);

    src->SetPitch(1.f);
    src->loop = true;
    src->Play();
    // 90 frames are 1.5 s at pitch 1: the loop has wrapped once and stands at 0.5 s. The tolerance
    // is a little over one frame.
    Frames(90);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    src->gameObject()->SetActive(false);  // switched off: stopped
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, TheBackendHearsStartsStopsAndMixerMoves) {
    std::vector<RecordingBackend::Call> calls;
    // Installed before the source plays, so that the start is the first call in the log.
    audio->SetBackend(std::make_unique<RecordingBackend>(&calls));
    engine::AudioSource* src = Source("Audio/Mixer/SFX");
    src->Play();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "start");
    EXPECT_EQ(calls[0].file, "beep.wav");
    EXPECT_NEAR(calls[0].gain, 0.501f, 0.001f);
    const uint32_t voice = calls[0].voice;

    auto mixer = audio->FindMixer("Audio/Mixer");
    ASSERT_TRUE(mixer);
    mixer->SetFloat("SFXVolume", -80);
    // The mixer change is looked for after a frame has run, and it must have sent exactly one
    // "set" for the playing voice.
    Frames(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].what, "set");
    EXPECT_EQ(calls[1].voice, voice);
    EXPECT_EQ(calls[1].gain, 0.f);
    mixer->SetFloat("BGMVolume", -80);  // another group: nothing for this voice
    Frames(1);
    EXPECT_EQ(calls.size(), 2u);

    src->Stop();
    // No frame runs between Stop and this check: a stop must reach the backend at once.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].what, "stop");
    // Shut down by hand while the log can still be read. Only the last entry is checked, so other
    // calls may come before it.
    engine->Shutdown();
    EXPECT_EQ(calls.back().what, "stopAll");
}

// The name is split at its last slash into mixer asset and group. One source names a group that
// the mixer lacks, the other has no slash to split at; each must report its own problem.
TEST_F(AudioTest, ABadOutputGroupIsReportedAndTheSourceStillKeepsTime) {
    engine::AudioSource* src = Source("Audio/Mixer/Drums");
    EXPECT_NE(src->Problem().find("the mixer has no group \"Drums\""), std::string::npos) << src->Problem();
    engine::AudioSource* bare = Source("NoSlash");
    EXPECT_NE(bare->Problem().find("expected \"<mixer asset>/<group>\""), std::string::npos) << bare->Problem();
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    // Without a valid group no mixer gain applies, not even Master's 0.501, so the source stays at
    // full gain.
    EXPECT_FLOAT_EQ(src->EffectiveGain(), 1.f);
}

TEST_F(AudioTest, OggVorbisLengthComesFromItsHeaders) {
    // 66150 samples at 44100 per second make 1.5 s.
    WriteBytes(root / "Audio/song.ogg", OggVorbis(2, 44100, 44100 * 3 / 2));
    // The page itself is well formed, but its packet begins with "OpusHead", so the refusal must
    // come from the kind of sound and not from a damaged container.
    WriteBytes(root / "Audio/opus.ogg",
               {'O', 'g', 'g', 'S', 0,   2,   0,   0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 8, 'O',
                'p', 'u', 's', 'H', 'e', 'a', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    OpenAssets(root);
    std::string error;
    auto song = engine::AudioClip::Load(engine->resources(), "Audio/song", &error);
    ASSERT_TRUE(song) << error;
    EXPECT_FLOAT_EQ(song->length, 1.5f);
    EXPECT_EQ(song->channels, 2);
    EXPECT_EQ(song->frequency, 44100);
    EXPECT_FALSE(engine::AudioClip::Load(engine->resources(), "Audio/opus", &error));
    EXPECT_NE(error.find("assets/Audio/opus.ogg is an Ogg file that is not Vorbis sound"), std::string::npos) << error;
}

// Runs over the .wav files in the source tree's own assets, not the temporary folder. A sound
// added there under Audio must be longer than 0.05 s and sampled at 22050 Hz, or this test fails.
TEST_F(AudioTest, TheGamesOwnSoundsAllReadWithALength) {
    OpenAssets(testing_support::SourceAssets());
    for (const auto* file : engine->resources().ListUnder("Audio", ".wav")) {
        SCOPED_TRACE(file->RelativePath());
        std::string error;
        auto clip = engine::AudioClip::Load(engine->resources(), file->name, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->length, 0.05f);
        EXPECT_EQ(clip->frequency, 22050);
    }
}

}  // namespace
