/*
 * Turns a recorded game into a compact byte string and back, and wraps those bytes as Base64 text.
 * Encoding appends the fields in one fixed order to a growing buffer and closes with a CRC-32 of
 * all that precedes it. Decoding checks the magic, the version and the check sum first, then reads
 * the same fields through a cursor that remembers its first error. The fields carry no names or
 * tags, so both orders must change together, and the version with them, or older files would be
 * misread.
 */
#include "game/replay/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include <openssl/evp.h>

namespace quorvane {

namespace {

// Four characters without a terminating NUL, so each use gives the length 4 itself.
constexpr char kMagic[4] = {'Q', 'V', 'R', 'P'};
// The longest game a file may describe: a day of frames.
constexpr uint64_t kMaxFrame = 60ull * 60 * 60 * 24;

// Appends to one string, low byte first whatever the machine's own byte order. It checks no
// limits: a text longer than kMaxTextLength, say, is written as it is and refused only when read
// back.
class Writer {
public:
    void Byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The bit pattern is stored, not a rounded or printed value, so a finite float comes back
    // exactly the same.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    // Seven bits to a byte, lowest first, the top bit set on each byte but the last. 300 gives
    // 0xAC (its low seven bits, 44, with the top bit) and then 0x02.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    // Whole numbers that may be negative, zigzag-coded (0, -1, 1, -2 ... as 0, 1, 2, 3 ...).
    void Int(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // The length counts bytes, not characters, and there is no terminator.
    void Text(const std::string& s) {
        Var(s.size());
        out += s;
    }
    std::string out;
};

// Texts joined by appending (GCC 12 warns falsely about some chains of +).
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out += p;
    return out;
}

// A cursor over bytes it does not own, which must outlive it. Its reads return false on failure,
// so callers chain them with || and stop at the first one that fails.
class Reader {
public:
    explicit Reader(std::string_view b) : bytes(b) {}
    // Keeps only the first message and returns false, so a check can end in `return Fail(...)`.
    // For a number that was read and then refused, the position named is just past that number.
    bool Fail(const std::string& what) {
        if (error.empty()) error = Join({"byte ", std::to_string(at), ": ", what});
        return false;
    }
    bool Byte(uint8_t& v, const char* what) {
        if (at >= bytes.size()) return Fail(Join({"the file ends before ", what}));
        v = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    bool U64(uint64_t& v, const char* what) {
        // `at` never passes the end, so this subtraction cannot wrap; comparing `at + 8` with the
        // size would say the same.
        if (bytes.size() - at < 8) return Fail(Join({"the file ends before ", what}));
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at++])) << (8 * i);
        return true;
    }
    bool U32(uint32_t& v, const char* what) {
        if (bytes.size() - at < 4) return Fail(Join({"the file ends before ", what}));
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at++])) << (8 * i);
        return true;
    }
    bool F32(float& v, const char* what) {
        uint32_t u = 0;
        if (!U32(u, what)) return false;
        v = std::bit_cast<float>(u);
        // Infinities and NaN must stop here: a NaN compares false both ways, so a later test such
        // as `x < 0 || x > 1` would let it through.
        if (!std::isfinite(v)) return Fail(Join({what, " is not a finite number"}));
        return true;
    }
    bool F64(double& v, const char* what) {
        uint64_t u = 0;
        if (!U64(u, what)) return false;
        v = std::bit_cast<double>(u);
        if (!std::isfinite(v)) return Fail(Join({what, " is not a finite number"}));
        return true;
    }
    // `max` is tested before the caller uses the value, which keeps a bad count from sizing a huge
    // vector.
    bool Var(uint64_t& v, const char* what, uint64_t max) {
        v = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = 0;
            if (!Byte(b, what)) return false;
            // Nine bytes carry 63 bits, so a tenth may add only bit 63. Anything above 1 is
            // refused, which includes a top bit announcing an eleventh byte.
            if (shift == 63 && b > 1) return Fail(Join({what, " does not fit 64 bits"}));
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
            if (shift >= 63) return Fail(Join({what, " does not fit 64 bits"}));
        }
        if (v > max) return Fail(Join({what, " is ", std::to_string(v), ", more than ", std::to_string(max)}));
        return true;
    }
    bool Int(int32_t& v, const char* what, int64_t min, int64_t max) {
        uint64_t u = 0;
        if (!Var(u, what, std::numeric_limits<uint64_t>::max())) return false;
        // Undoes the zigzag: the low bit picks a mask of all zeros or all ones. For 3, 3 >> 1 is
        // 1, and 1 ^ -1 is -2.
        const int64_t s = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
        if (s < min || s > max)
            return Fail(Join(
                {what, " is ", std::to_string(s), ", outside ", std::to_string(min), " to ", std::to_string(max)}));
        // Nothing is lost in narrowing as long as `min` and `max` lie within 32 bits, as they do
        // in the calls below.
        v = static_cast<int32_t>(s);
        return true;
    }
    bool Text(std::string& s, const char* what) {
        uint64_t n = 0;
        if (!Var(n, what, Replay::kMaxTextLength)) return false;
        if (bytes.size() - at < n) return Fail(Join({"the file ends inside ", what}));
        s.assign(bytes.substr(at, n));
        // The character is unsigned so that bytes from 0x80 up, as in UTF-8 text, pass instead of
        // counting as negative.
        for (unsigned char c : s)
            if (c < 0x20 || c == 0x7F) return Fail(Join({what, " holds a control character"}));
        // Moved only now, so an error about a control character names the place where the text
        // begins.
        at += n;
        return true;
    }
    // Takes a value already read, because the start's phases fill a byte each while a click packs
    // its phase into two bits. Two bits can also hold 3, which is no phase.
    bool Phase(ReplayPhase& p, uint64_t v, const char* what) {
        if (v > static_cast<uint64_t>(ReplayPhase::End)) return Fail(Join({what, ": no such moment of a frame"}));
        p = static_cast<ReplayPhase>(v);
        return true;
    }
    std::string_view bytes;
    size_t at = 0;
    std::string error;
};

