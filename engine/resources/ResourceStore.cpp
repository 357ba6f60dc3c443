#include "engine/resources/ResourceStore.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/resources/Sprite.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// A plain pointer that owns nothing: the store it names must outlive its use here, or be replaced
// with SetCurrent first.
ResourceStore* g_current = nullptr;
}

ResourceStore* ResourceStore::Current() { return g_current; }
void ResourceStore::SetCurrent(ResourceStore* store) { g_current = store; }

bool ResourceStore::Open(const fs::path& root, std::string* error) {
    m_files.clear();
    m_json.clear();
    m_jsonBytes.clear();
    m_jsonErrors.clear();
    m_pngSizes.clear();
    m_fingerprint = 0;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        if (error) *error = "the assets folder " + root.string() + " does not exist";
        return false;
    }
    // Normal form without a trailing separator, so that every entry's path is m_root / its place.
    m_root = fs::absolute(root).lexically_normal();
    if (m_root.filename().empty() && m_root.has_parent_path()) m_root = m_root.parent_path();
    std::string why;
    if (!Index(m_root.native(), "", &why)) {
        m_files.clear();
        if (error) *error = "cannot read the assets folder " + root.string() + ": " + why;
        return false;
    }
    // FNV-1a over the folder and each file's place, size and modification time, in name order.
    m_fingerprint = 14695981039346656037ull;
    auto mix = [this](const std::string& text) {
        for (unsigned char c : text) m_fingerprint = (m_fingerprint ^ c) * 1099511628211ull;
        m_fingerprint = (m_fingerprint ^ 0xFF) * 1099511628211ull;  // the end of a field
    };
    mix(m_root.string());
    for (const auto& [name, files] : m_files)
        for (const AssetFile& f : files)
            mix(f.RelativePath() + "\n" + std::to_string(f.size) + "\n" + std::to_string(f.modified));
    return true;
}

bool ResourceStore::Index(const std::string& folder, const std::string& place, std::string* why) {
    // The folder's entries by their names under it, each file's size and time
    // asked of the folder itself (no walk of the whole path per file): start-up
    // indexes some 700 files.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        *why = std::system_category().message(errno);
        return false;
    }
    const int fd = ::dirfd(dir);
    bool ok = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string leaf = entry->d_name;
        if (leaf == "." || leaf == "..") continue;
        unsigned char type = entry->d_type;
        struct stat st {};
        bool known = false;  // st holds the file's own size and time
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_UNKNOWN;
            known = type == DT_REG;
        }
        if (type == DT_DIR) {
            // Folders are entered; a link to a folder is not (as std::filesystem's walk does by default).
            if (!Index(folder + "/" + leaf, place + leaf + "/", why)) {
                ok = false;
                break;
            }
            continue;
        }
        if (type == DT_LNK) {
            // A link counts as the file it names, when that is a file.
            if (::fstatat(fd, leaf.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
            known = true;
        } else if (type != DT_REG) {
            continue;
        }
        if (!known && ::fstatat(fd, leaf.c_str(), &st, 0) != 0) st = {};
        const std::string ext = fs::path(leaf).extension().string();
        std::string name = place + leaf;
        name.resize(name.size() - ext.size());
        AssetFile file{name, ext, fs::path(folder + "/" + leaf)};
        file.size = static_cast<uint64_t>(st.st_size);
        file.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        m_files[name].push_back(std::move(file));
    }
    ::closedir(dir);
    return ok;
}

const AssetFile* ResourceStore::Find(std::string_view name, std::string_view extension) const {
    auto it = m_files.find(name);
    if (it == m_files.end()) return nullptr;
    for (const auto& f : it->second)
        if (f.extension == extension) return &f;
    return nullptr;
}

std::vector<const AssetFile*> ResourceStore::FindAll(std::string_view name) const {
    std::vector<const AssetFile*> out;
    auto it = m_files.find(name);
    if (it != m_files.end())
        for (const auto& f : it->second) out.push_back(&f);
    return out;
}

std::vector<const AssetFile*> ResourceStore::ListUnder(std::string_view folder, std::string_view extension) const {
    std::vector<const AssetFile*> out;
    std::string prefix(folder);
    // The slash keeps a folder apart from its namesakes: "Audio" becomes "Audio/", which
    // "AudioOld/x" does not match. Names are sorted, so the matches form one run that starts at
    // lower_bound and ends at the first name without the prefix.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    for (auto it = m_files.lower_bound(prefix); it != m_files.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        for (const auto& f : it->second)
            if (extension.empty() || f.extension == extension) out.push_back(&f);
    }
    return out;
}

