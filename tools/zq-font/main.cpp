// zq-font: builds the font bitmap from its text source.
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/zq-font/font_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const char USAGE[] = "usage: zq-font SOURCE OUTPUT.bmp\n"
                     "Renders the glyph shapes in SOURCE (see assets/font.txt) into the\n"
                     "256x168 24-bit font bitmap OUTPUT.bmp.\n";

bool writeFile(const char* path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}

} // namespace

int main(int argc, char** argv) {
    // Only a lone request for help counts here: with two arguments, "--help" is a file name.
    if (argc == 2 && tools::helpRequested(argc, argv, true)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    std::string text;
    if (!tools::readFile(argv[1], text)) {
        std::fprintf(stderr, "zq-font: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    font_tool::FontSource source;
    std::string error;
    if (!font_tool::parseFontSource(text, source, error)) {
        std::fprintf(stderr, "zq-font: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!writeFile(argv[2], font_tool::encodeBitmapFile(font_tool::renderFontPixels(source)))) {
        std::fprintf(stderr, "zq-font: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
