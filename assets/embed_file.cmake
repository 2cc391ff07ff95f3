# Writes a C++ source that holds a file's bytes as a constant array, so the program carries the
# file inside itself.  cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=NAME -P embed_file.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
# Sixteen bytes to a line, each as 0xNN.
string(REGEX REPLACE "(................................)" "\\1\n" bytes "${bytes}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT} by embed_file.cmake; edit the file, not this.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${SYMBOL}[${byteCount}] = {\n${bytes}};\n"
  "extern const std::size_t ${SYMBOL}_SIZE = ${byteCount};\n")
