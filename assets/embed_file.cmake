# Writes a C++ source that holds a file's bytes as an array, so the program carries the file
# inside itself. The array is constant unless WRITABLE is set: a module image, for one, is
# changed in place when it loads, so it cannot live in read-only data. With COMPLEMENT, the array
# is NAME_COMPLEMENT and holds each byte complemented (255 - byte), for a file whose long runs of
# zero bytes the browser build's linker would otherwise cut into many small pieces.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=NAME [-DWRITABLE=ON] [-DCOMPLEMENT=ON]
#         -P embed_file.cmake
file(READ "${INPUT}" bytes HEX)
set(array ${SYMBOL})
if(COMPLEMENT)
  set(array ${SYMBOL}_COMPLEMENT)
  # Each hex digit d becomes f - d, through upper-case stand-ins so no digit is turned twice.
  set(digits 0 1 2 3 4 5 6 7 8 9 a b c d e f)
  set(standIns G H I J K L M N O P Q R S T U V)
  foreach(i RANGE 15)
    list(GET digits ${i} digit)
    list(GET standIns ${i} standIn)
    string(REPLACE "${digit}" "${standIn}" bytes "${bytes}")
  endforeach()
  foreach(i RANGE 15)
    math(EXPR complement "15 - ${i}")
    list(GET standIns ${i} standIn)
    list(GET digits ${complement} digit)
    string(REPLACE "${standIn}" "${digit}" bytes "${bytes}")
  endforeach()
endif()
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
  "${qualifier}unsigned char ${array}[${byteCount}] = {\n${bytes}};\n"
  "extern const std::size_t ${SYMBOL}_SIZE = ${byteCount};\n")
