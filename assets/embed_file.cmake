# Writes a C++ source that holds a file's bytes as an array, so the program carries the file
# inside itself. The array is constant unless WRITABLE is set: a module image, for one, is
# changed in place when it loads, so it cannot live in read-only data.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=NAME [-DWRITABLE=ON] -P embed_file.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
# Sixteen bytes to a line, each as 0xNN.
string(REGEX REPLACE "(................................)" "\\1\n" bytes "${bytes}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# A constant array needs extern to be seen from other files; a writable one has it already.
if(WRITABLE)
  set(qualifier "")
else()
  set(qualifier "extern const ")
endif()
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT} by embed_file.cmake; edit the file, not this.\n"
  "#include <cstddef>\n\n"
  "${qualifier}unsigned char ${SYMBOL}[${byteCount}] = {\n${bytes}};\n"
  "extern const std::size_t ${SYMBOL}_SIZE = ${byteCount};\n")
