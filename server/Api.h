// What every route of the client API shares: the refusal of a request
// (ApiError and its error body), the readers of a request's members that
// name the member at fault, and the request's player for the log.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace qvserver {

using Json = nlohmann::json;

// A refusal of a request: the HTTP status, the error name and number, and the
// message for the caller.
struct ApiError {
    int http;
    std::string error;
    int errorCode;
    std::string message;
};

ApiError BadParams(const std::string& message);
ApiError Refused(const std::string& message);
ApiError NotAuthenticated();
// {"code","status","error","errorCode","errorMessage"}
Json ErrorBody(const ApiError& e);
const char* StatusText(int http);

// Balances stay well inside 32-bit whole numbers, as the client reads them.
constexpr int64_t kMaxCoins = 2000000000;

// A member that is present and not null, else none.
const Json* Member(const Json& j, const char* key);
// Counts code points; false for text that is not UTF-8 or holds control characters.
bool PlainText(const std::string& s, size_t* codePoints);
// Each throws ApiError naming `key` when the member is missing (where required)
// or of the wrong type or range.
std::string Text(const Json& j, const char* key, size_t minLen, size_t maxLen, bool required = true);
int64_t Whole(const Json& j, const char* key, int64_t minV, int64_t maxV);
bool Flag(const Json& j, const char* key, bool dflt);

// Requests nest no deeper than this: the game's deepest is three.
constexpr int kMaxJsonDepth = 32;
// A request body as a JSON object; throws ApiError when it is not one or nests
// deeper than kMaxJsonDepth (checked before anything is built from it).
Json ParseBody(const std::string& body);

// The player the current request is of, for its log line (the routes set it
// once they know it).
void SetLogPlayer(const std::string& player);
std::string TakeLogPlayer();

}  // namespace qvserver
