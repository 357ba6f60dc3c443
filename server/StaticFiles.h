// The web build's files, served with GET and HEAD at "/" from one folder
// (index.html for a folder): the content type of each kind of file, a
// precompressed sibling (FILE.br, FILE.gz) when the client accepts its
// encoding, an ETag from the file's size and time, and caching that has the
// page, its manifest and the service worker revalidated and lets the rest be
// kept. Nothing outside the folder is reachable: no "..", no encoded
// separator, no symbolic link that leads out.
#pragma once
#include <filesystem>
#include <string>

#include "server/Http.h"

namespace qvserver {

class StaticFiles {
public:
    explicit StaticFiles(const std::string& root);
    // Whether the folder exists (the server refuses to start otherwise).
    bool Usable() const { return !m_root.empty(); }
    HttpResponse Serve(const HttpRequest& request) const;

    // The content type of a file name ("application/octet-stream" for one not known).
    static std::string ContentType(const std::string& fileName);

private:
    std::filesystem::path m_root;  // canonical
};

}  // namespace qvserver
