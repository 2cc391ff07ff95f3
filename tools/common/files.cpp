#include "tools/common/files.h"

#include <fstream>
#include <sstream>

namespace tools {

bool readFile(const char* path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return false;
    contents = bytes.str();
    return true;
}

} // namespace tools
