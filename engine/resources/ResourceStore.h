// The resource store: every file under the assets folder, found by name (its
// path under assets/ without the extension, '/'-separated, case-sensitive).
// JSON assets carry a "kind" member that says what they hold ("Template",
// "BossDefinition", ...); "load all of a kind under a folder" lists them in
// name order, which is the store's load order. Parsed JSON is cached.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct AssetFile {
    std::string name;            // "BossData/BossDataCollection"
    std::string extension;       // ".json", ".png", ".wav" ...
    std::filesystem::path path;  // absolute path on disk
    uint64_t size = 0;           // bytes, and the modification time in nanoseconds, as Open found them
    int64_t modified = 0;
    std::string RelativePath() const { return name + extension; }  // for messages
};

class ResourceStore {
public:
    static ResourceStore* Current();
    static void SetCurrent(ResourceStore* store);

    // Indexes every file under `root`. False with `error` when it is not a folder.
    bool Open(const std::filesystem::path& root, std::string* error = nullptr);
    const std::filesystem::path& Root() const { return m_root; }
    // A hash of the folder and of every file's name, size and modification
    // time, as Open found them: equal fingerprints mean the same files, unedited.
    uint64_t Fingerprint() const { return m_fingerprint; }

    // The file with this name and extension (extension with its dot), or none.
    const AssetFile* Find(std::string_view name, std::string_view extension) const;
    // Every file with this name, whatever its extension.
    std::vector<const AssetFile*> FindAll(std::string_view name) const;
    // Files under `folder` ("" = the whole store) with this extension ("" = any), in name order.
    std::vector<const AssetFile*> ListUnder(std::string_view folder, std::string_view extension = "") const;

    // The parsed JSON asset of this name, or nullptr with `error` naming the file and the fault.
    const nlohmann::json* LoadJson(std::string_view name, std::string* error = nullptr);
    // Parses every JSON asset not parsed yet and reads the header of every PNG
    // picture not read yet, on up to `threads` threads at once (a run that reads
    // its designer data and its sprites' sizes as a whole at start does it first);
    // each file then answers LoadJson and PngSize as it would have.
    void LoadAll(unsigned threads);
    // Names of the JSON assets under `folder` whose "kind" is `kind`, in name order.
    // Files that do not parse are reported through `errors` (one line each) and skipped.
    std::vector<std::string> ListKind(std::string_view kind, std::string_view folder = "",
                                      std::vector<std::string>* errors = nullptr);
    // The text of any file of the store, or none.
    std::optional<std::string> ReadText(const AssetFile& file) const;
    // The bytes of a JSON asset as read when it was parsed (LoadJson, LoadAll),
    // kept so that what hashes the designer data hashes what the run loaded
    // without reading it again; nullptr when it was not read (or could not be).
    const std::string* JsonBytes(std::string_view name) const;
    // The width and height a PNG file's header gives, read once per file (every
    // sprite that names the picture asks again); false with `error` (what is
    // wrong with the file) as ReadPngSize answers.
    bool PngSize(const AssetFile& file, int& width, int& height, std::string* error = nullptr);

private:
    // Adds the files under `folder` (`place` its place under the root, "" or "a/b/") to the index;
    // false with `why` when a folder cannot be read.
    bool Index(const std::string& folder, const std::string& place, std::string* why);

    struct PngInfo {
        bool ok = false;
        int width = 0, height = 0;
        std::string error;
    };
    std::filesystem::path m_root;
    uint64_t m_fingerprint = 0;
    std::map<std::string, std::vector<AssetFile>, std::less<>> m_files;  // by name
    std::map<std::string, std::shared_ptr<nlohmann::json>, std::less<>> m_json;
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> m_jsonBytes;
    std::map<std::string, std::string, std::less<>> m_jsonErrors;
    std::map<std::string, PngInfo, std::less<>> m_pngSizes;  // by the file's path
};

}  // namespace engine
