/*
 * Runs the module tool on the real standard streams, then closes standard output.
 */
#include <cstdio>

#include "tools/common/output.h"
#include "tools/zq-module/module_tool.h"

int main(int argc, char** argv) {
    return tools::closeStandardOutput("zq-module", runModuleTool(argc, argv, stdout, stderr));
}