// The upper bound for scores, coins and experience, whose fields are 32-bit; held in 64 bits to
// match the parameters of Reader::Int.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

}  // namespace

// The table, built on the first call, holds what eight single-bit steps do to each possible byte,
// so the loop takes a whole byte at a time. Empty input gives 0.
uint32_t ReplayCrc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string Replay::ToBase64() const {
    const std::string bytes = Encode();
    // Each started group of three bytes takes four characters: 10 bytes need 4 * (12 / 3) = 16.
    // EVP_EncodeBlock also writes a NUL after them, which falls on the string's own terminator and
    // is not in the count it returns.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

std::optional<Replay> Replay::FromBase64(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = why;
        return std::nullopt;
    };
    // A replay file is a few kilobytes; the text is refused well before it could be large.
    if (text.size() > (size_t{16} << 20)) return fail("the replay text is far too long");
    // The checks from here on are stricter than EVP_DecodeBlock, which skips white space around
    // the text and does not report how much of its output is padding.
    if (text.size() % 4 != 0) return fail("the replay text is not Base64 (its length is not a multiple of 4)");
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        // '=' may stand only in the last two places, and nothing but '=' may follow it: "AB=C" is
        // refused at character 4.
        if (c == '=' && i + 2 >= text.size()) {
            ++padding;
            continue;
        }
        if (!letter || padding > 0)
            return fail("the replay text is not Base64 (character " + std::to_string(i + 1) + ")");
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return fail("the replay text is not Base64");
    // The decoder gives three bytes for every four characters, padding included. "QQ==" yields 3,
    // less 2 for the padding, which leaves the one real byte.
    bytes.resize(static_cast<size_t>(n) - padding);
    return Decode(bytes, error);
}

// New paths go at the end, so indices already stored in events stay valid. Reordering or removing
// entries would make those events point at other buttons.
uint32_t Replay::ButtonIndex(const std::string& path) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == path) return static_cast<uint32_t>(i);
    buttons.push_back(path);
    return static_cast<uint32_t>(buttons.size() - 1);
}

