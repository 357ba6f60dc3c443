/*
 * Builds the refusals that routes throw and turns request JSON into checked C++ values. A body
 * passes through ParseBody first; Text, Whole and Flag then pick members out of it by way of
 * Member, and a value that breaks its rule leaves as a thrown ApiError, which ErrorBody renders.
 * The player for the log line is held per thread, so it has to be set and taken on the same
 * thread.
 */
#include "server/Api.h"

#include <algorithm>

namespace qvserver {

ApiError BadParams(const std::string& message) { return {400, "InvalidParams", 1000, message}; }
ApiError Refused(const std::string& message) { return {400, "CloudScriptRefused", 1401, message}; }
ApiError NotAuthenticated() {
    return {401, "NotAuthenticated", 1074, "the X-Authorization session ticket is missing, unknown or expired"};
}

const char* StatusText(int http) {
    switch (http) {
        case 200: return "OK";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 405: return "MethodNotAllowed";
        case 408: return "RequestTimeout";
        case 409: return "Conflict";
        case 413: return "PayloadTooLarge";
        case 429: return "TooManyRequests";
        case 431: return "RequestHeaderFieldsTooLarge";
        case 503: return "ServiceUnavailable";
        default: return "InternalServerError";
    }
}

Json ErrorBody(const ApiError& e) {
    return {{"code", e.http},
            {"status", StatusText(e.http)},
            {"error", e.error},
            {"errorCode", e.errorCode},
            {"errorMessage", e.message}};
}

// The pointer reaches into `j`, so it holds only while `j` lives unchanged. An explicit null
// counts as absent, and so does a lookup in something that is not an object.
const Json* Member(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

bool PlainText(const std::string& s, size_t* codePoints) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes,
        // and 0xE2 >> 4 is 14, so three. A continuation byte in lead position, such as 0x80,
        // matches no case and gives 0.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        if (c < 0x20 || c == 0x7f) return false;
        i += len;
        ++n;
    }
    if (codePoints) *codePoints = n;
    return true;
}

std::string Text(const Json& j, const char* key, size_t minLen, size_t maxLen, bool required) {
    const Json* v = Member(j, key);
    if (!v) {
        if (required) throw BadParams(std::string(key) + ": required");
        // An absent optional text comes back empty even when minLen is above 0, so the caller has
        // to handle the empty case itself.
        return {};
    }
    if (!v->is_string()) throw BadParams(std::string(key) + ": expected a text");
    const std::string s = v->get<std::string>();
    size_t n = 0;
    if (!PlainText(s, &n)) throw BadParams(std::string(key) + ": expected plain UTF-8 text without control characters");
    // The limits count code points, not bytes: ten Korean syllables take 30 bytes but count as 10.
    if (n < minLen || n > maxLen)
        throw BadParams(std::string(key) + ": expected " + std::to_string(minLen) + " to " + std::to_string(maxLen) +
                        " characters");
    return s;
}

int64_t Whole(const Json& j, const char* key, int64_t minV, int64_t maxV) {
    const Json* v = Member(j, key);
    if (!v) throw BadParams(std::string(key) + ": required");
    if (!v->is_number_integer()) throw BadParams(std::string(key) + ": expected a whole number");
    // A number above INT64_MAX is held as unsigned and would turn negative in the signed read
    // below, so it is refused first.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
        throw BadParams(std::string(key) + ": out of range");
    const int64_t n = v->get<int64_t>();
    if (n < minV || n > maxV)
        throw BadParams(std::string(key) + ": " + std::to_string(n) + " is outside " + std::to_string(minV) + ".." +
                        std::to_string(maxV));
    return n;
}

bool Flag(const Json& j, const char* key, bool dflt) {
    const Json* v = Member(j, key);
    if (!v) return dflt;
    if (!v->is_boolean()) throw BadParams(std::string(key) + ": expected true or false");
    return v->get<bool>();
}

namespace {
// The deepest nesting of arrays and objects in a JSON text, counted without
// building anything (strings skipped with their escapes); stops counting past `limit`.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so the quote in \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
}  // namespace

Json ParseBody(const std::string& body) {
    // A call without a body reads as one without members, so a route that requires some still
    // refuses it by name.
    if (body.empty()) return Json::object();
    if (NestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth)
        throw BadParams("the request body nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth));
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw BadParams("the request body must be a JSON object");
    return j;
}

namespace {
thread_local std::string tl_player;
}

void SetLogPlayer(const std::string& player) { tl_player = player; }

std::string TakeLogPlayer() {
    // A moved-from string has no guaranteed content; the clear keeps this player out of the
    // thread's next log line.
    std::string p = std::move(tl_player);
    tl_player.clear();
    return p;
}

}  // namespace qvserver
