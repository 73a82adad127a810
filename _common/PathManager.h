#pragma once
// The app's folders. For now the document folder is the engine's writable folder; the cache
// and configuration folders come with the paths and bridge work.
#include "_common/Singleton.h"
#include <string>

class PathManager : public Singleton<PathManager> {
public:
    std::string getDocumentPath() const;
    bool isExist(const std::string& fullPath) const;

private:
    friend class Singleton<PathManager>;
    PathManager() = default;
};
