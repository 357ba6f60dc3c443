/*
 * Builds sprites from the resource store and checks their description before handing them out.
 * Load chooses between a JSON sidecar and a bare PNG and in both cases passes a JSON object to
 * FromJson, so the same checks and defaults apply. FromJson reads the members, finds the picture
 * and asks the store for its size, against which the border is then tested. A failure returns
 * nullptr or false and fills the caller's error string if one was given.
 */
#include "engine/resources/Sprite.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "engine/resources/ResourceStore.h"

namespace engine {

namespace {

// PNG stores its integers with the highest byte first: bytes 0, 0, 1, 0 give 256. Each byte is
// widened before the shift so that a high bit does not land in the sign of an int.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// %g drops trailing zeros, so 0.5 prints as "0.5" and 100 as "100", where std::to_string would
// give "0.500000".
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// The two outputs are written only after every check has passed, so a failure leaves the caller's
// width and height as they were.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height, std::string* error) {
    // The first 24 bytes alone, without a stream's buffer and locale: every picture's header is read at start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot be read");
    unsigned char header[24] = {};
    size_t got = 0;
    // read may return fewer bytes than asked for, so the loop goes on until it has all 24, the
    // file ends or an error other than an interrupted call occurs.
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header is 8 signature bytes, a 4-byte chunk length, the chunk type at 12, the width at
    // 16 and the height at 20. A file shorter than 24 bytes is refused here too.
    if (got < 24 || std::memcmp(header, kSignature, 8) != 0) return Fail(error, "not a PNG picture");
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return Fail(error, "a PNG without its IHDR header");
    const uint32_t w = BigEndian32(header + 16);
    const uint32_t h = BigEndian32(header + 20);
    if (w == 0 || h == 0) return Fail(error, "a PNG of no size");
    // A picture is decoded whole at start: a header that claims more than any
    // picture of the game needs is refused before anything is allocated for it.
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return Fail(error, "a PNG of " + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels; a picture is at most " + std::to_string(kMaxPictureSide) + " pixels a side");
    // Both sides are now between 1 and kMaxPictureSide, so the casts to int lose nothing.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string Sprite::Description() const {
    return name + " (" + image + ".png " + std::to_string(width) + "x" + std::to_string(height) + ", pivot " +
           Number(pivot.x) + "," + Number(pivot.y) + ", " + Number(pixelsPerUnit) + " px/unit)";
}

std::shared_ptr<const Sprite> Sprite::FromJson(ResourceStore& store, const nlohmann::json& j, std::string name,
                                               const std::string& where, std::string* error) {
    // Joins the parts that are not empty: where "assets/A.json" and field "pivot" give
    // "assets/A.json: pivot: expected ...". With both empty the message stands alone.
    auto fail = [&](const std::string& field, const std::string& what) -> std::shared_ptr<const Sprite> {
        std::string place = where;
        if (!field.empty()) place += (place.empty() ? "" : ": ") + field;
        if (error) *error = place.empty() ? what : place + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail("", "expected a sprite object");
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        // Load tests the kind; here it is only let through, since otherwise it would be refused as
        // an unknown field.
        if (key == "kind") continue;
        if (key == "image") {
            if (!v.is_string() || v.get<std::string>().empty())
                return fail("image", "expected the name of a PNG picture");
            s->image = v.get<std::string>();
        } else if (key == "pivot") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return fail("pivot", "expected [x, y] as fractions of the picture");
            s->pivot = {v[0].get<float>(), v[1].get<float>()};
        } else if (key == "pixelsPerUnit") {
            if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()))
                return fail("pixelsPerUnit", "expected a number above 0");
            s->pixelsPerUnit = v.get<float>();
        } else if (key == "border") {
            // ok ends the loop at the first bad element, so a number is read only from an element
            // known to hold one.
            bool ok = v.is_array() && v.size() == 4;
            for (size_t i = 0; ok && i < 4; ++i)
                ok = v[i].is_number() && std::isfinite(v[i].get<double>()) && v[i].get<double>() >= 0;
            if (!ok) return fail("border", "expected [left, bottom, right, top] in pixels, none below 0");
            s->borderLeft = v[0].get<float>();
            s->borderBottom = v[1].get<float>();
            s->borderRight = v[2].get<float>();
            s->borderTop = v[3].get<float>();
        } else {
            // An unknown member is an error, so a misspelt one is reported instead of quietly
            // leaving the default in place.
            return fail(key, "no such field");
        }
    }
    if (s->image.empty()) return fail("image", "a sprite needs the name of its PNG picture");
    const AssetFile* png = store.Find(s->image, ".png");
    if (!png) return fail("image", "no PNG picture named \"" + s->image + "\"");
    std::string pngError;
    if (!store.PngSize(*png, s->width, s->height, &pngError))
        return fail("image", "assets/" + png->RelativePath() + " is " + pngError);
    // Opposite edges may meet but not overlap: on a picture 64 wide, 32 + 32 passes and 40 + 30 is
    // refused.
    if (s->borderLeft + s->borderRight > static_cast<float>(s->width) ||
        s->borderBottom + s->borderTop > static_cast<float>(s->height))
        return fail("border", "wider or taller than the " + std::to_string(s->width) + "x" + std::to_string(s->height) +
                                  " picture");
    return s;
}

// A sidecar takes precedence over a PNG of the same name, and a faulty sidecar fails the load
// instead of falling back to the picture.
std::shared_ptr<const Sprite> Sprite::Load(ResourceStore& store, std::string_view name, std::string* error) {
    if (const AssetFile* sidecar = store.Find(name, ".json")) {
        std::string jsonError;
        const nlohmann::json* doc = store.LoadJson(name, &jsonError);
        if (!doc) {
            if (error) *error = jsonError;
            return nullptr;
        }
        const std::string where = "assets/" + sidecar->RelativePath();
        if (!doc->is_object() || !doc->contains("kind") || (*doc)["kind"] != "Sprite") {
            if (error) *error = where + ": kind: expected \"Sprite\"";
            return nullptr;
        }
        // The store's parsed document is const and shared through its cache, so the default image
        // is added to a copy.
        nlohmann::json members = *doc;
        if (!members.contains("image")) members["image"] = std::string(name);
        auto s = FromJson(store, members, std::string(name), where, error);
        return s;
    }
    if (store.Find(name, ".png")) return FromJson(store, {{"image", std::string(name)}}, std::string(name), "", error);
    if (error) *error = "no sprite named \"" + std::string(name) + "\" (neither a Sprite asset nor a PNG picture)";
    return nullptr;
}

}  // namespace engine
