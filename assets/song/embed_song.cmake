# Writes a C++ source that holds the song image as a writable array: loading a module changes
# its image in place (upgrades and sign conversion), so the bytes cannot live in read-only data.
# cmake -DINPUT=song.qx -DOUTPUT=song_image.cpp -P embed_song.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "(................................)" "\\1\n" bytes "${bytes}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT} by embed_song.cmake; edit the song text, not this.\n"
  "#include \"assets/song/song_data.h\"\n\n"
  "unsigned char SONG_IMAGE[${byteCount}] = {\n${bytes}};\n"
  "const std::size_t SONG_IMAGE_SIZE = ${byteCount};\n")
