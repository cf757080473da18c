# Script mode: writes the bytes of a binary file as a C initializer list ("0x12,0x34,...") for
# an #include inside braces, rewriting the output only when it changes.
#   cmake -DINPUT=<file> -DOUTPUT=<file.inc> -DSIZE=<expected bytes> -P ZvEmbedBytes.cmake
file(SIZE "${INPUT}" size)
if(NOT size EQUAL SIZE)
  message(FATAL_ERROR "${INPUT} has ${size} bytes, not ${SIZE}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.new" "${bytes}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
