#include "engine/resources/ResourceStore.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>
#include <thread>
#include <sstream>

#include <sys/stat.h>

#include "engine/resources/Sprite.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
ResourceStore* g_current = nullptr;
}

ResourceStore* ResourceStore::Current() { return g_current; }
void ResourceStore::SetCurrent(ResourceStore* store) { g_current = store; }

bool ResourceStore::Open(const fs::path& root, std::string* error) {
    m_files.clear();
    m_json.clear();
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
    for (auto it = fs::recursive_directory_iterator(m_root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        // The entry's path is m_root joined with its place under it, so the name
        // is a matter of the text alone (fs::relative would resolve every
        // folder of both paths on the disk, a failing readlink each).
        const fs::path rel = it->path().lexically_relative(m_root);
        std::string name = rel.generic_string();
        const std::string ext = rel.extension().string();
        name.resize(name.size() - ext.size());
        AssetFile file{name, ext, it->path()};
        struct stat st {};
        if (::stat(file.path.c_str(), &st) == 0) {
            file.size = static_cast<uint64_t>(st.st_size);
            file.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        m_files[name].push_back(std::move(file));
    }
    if (ec) {
        if (error) *error = "cannot read the assets folder " + root.string() + ": " + ec.message();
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
        for (const AssetFile& f : files) mix(f.RelativePath() + "\n" + std::to_string(f.size) + "\n" + std::to_string(f.modified));
    return true;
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
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    for (auto it = m_files.lower_bound(prefix); it != m_files.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        for (const auto& f : it->second)
            if (extension.empty() || f.extension == extension) out.push_back(&f);
    }
    return out;
}

std::optional<std::string> ResourceStore::ReadText(const AssetFile& file) const {
    std::ifstream in(file.path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ResourceStore::PngSize(const AssetFile& file, int& width, int& height, std::string* error) {
    auto it = m_pngSizes.find(file.path);
    if (it == m_pngSizes.end()) {
        PngInfo info;
        info.ok = ReadPngSize(file.path, info.width, info.height, &info.error);
        it = m_pngSizes.emplace(file.path, std::move(info)).first;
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

// A JSON asset read and parsed, or what is wrong with it.
struct Parsed {
    std::shared_ptr<nlohmann::json> doc;
    std::string error;
};

Parsed ParseFile(const ResourceStore& store, const AssetFile& file) {
    Parsed out;
    auto text = store.ReadText(file);
    if (!text) {
        out.error = "assets/" + file.RelativePath() + ": cannot be read";
        return out;
    }
    auto doc = std::make_shared<nlohmann::json>();
    try {
        *doc = nlohmann::json::parse(*text);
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
    if (!parsed.doc) {
        m_jsonErrors[std::string(name)] = parsed.error;
        if (error) *error = parsed.error;
        return nullptr;
    }
    const nlohmann::json* out = parsed.doc.get();
    m_json[std::string(name)] = std::move(parsed.doc);
    return out;
}

void ResourceStore::LoadAllJson(unsigned threads) {
    std::vector<const AssetFile*> files;
    for (const AssetFile* f : ListUnder("", ".json"))
        if (!m_json.count(f->name) && !m_jsonErrors.count(f->name)) files.push_back(f);
    // The largest first, so that the workers finish together.
    std::stable_sort(files.begin(), files.end(), [](const AssetFile* a, const AssetFile* b) { return a->size > b->size; });
    std::vector<Parsed> results(files.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) results[i] = ParseFile(*this, *files[i]);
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
    // Into the cache as LoadJson puts them, on this thread.
    for (size_t i = 0; i < files.size(); ++i) {
        if (results[i].doc) m_json[files[i]->name] = std::move(results[i].doc);
        else m_jsonErrors[files[i]->name] = std::move(results[i].error);
    }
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
        if (doc->is_object() && doc->contains("kind") && (*doc)["kind"] == kind) out.push_back(f->name);
    }
    return out;
}

}  // namespace engine