std::string Replay::Describe() const {
    // Sets are counted from 0 but shown from 1.
    std::string what = mode == EGameMode::Challenge ? "challenge " + challengeId + " set " + std::to_string(setIdx + 1)
                                                    : std::string("classic game");
    what += ", stage " + std::to_string(result.stage) + ", score " + std::to_string(result.score);
    if (result.end == ReplayResult::End::SetCleared) what += ", set cleared";
    return what;
}

std::string Replay::Encode() const {
    Writer w;
    w.out.append(kMagic, 4);
    w.Byte(kVersion);
    w.Byte(static_cast<uint8_t>(mode));
    w.Text(challengeId);
    w.Int(setIdx);
    w.Text(gameId);
    for (uint64_t s : randomAtStart) w.U64(s);
    for (uint64_t s : randomAfterStart) w.U64(s);
    w.Byte(static_cast<uint8_t>(startPhase));
    w.Byte(static_cast<uint8_t>(afterStartPhase));
    w.U64(effectsAtStart);
    w.F64(fixedAccumulator);
    w.F32(timeScale);
    w.Int(bulletCount);
    w.Int(normalLookIdx);
    w.Int(profile.level);
    w.Int(profile.exp);
    w.Text(profile.equippedItem);
    w.Int(profile.tutorialFlag);
    w.F32(profile.boosterRatio);
    w.U64(dataDigest);
    w.Text(buildVersion);
    // The cast keeps the bits, and Decode casts back, so a negative time survives too.
    w.U64(static_cast<uint64_t>(recordedAt));
    w.Var(buttons.size());
    for (const std::string& b : buttons) w.Text(b);
    w.Var(events.size());
    uint32_t last = 0;
    for (const ReplayEvent& e : events) {
        // The low two bits hold the kind and the rest the frames since the previous event: a click
        // 10 frames later is 10 << 2 | 1 = 41, a single byte. Events must be in frame order, since
        // a step backwards would wrap to a huge unsigned one. Only clicks write a phase and a
        // button; for other kinds Decode leaves the defaults.
        w.Var((static_cast<uint64_t>(e.frame - last) << 2) | static_cast<uint64_t>(e.kind));
        if (e.kind == ReplayEvent::Kind::Click)
            w.Var((static_cast<uint64_t>(e.button) << 2) | static_cast<uint64_t>(e.phase));
        last = e.frame;
    }
    w.Var(checkpoints.size());
    // Checkpoints count their steps from the game's start again, not from the last event.
    last = 0;
    for (const ReplayCheckpoint& c : checkpoints) {
        w.Var(c.frame - last);
        w.Int(c.stage);
        w.Byte(c.cleared ? 1 : 0);
        w.Int(c.score);
        w.Int(c.coin);
        w.U64(c.digest);
        last = c.frame;
    }
    w.Byte(static_cast<uint8_t>(result.end));
    w.Var(result.frame);
    w.Int(result.stage);
    w.Int(result.score);
    w.Int(result.coin);
    w.Var(result.bossIds.size());
    for (const std::string& b : result.bossIds) w.Text(b);
    w.Int(result.level);
    w.Int(result.exp);
    // The sum is computed before U32 appends it, so it covers everything but itself.
    w.U32(ReplayCrc32(w.out));
    // A member is not moved out by a plain return, so without std::move the whole buffer would be
    // copied.
    return std::move(w.out);
}

