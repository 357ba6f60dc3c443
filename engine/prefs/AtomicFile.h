// Writing a small file so that a reader (or a crash) sees the old contents or
// the new ones, never half of them: a temporary file of its own beside it,
// written, synced, given its mode, renamed over the file.
#pragma once
#include <sys/types.h>
#include <filesystem>
#include <string>

namespace engine {

// Writes `text` to `file` (its folder must exist) with permission `mode`.
// False with `error` naming the file and the reason; the file is then as it was.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, mode_t mode, std::string* error);

}  // namespace engine
