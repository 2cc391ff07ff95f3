// zq-font: builds the font bitmap from its text source.
#include "tools/common/command_line.h"
#include "tools/common/files.h"
#include "tools/common/output.h"
#include "tools/zq-font/font_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char USAGE[] = "Usage: zq-font SOURCE OUTPUT.bmp\n"
                     "\n"
                     "Renders the glyph shapes in SOURCE (see assets/font.txt) into the\n"
                     "256x168 24-bit font bitmap OUTPUT.bmp.\n";

// The font source holds 84 small glyph drawings; anything near this size is not one.
constexpr std::size_t FONT_SOURCE_LIMIT = 1u << 20;

// Builds the font bitmap the command line asks for; returns the exit status.
int buildFont(int argc, char** argv) {
    if (tools::helpRequested(argc, argv, true)) return tools::printUsage("zq-font", USAGE);
    const tools::CommandLine line = tools::splitCommandLine(argc, argv, {});
    if (!line.options.empty() || line.operands.size() != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const char* sourcePath = line.operands[0];
    const char* outputPath = line.operands[1];

    std::string text;
    std::string why;
    if (!tools::readFile(sourcePath, FONT_SOURCE_LIMIT, "a font source", text, why)) {
        std::fprintf(stderr, "zq-font: %s\n", why.c_str());
        return 1;
    }
    font_tool::FontSource source;
    std::string error;
    if (!font_tool::parseFontSource(text, source, error)) {
        std::fprintf(stderr, "zq-font: %s: %s\n", sourcePath, tools::printable(error).c_str());
        return 1;
    }
    const std::vector<unsigned char> bitmap =
        font_tool::encodeBitmapFile(font_tool::renderFontPixels(source));
    if (!tools::writeFile(outputPath, bitmap.data(), bitmap.size(), {sourcePath}, why)) {
        std::fprintf(stderr, "zq-font: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return tools::closeStandardOutput("zq-font", buildFont(argc, argv));
}
