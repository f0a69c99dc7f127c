# orva_resources(<target> <script.rc> [NAME <name>] [INCLUDES <dir>...] [CLASSES <class>...])
#
# Compiles a resource script with orva_rc at build time and adds the generated source to <target>.
# The script is recompiled when it, a header it #includes or a file it names (bitmaps, icons,
# cursors, data) changes. The source defines
#
#   void OrvaRegisterResources_<name>();
#
# where <name> is NAME or the script's file name without extension ("orvapro.rc" gives
# OrvaRegisterResources_orvapro). Nothing registers itself: a static initialiser in a static
# library is dropped by the linker, so the program declares the function and calls it once at
# start-up, before the first FindResource, LoadString or template lookup:
#
#   void OrvaRegisterResources_orvapro();
#   int main(int argc, char** argv) { OrvaRegisterResources_orvapro(); ... }
#
# Headers are found beside the including file, then in the project root and the INCLUDES.
# CLASSES are the window classes of the program that CONTROL statements name; any other class that
# is not the platform's is an error.
function(orva_resources target rcfile)
  cmake_parse_arguments(ARG "" "NAME" "INCLUDES;CLASSES" ${ARGN})
  get_filename_component(_rc "${rcfile}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_NAME)
    set(_name "${ARG_NAME}")
  else()
    get_filename_component(_stem "${_rc}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${_stem}" _name)
  endif()
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/orva_rc")
  file(MAKE_DIRECTORY "${_dir}")
  set(_out "${_dir}/${_name}_resources.cpp")
  set(_includes -I "${CMAKE_SOURCE_DIR}")
  foreach(_inc ${ARG_INCLUDES})
    get_filename_component(_inc "${_inc}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND _includes -I "${_inc}")
  endforeach()
  foreach(_class ${ARG_CLASSES})
    list(APPEND _includes -C "${_class}")
  endforeach()
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND orva_rc ${_includes} -n "OrvaRegisterResources_${_name}" -o "${_out}" -d "${_out}.d" "${_rc}"
    DEPENDS orva_rc "${_rc}"
    DEPFILE "${_out}.d"
    COMMENT "Compiling resources ${rcfile}"
    VERBATIM)
  target_sources(${target} PRIVATE "${_out}")
endfunction()
