/*
 * Turns a request path into a file under one root folder and builds the HTTP answer for it. Serve
 * first has the path decoded and vetted as text, then has the result resolved on disk and checked
 * against the root, since a symbolic link can only be caught there. Only then does it choose a
 * compressed sibling, form the tag and headers, and send either a 304 or the content. The root is
 * fixed at construction; while it is empty, every request gets the same plain 404.
 */
#include "server/StaticFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace qvserver {

namespace fs = std::filesystem;

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char beyond ASCII may have.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path's segments, decoded; none when the path could lead elsewhere than
// a file under the root: an encoded separator or NUL, a backslash, "." or "..".
std::optional<std::vector<std::string>> Segments(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::vector<std::string> out;
    std::string seg;
    // Runs on the decoded segment, so "%2e%2e" is refused just like "..". Empty segments are
    // dropped: "/a//b/" gives "a" and "b", and "/" gives an empty list, which is not a refusal.
    auto finish = [&]() -> bool {
        if (seg == "." || seg == "..") return false;
        if (!seg.empty()) out.push_back(seg);
        seg.clear();
        return true;
    };
    for (size_t i = 1; i < path.size(); ++i) {
        char c = path[i];
        if (c == '/') {
            if (!finish()) return std::nullopt;
            continue;
        }
        if (c == '%') {
            // Both digits must lie within the path: in "/a%4" the sign is at 2 and the size is 4,
            // so it is refused before reading past the end.
            if (i + 2 >= path.size()) return std::nullopt;
            const int hi = HexValue(path[i + 1]), lo = HexValue(path[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%41" gives 4 * 16 + 1 = 65, the letter A. Decoding happens once only: "%252e"
            // becomes the text "%2e", not a dot.
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
            if (c == '/' || c == '\\' || c == '\0') return std::nullopt;
        } else if (c == '\\' || c == '\0') {
            return std::nullopt;
        }
        seg += c;
    }
    // The last segment has no slash after it, so it is checked here; otherwise "/a/.." would slip
    // through.
    if (!finish()) return std::nullopt;
    return out;
}

// Whether `path` resolves (links followed) to a regular file inside `root`.
std::optional<fs::path> Inside(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    // canonical fails for a path that does not exist, so a missing file also ends here.
    const fs::path real = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    const std::string r = root.string(), p = real.string();
    // The character after the prefix must be a separator: with the root "/srv/web", the path
    // "/srv/web2/x" matches the first 8 characters but has "2" next. The size test keeps that
    // index valid and refuses the root itself.
    if (p.size() <= r.size() || p.compare(0, r.size(), r) != 0 || p[r.size()] != '/') return std::nullopt;
    if (!fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

// Expects coding in lower case. For "gzip;q=0, br" it refuses gzip and accepts br; an empty header
// accepts nothing, and "*" is not taken as a match.
bool Accepts(const std::string& acceptEncoding, const std::string& coding) {
    std::stringstream list(Lower(acceptEncoding));
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t semi = item.find(';');
        std::string name = item.substr(0, semi);
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        if (name != coding) continue;
        if (semi == std::string::npos) return true;
        std::string params = item.substr(semi + 1);
        params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
        if (params.rfind("q=", 0) == 0) return std::atof(params.c_str() + 2) > 0;
        return true;
    }
    return false;
}

// The log route is a fixed text, so the path that was asked for does not reach the log through it.
HttpResponse NotFound() {
    HttpResponse r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found\n";
    r.logRoute = "(web: not found)";
    return r;
}

}  // namespace

// Does not throw: a missing or unreadable folder leaves m_root empty, which Usable reports. The
// path is stored resolved because Inside compares it as text with resolved paths.
StaticFiles::StaticFiles(const std::string& root) {
    std::error_code ec;
    const fs::path real = fs::canonical(root, ec);
    if (!ec && fs::is_directory(real, ec)) m_root = real;
}

std::string StaticFiles::ContentType(const std::string& fileName) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
        {".data", "application/octet-stream"},
    };
    const std::string name = Lower(fileName);
    for (const auto& [ext, type] : kTypes) {
        const std::string e = ext;
        // The dot is part of the ending, so "a.mjs" does not match ".js". A name that is nothing
        // but an ending, such as ".js", gets the default type.
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return type;
    }
    return "application/octet-stream";
}

