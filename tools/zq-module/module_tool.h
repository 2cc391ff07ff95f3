// The zq-module command line (its --help tells the same at length):
//   zq-module info FILE
//   zq-module render FILE --ticks N [--mono] [--from STEP] (--raw OUT | --wav OUT)
//   zq-module trace FILE --ticks N [--from STEP]
//   zq-module dump FILE
//   zq-module play FILE [--from STEP] [--once] [--watch]
// FILE is a module image or --embedded; play also takes song text, and --watch needs a file.
// Returns the exit code: 0 done, 1 the file could not be used, 2 bad arguments.
#pragma once

#include <cstdio>

int runModuleTool(int argc, char** argv, std::FILE* out, std::FILE* err);
