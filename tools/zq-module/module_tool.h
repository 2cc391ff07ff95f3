// The zq-module command line:
//   zq-module info FILE
//   zq-module render FILE --ticks N [--mono] (--raw OUT | --wav OUT)
//   zq-module trace FILE --ticks N
//   zq-module dump FILE
//   zq-module play FILE [--from STEP] [--once]
// Returns the exit code: 0 done, 1 the file could not be used, 2 bad arguments.
#pragma once

#include <cstdio>

int runModuleTool(int argc, char** argv, std::FILE* out, std::FILE* err);