std::optional<std::string> ResourceStore::ReadText(const AssetFile& file) const {
    // Straight into a string of the file's size (a stream would copy it twice): start-up reads 1.4 MB of JSON.
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0, '\0');
    size_t used = 0;
    bool ok = true;
    for (;;) {
        char more[4096];
        const bool full = used == text.size();  // the size it had, or it grew since: read on to the end
        const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (full) text.append(more, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    text.resize(used);
    return text;
}

const std::string* ResourceStore::JsonBytes(std::string_view name) const {
    auto it = m_jsonBytes.find(name);
    return it == m_jsonBytes.end() ? nullptr : it->second.get();
}

bool ResourceStore::PngSize(const AssetFile& file, int& width, int& height, std::string* error) {
    auto it = m_pngSizes.find(file.path.native());
    if (it == m_pngSizes.end()) {
        PngInfo info;
        info.ok = ReadPngSize(file.path, info.width, info.height, &info.error);
        it = m_pngSizes.emplace(file.path.native(), std::move(info)).first;
    }
    if (!it->second.ok) {
        if (error) *error = it->second.error;
        return false;
    }
    width = it->second.width;
    height = it->second.height;
    return true;
}

namespace {

// A JSON asset read and parsed (with the bytes read), or what is wrong with it.
struct Parsed {
    std::shared_ptr<nlohmann::json> doc;
    std::shared_ptr<const std::string> bytes;
    std::string error;
};

Parsed ParseFile(const ResourceStore& store, const AssetFile& file) {
    Parsed out;
    auto text = store.ReadText(file);
    if (!text) {
        out.error = "assets/" + file.RelativePath() + ": cannot be read";
        return out;
    }
    out.bytes = std::make_shared<const std::string>(std::move(*text));
    auto doc = std::make_shared<nlohmann::json>();
    try {
        *doc = nlohmann::json::parse(*out.bytes);
    } catch (const nlohmann::json::exception& e) {
        // a syntax error, or a number no double can hold (1e400)
        out.error = "assets/" + file.RelativePath() + ": not valid JSON (" + e.what() + ")";
        return out;
    }
    out.doc = std::move(doc);
    return out;
}

}  // namespace

const nlohmann::json* ResourceStore::LoadJson(std::string_view name, std::string* error) {
    if (auto it = m_json.find(name); it != m_json.end()) return it->second.get();
    if (auto it = m_jsonErrors.find(name); it != m_jsonErrors.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    const AssetFile* file = Find(name, ".json");
    if (!file) {
        if (error) *error = "assets/" + std::string(name) + ".json: no such asset";
        return nullptr;
    }
    Parsed parsed = ParseFile(*this, *file);
    if (parsed.bytes) m_jsonBytes[std::string(name)] = std::move(parsed.bytes);
    if (!parsed.doc) {
        m_jsonErrors[std::string(name)] = parsed.error;
        if (error) *error = parsed.error;
        return nullptr;
    }
    const nlohmann::json* out = parsed.doc.get();
    m_json[std::string(name)] = std::move(parsed.doc);
    return out;
}

void ResourceStore::LoadAll(unsigned threads) {
    std::vector<const AssetFile*> files;
    for (const AssetFile* f : ListUnder("", ".json"))
        if (!m_json.count(f->name) && !m_jsonErrors.count(f->name)) files.push_back(f);
    // The largest first, so that the workers finish together; the pictures'
    // headers (a few bytes each) after them, while the largest is still parsed.
    std::stable_sort(files.begin(), files.end(),
                     [](const AssetFile* a, const AssetFile* b) { return a->size > b->size; });
    const size_t jsonCount = files.size();
    for (const AssetFile* f : ListUnder("", ".png"))
        if (!m_pngSizes.count(f->path.native())) files.push_back(f);
    std::vector<Parsed> results(jsonCount);
    std::vector<PngInfo> pictures(files.size() - jsonCount);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            if (i < jsonCount) {
                results[i] = ParseFile(*this, *files[i]);
            } else {
                PngInfo& info = pictures[i - jsonCount];
                info.ok = ReadPngSize(files[i]->path, info.width, info.height, &info.error);
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    [[maybe_unused]] const size_t workers = std::min<size_t>({threads, cores, files.size() / 8});
    std::vector<std::thread> pool;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    try {
        for (size_t i = 1; i < workers; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: the ones started and this one share the rest.
    }
#endif
    work();
    for (std::thread& t : pool) t.join();
    // Into the caches as LoadJson and PngSize put them, on this thread.
    for (size_t i = 0; i < jsonCount; ++i) {
        if (results[i].bytes) m_jsonBytes[files[i]->name] = std::move(results[i].bytes);
        if (results[i].doc) m_json[files[i]->name] = std::move(results[i].doc);
        else m_jsonErrors[files[i]->name] = std::move(results[i].error);
    }
    for (size_t i = jsonCount; i < files.size(); ++i)
        m_pngSizes.emplace(files[i]->path.native(), std::move(pictures[i - jsonCount]));
}

std::vector<std::string> ResourceStore::ListKind(std::string_view kind, std::string_view folder,
                                                 std::vector<std::string>* errors) {
    std::vector<std::string> out;
    for (const AssetFile* f : ListUnder(folder, ".json")) {
        std::string error;
        const nlohmann::json* doc = LoadJson(f->name, &error);
        if (!doc) {
            if (errors) errors->push_back(error);
            continue;
        }
        // A document that parses but is no object, or has no kind, is passed over without an
        // error.
        if (doc->is_object() && doc->contains("kind") && (*doc)["kind"] == kind) out.push_back(f->name);
    }
    return out;
}

}  // namespace engine
