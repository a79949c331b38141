# Collects the .cpp files of the given folders (recursively) into VAR. Files in a
# folder named linux/ build only for Linux, files in one named windows/ only for
# Windows: the one place where the system is chosen.
function(brunavel_sources VAR)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  if(WIN32)
    list(FILTER result EXCLUDE REGEX "/linux/")
  else()
    list(FILTER result EXCLUDE REGEX "/windows/")
  endif()
  set(${VAR} ${result} PARENT_SCOPE)
endfunction()