// Returns a replay only when every check has passed; `error` may be null and is left alone on
// success. Values are tested before they are cast to enums or narrower integers.
std::optional<Replay> Replay::Decode(std::string_view bytes, std::string* error) {
    Reader r(bytes);
    Replay p;
    auto fail = [&]() -> std::optional<Replay> {
        if (error) *error = r.error;
        return std::nullopt;
    };
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        if (error) *error = "not a replay file (it does not begin with QVRP)";
        return std::nullopt;
    }
    r.at = 4;
    uint8_t version = 0;
    if (!r.Byte(version, "the version")) return fail();
    // Tested ahead of the check sum, so a file in another format version is reported as such and
    // not as damaged.
    if (version != kVersion) {
        if (error)
            *error = "replay format version " + std::to_string(version) + "; this build reads version " +
                     std::to_string(kVersion);
        return std::nullopt;
    }
    // The whole file must be intact before anything in it is believed.
    if (bytes.size() < 9) {
        // Magic, version and check sum take 4 + 1 + 4 bytes; with fewer, the sum would overlap the
        // header.
        r.Fail("the file ends before its check sum");
        return fail();
    }
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 4 + i])) << (8 * i);
    if (stored != ReplayCrc32(bytes.substr(0, bytes.size() - 4))) {
        if (error)
            *error =
                "the file is damaged (its check sum does not match its " + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    // Cuts off the sum, so no field can be read out of it and the final test for leftover bytes
    // compares with the end of the fields. The cursor stays at 5, after the version.
    r.bytes = bytes.substr(0, bytes.size() - 4);

    uint8_t b = 0;
    uint64_t v = 0;
    if (!r.Byte(b, "the game mode")) return fail();
    if (b > 1) {
        r.Fail("game mode " + std::to_string(b) + " (0 classic, 1 challenge)");
        return fail();
    }
    p.mode = static_cast<EGameMode>(b);
    if (!r.Text(p.challengeId, "the challenge id") || !r.Int(p.setIdx, "the set index", 0, 1000000) ||
        !r.Text(p.gameId, "the game id"))
        return fail();
    if (p.mode == EGameMode::Challenge && p.challengeId.empty()) {
        r.Fail("a challenge game without its challenge id");
        return fail();
    }
    for (uint64_t& s : p.randomAtStart)
        if (!r.U64(s, "the random source")) return fail();
    for (uint64_t& s : p.randomAfterStart)
        if (!r.U64(s, "the random source")) return fail();
    if (!r.Byte(b, "the start's moment") || !r.Phase(p.startPhase, b, "the start")) return fail();
    if (!r.Byte(b, "the moment after the start") || !r.Phase(p.afterStartPhase, b, "the moment after the start") ||
        !r.U64(p.effectsAtStart, "the effects' seeds"))
        return fail();
    if (!r.F64(p.fixedAccumulator, "the fixed-step clock") || !r.F32(p.timeScale, "the time scale")) return fail();
    if (p.fixedAccumulator < 0 || p.fixedAccumulator > 0.1 || p.timeScale < 0 || p.timeScale > 1) {
        r.Fail("the fixed-step clock or the time scale is outside what a game starts with");
        return fail();
    }
    if (!r.Int(p.bulletCount, "the projectile count", 0, 100000) ||
        !r.Int(p.normalLookIdx, "the next normal-stage look", 0, 1000000) ||
        !r.Int(p.profile.level, "the level", 0, 1000000) || !r.Int(p.profile.exp, "the experience", 0, kMaxCount) ||
        !r.Text(p.profile.equippedItem, "the equipped item") ||
        !r.Int(p.profile.tutorialFlag, "the tutorial flags", 0, 15) ||
        !r.F32(p.profile.boosterRatio, "the booster ratio"))
        return fail();
    if (p.profile.boosterRatio < 0 || p.profile.boosterRatio > 1000) {
        r.Fail("the booster ratio is outside 0 to 1000");
        return fail();
    }
    uint64_t recorded = 0;
    if (!r.U64(p.dataDigest, "the designer data's digest") || !r.Text(p.buildVersion, "the build's version") ||
        !r.U64(recorded, "the time of recording"))
        return fail();
    p.recordedAt = static_cast<int64_t>(recorded);

    if (!r.Var(v, "the number of buttons", kMaxTexts)) return fail();
    p.buttons.resize(v);
    for (std::string& name : p.buttons)
        if (!r.Text(name, "a button's path")) return fail();

    if (!r.Var(v, "the number of inputs", kMaxEvents)) return fail();
    p.events.resize(v);
    // Kept in 64 bits: the total is at most kMaxFrame before each step, and a step is below 2^62,
    // so the sum cannot overflow before it is tested.
    uint64_t frame = 0;
    for (ReplayEvent& e : p.events) {
        if (!r.Var(v, "an input", std::numeric_limits<uint64_t>::max())) return fail();
        const uint64_t kind = v & 3;
        frame += v >> 2;
        if (kind > 2) {
            r.Fail("input kind " + std::to_string(kind) + " (0 tap, 1 click, 2 back key)");
            return fail();
        }
        if (frame > kMaxFrame) {
            r.Fail("an input at frame " + std::to_string(frame) + ", past a day of play");
            return fail();
        }
        e.kind = static_cast<ReplayEvent::Kind>(kind);
        e.frame = static_cast<uint32_t>(frame);
        if (e.kind == ReplayEvent::Kind::Click) {
            if (!r.Var(v, "a click", std::numeric_limits<uint64_t>::max()) || !r.Phase(e.phase, v & 3, "a click"))
                return fail();
            // Compared in full width before narrowing, so a large number cannot be cut down to a
            // valid index. It needs the button list, which is why that comes earlier in the file.
            if ((v >> 2) >= p.buttons.size()) {
                r.Fail("a click on button " + std::to_string(v >> 2) + " of " + std::to_string(p.buttons.size()));
                return fail();
            }
            e.button = static_cast<uint32_t>(v >> 2);
        }
    }

    if (!r.Var(v, "the number of stages", kMaxEvents)) return fail();
    p.checkpoints.resize(v);
    frame = 0;
    for (ReplayCheckpoint& c : p.checkpoints) {
        // Each step is bounded here and the running total just after, as many small steps could
        // still add up past the limit.
        if (!r.Var(v, "a stage's frame", kMaxFrame)) return fail();
        frame += v;
        if (frame > kMaxFrame) {
            r.Fail("a stage ending past a day of play");
            return fail();
        }
        c.frame = static_cast<uint32_t>(frame);
        if (!r.Int(c.stage, "a stage's level", 0, 1000000) || !r.Byte(b, "whether the stage was cleared"))
            return fail();
        if (b > 1) {
            r.Fail("a stage neither cleared (1) nor lost (0)");
            return fail();
        }
        c.cleared = b == 1;
        if (!r.Int(c.score, "a stage's score", 0, kMaxCount) || !r.Int(c.coin, "a stage's coins", 0, kMaxCount) ||
            !r.U64(c.digest, "a stage's digest"))
            return fail();
    }

    if (!r.Byte(b, "how the game ended")) return fail();
    if (b > 1) {
        r.Fail("the game's end " + std::to_string(b) + " (0 game over, 1 stage set cleared)");
        return fail();
    }
    p.result.end = static_cast<ReplayResult::End>(b);
    if (!r.Var(v, "the game's last frame", kMaxFrame)) return fail();
    p.result.frame = static_cast<uint32_t>(v);
    // Steps are never negative, so the events are in frame order and testing the last one covers
    // them all. The same holds for the checkpoints below.
    if (!p.events.empty() && p.events.back().frame > p.result.frame) {
        r.Fail("an input at frame " + std::to_string(p.events.back().frame) + ", after the game ended at frame " +
               std::to_string(p.result.frame));
        return fail();
    }
    if (!p.checkpoints.empty() && p.checkpoints.back().frame > p.result.frame) {
        r.Fail("a stage ending after the game ended");
        return fail();
    }
    if (!r.Int(p.result.stage, "the stage reached", 0, 1000000) || !r.Int(p.result.score, "the score", 0, kMaxCount) ||
        !r.Int(p.result.coin, "the coins", 0, kMaxCount) || !r.Var(v, "the number of bosses", kMaxTexts))
        return fail();
    p.result.bossIds.resize(v);
    for (std::string& id : p.result.bossIds)
        if (!r.Text(id, "a boss's id")) return fail();
    if (!r.Int(p.result.level, "the level at the end", 0, 1000000) ||
        !r.Int(p.result.exp, "the experience at the end", 0, kMaxCount))
        return fail();
    // Fields that end early are refused as well, even under a matching check sum.
    if (r.at != r.bytes.size()) {
        r.Fail(std::to_string(r.bytes.size() - r.at) + " bytes after the end of the replay");
        return fail();
    }
    return p;
}

}  // namespace quorvane