HttpResponse StaticFiles::Serve(const HttpRequest& request) const {
    if (m_root.empty()) return NotFound();
    auto segments = Segments(request.path);
    if (!segments) return NotFound();
    fs::path file = m_root;
    // No segment holds a slash, so none can be an absolute path, which would replace the root
    // instead of extending it.
    for (const auto& s : *segments) file /= s;
    std::error_code ec;
    if (segments->empty() || fs::is_directory(file, ec)) file /= "index.html";
    const auto real = Inside(m_root, file);
    if (!real) return NotFound();
    // The name of the resolved file, before any sibling is chosen: "app.js" sent as "app.js.br"
    // keeps its JavaScript type.
    const std::string name = real->filename().string();

    // A precompressed sibling the client accepts, Brotli first.
    fs::path sent = *real;
    std::string encoding;
    bool hasSibling = false;
    // The loop goes on after a match, but the test for an empty encoding keeps the first one.
    // hasSibling is set even when the client accepts neither, because the plain answer also
    // depends on Accept-Encoding and caches must be told so.
    for (const char* coding : {"br", "gzip"}) {
        const auto sibling = Inside(m_root, fs::path(real->string() + (std::string(coding) == "br" ? ".br" : ".gz")));
        if (!sibling) continue;
        hasSibling = true;
        if (encoding.empty() && Accepts(request.Header("accept-encoding"), coding)) {
            sent = *sibling;
            encoding = coding;
        }
    }

    struct stat st {};
    if (::stat(sent.c_str(), &st) != 0) return NotFound();
    char tag[96];
    // Made from the file actually sent: one of 255 bytes changed at second 1, sent as Brotli, gets
    // "3b9aca00-ff-br". The ending keeps the tags of two encodings apart.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"",
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ULL +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec),
                  static_cast<unsigned long long>(st.st_size), encoding.empty() ? "" : "-", encoding.c_str());
    HttpResponse r;
    r.logRoute = "/" + fs::relative(*real, m_root, ec).generic_string();
    r.contentType = ContentType(name);
    r.headers.emplace_back("ETag", tag);
    // The page, its manifest and the service worker are asked again each
    // time (an update shows at once); the rest may be kept a day and is then
    // revalidated by its tag.
    const std::string lower = Lower(name);
    const bool revalidate = r.contentType.rfind("text/html", 0) == 0 || lower == "sw.js" ||
                            lower == "service-worker.js" || r.contentType == "application/manifest+json";
    r.headers.emplace_back("Cache-Control", revalidate ? "no-cache" : "public, max-age=86400");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (hasSibling) r.headers.emplace_back("Vary", "Accept-Encoding");
    if (!encoding.empty()) r.headers.emplace_back("Content-Encoding", encoding);
    r.headOnly = request.method == "HEAD";

    // A copy the client holds already.
    const std::string match = request.Header("if-none-match");
    // The tag is searched for with its quotes, so it is found whole within a list of tags or
    // behind a W/ prefix.
    if (!match.empty() && (match == "*" || match.find(tag) != std::string::npos)) {
        r.status = 304;
        r.contentType.clear();
        r.headOnly = true;
        return r;
    }
    std::ifstream in(sent, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Catches a file that could no longer be opened after the stat. An empty file sets the failure
    // bit on content, not on in, so it is still sent, with an empty body.
    if (!in && !in.eof()) return NotFound();
    r.body = content.str();
    return r;
}

}  // namespace qvserver
