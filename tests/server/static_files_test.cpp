// The web build's files as a browser fetches them from --web-root: types,
// precompressed siblings, tags and caching, and no way out of the folder.
#include <filesystem>
#include <fstream>

#include "server/StaticFiles.h"
#include "tests/server/ServerFixture.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// Parent folders are made as needed, so a nested path such as icons/icon-192.png needs no setup of
// its own. An existing file is truncated and replaced. The stream is a temporary that closes at
// the end of its statement, so the text is on disk before the next request can ask for it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("qvweb");
        // The web root is a subfolder of the temporary folder, which leaves room for a file one
        // level above it that must not be served.
        root = fs::path(dir) / "web";
        Write(root / "index.html", "<!doctype html><title>Quorvane</title>");
        // The plain, brotli and gzip copies hold different texts instead of real compressed data,
        // so the body of an answer shows which file was picked.
        Write(root / "quorvane.wasm", "wasm-plain");
        Write(root / "quorvane.wasm.br", "wasm-brotli");
        Write(root / "quorvane.wasm.gz", "wasm-gzip");
        Write(root / "quorvane.js", "js-plain");
        Write(root / "quorvane.js.gz", "js-gzip");
        Write(root / "quorvane.data", "data");
        Write(root / "manifest.webmanifest", "{}");
        Write(root / "sw.js", "sw");
        Write(root / "icons" / "icon-192.png", "png");
        Write(root / "levels" / "index.html", "levels");
        Write(fs::path(dir) / "secret.txt", "outside the web root");
        // One link leads out of the root and the other to a file within it. The tests expect the
        // first to be refused and the second to be served.
        fs::create_symlink(fs::path(dir), root / "up");
        fs::create_symlink(root / "sw.js", root / "worker-link.js");
        std::string why;
        server = StartServer(FreshDatabase("sqlite", &why), TestTitleConfig(), {"--web-root", root.string()});
        // A fatal failure in SetUp keeps the test body from running, so Get can use server without
        // a null check. TearDown still runs.
        ASSERT_TRUE(server);
    }
    void TearDown() override {
        // The server is stopped and waited for before its folder is removed. Removing the tree
        // deletes the link "up" itself and does not follow it.
        server.reset();
        RemoveTree(dir);
    }
    // The path goes out byte for byte over a raw socket, so no client library can tidy "/../" away
    // first. Each line in headers must end with its own CRLF, because the CRLF added here closes
    // the header block. HEAD is passed on to ReadAnswer, which would otherwise wait for a body
    // that never comes.
    Reply Get(const std::string& path, const std::string& headers = "", const char* method = "GET") {
        RawConnection c(server->Port());
        EXPECT_TRUE(c.Send(std::string(method) + " " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n"));
        return c.ReadAnswer(10000, std::string(method) == "HEAD");
    }
    std::string dir;
    fs::path root;
    std::unique_ptr<ServerProcess> server;
};

// The encoding rows cover the choice between siblings. "br;q=0, gzip;q=0.5" rules brotli out, so
// the gzip copy is sent although a .br file exists. The .js file has no .br sibling and falls back
// to gzip, and the .data file has no sibling, so it comes plain even when br is accepted.
TEST_F(StaticFilesTest, EachFileComesWithItsTypeItsEncodingAndItsCaching) {
    struct Case {
        const char* path;
        // Empty means that the request carries no Accept-Encoding header at all.
        const char* acceptEncoding;
        const char* body;
        const char* type;
        // Empty expects an answer without a Content-Encoding, as for a file sent plain.
        const char* encoding;
        const char* cache;
    } cases[] = {
        {"/", "", "<!doctype html><title>Quorvane</title>", "text/html; charset=utf-8", "", "no-cache"},
        {"/index.html?v=3", "", "<!doctype html><title>Quorvane</title>", "text/html; charset=utf-8", "", "no-cache"},
        {"/quorvane.wasm", "gzip, deflate, br", "wasm-brotli", "application/wasm", "br", "public, max-age=86400"},
        {"/quorvane.wasm", "gzip", "wasm-gzip", "application/wasm", "gzip", "public, max-age=86400"},
        {"/quorvane.wasm", "br;q=0, gzip;q=0.5", "wasm-gzip", "application/wasm", "gzip", "public, max-age=86400"},
        {"/quorvane.wasm", "", "wasm-plain", "application/wasm", "", "public, max-age=86400"},
        {"/quorvane.js", "br, gzip", "js-gzip", "text/javascript; charset=utf-8", "gzip", "public, max-age=86400"},
        {"/quorvane.data", "br", "data", "application/octet-stream", "", "public, max-age=86400"},
        {"/manifest.webmanifest", "", "{}", "application/manifest+json", "", "no-cache"},
        {"/sw.js", "", "sw", "text/javascript; charset=utf-8", "", "no-cache"},
        {"/icons/icon-192.png", "", "png", "image/png", "", "public, max-age=86400"},
        {"/levels/", "", "levels", "text/html; charset=utf-8", "", "no-cache"},
        {"/worker-link.js", "", "sw", "text/javascript; charset=utf-8", "", "no-cache"},  // a link that stays inside
    };
    for (const auto& c : cases) {
        const Reply r = Get(c.path, std::string(*c.acceptEncoding ? "Accept-Encoding: " : "") + c.acceptEncoding +
                                        (*c.acceptEncoding ? "\r\n" : ""));
        EXPECT_EQ(r.status, 200) << c.path;
        EXPECT_EQ(r.text, c.body) << c.path << " " << c.acceptEncoding;
        EXPECT_EQ(r.Header("content-type"), c.type) << c.path;
        EXPECT_EQ(r.Header("content-encoding"), c.encoding) << c.path << " " << c.acceptEncoding;
        EXPECT_EQ(r.Header("cache-control"), c.cache) << c.path;
        EXPECT_FALSE(r.Header("etag").empty()) << c.path;
    }
    // A file with precompressed siblings varies with the encoding asked for.
    EXPECT_EQ(Get("/quorvane.wasm").Header("vary"), "Accept-Encoding");
    // HEAD: the same headers, no body.
    const Reply head = Get("/quorvane.wasm", "Accept-Encoding: br\r\n", "HEAD");
    EXPECT_EQ(head.status, 200);
    // The length is that of "wasm-brotli", 11 bytes. The plain text has 10 and the gzip one 9, so
    // the number also shows that HEAD chose the same copy as GET would.
    EXPECT_EQ(head.Header("content-length"), "11");
    EXPECT_EQ(head.Header("content-encoding"), "br");
    EXPECT_TRUE(head.text.empty());
}

TEST_F(StaticFilesTest, ACopyTheBrowserHoldsIsRevalidatedByItsTag) {
    const Reply first = Get("/quorvane.wasm", "Accept-Encoding: br\r\n");
    const std::string tag = first.Header("etag");
    ASSERT_FALSE(tag.empty());
    // With one tag for both copies, a cache could take the brotli bytes for the plain file after a
    // 304.
    EXPECT_NE(tag, Get("/quorvane.wasm").Header("etag")) << "each encoding has its own tag";
    // The encoding is repeated along with the tag, since the tag matches just the copy it was
    // given for.
    const Reply same = Get("/quorvane.wasm", "Accept-Encoding: br\r\nIf-None-Match: " + tag + "\r\n");
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.text.empty());
    // A file that changed has a new tag and is sent again.
    Write(root / "quorvane.wasm.br", "wasm-brotli-2");
    // The old tag is sent against the new content while the same server keeps running. The text
    // grew from 11 to 13 bytes, so the size differs even if both writes fall within one timestamp.
    const Reply changed = Get("/quorvane.wasm", "Accept-Encoding: br\r\nIf-None-Match: " + tag + "\r\n");
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.text, "wasm-brotli-2");
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderCanBeReached) {
    // The paths try dot segments plain and percent-encoded, encoded slashes and backslashes, the
    // link that leads out, an encoded NUL and a broken escape. The last two are a missing file and
    // a folder without an index.html; levels has one, icons has not.
    for (const char* path :
         {"/../secret.txt", "/%2e%2e/secret.txt", "/levels/%2e%2e/%2e%2e/secret.txt", "/levels%2F..%2F..%2Fsecret.txt",
          "/levels/..%5c..%5csecret.txt", "/up/secret.txt", "/index.html%00.png", "/%zz", "/missing.js", "/icons"}) {
        const Reply r = Get(path);
        EXPECT_EQ(r.status, 404) << path;
        // "outside" is a word from secret.txt, so an error page that quoted the file would fail
        // here too.
        EXPECT_EQ(r.text.find("outside"), std::string::npos) << path;
    }
    // The API is where it was, and answers as before.
    ApiClient api(server->Port());
    // An unknown API call must still get the API's own JSON error, not the answer for a missing
    // file.
    EXPECT_EQ(api.Post("/Client/NoSuchCall", Json::object()).body["error"], "NotFound");
    EXPECT_EQ(api.Get("/healthz").status, 200);
}

// ContentType is called directly, so this test starts no server. "a.JS" checks that the case of
// the extension does not matter, and "noext" that a name without one gets the general binary type.
TEST(StaticFilesTypes, TheWebBuildsKindsOfFile) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"a.wasm", "application/wasm"},
        {"a.JS", "text/javascript; charset=utf-8"},
        {"a.webmanifest", "application/manifest+json"},
        {"a.png", "image/png"},
        {"a.data", "application/octet-stream"},
        {"a.json", "application/json"},
        {"a.css", "text/css; charset=utf-8"},
        {"noext", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(qvserver::StaticFiles::ContentType(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace qvtest
