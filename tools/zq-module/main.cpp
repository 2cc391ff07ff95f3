#include <cstdio>

#include "tools/zq-module/module_tool.h"

int main(int argc, char** argv) {
    return runModuleTool(argc, argv, stdout, stderr);
}
