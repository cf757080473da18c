# Run by zv_compiled_resource at build time: writes OUTPUT, a C++ source that holds the bytes of
# INPUT and registers them under NAME, or under TYPE and INDEX.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# 16 bytes a line keep the generated file readable and the compiler's lines short.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
if(DEFINED NAME)
  set(registration "zv::compiled_resources::register_resource_data(zv::symbol(\"${NAME}\"), data)")
else()
  set(registration "zv::compiled_resources::register_resource_data(zv::symbol(\"${TYPE}\"), ${INDEX}u, data)")
endif()
# An empty file still needs one array element; its size stays 0.
if(size EQUAL 0)
  set(bytes "0x00")
endif()
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.
#include \"commons/compiled_resources/compiled_resources.h\"

namespace {

unsigned char const bytes[] = {
    ${bytes}
};
zv::array_ref<unsigned char const> const data(bytes, ${size});
[[maybe_unused]] bool const registered = (${registration}, true);

} // namespace
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
