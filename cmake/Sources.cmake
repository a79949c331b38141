# Collects the .cpp files of the given folders (recursively) into VAR.
function(brunavel_sources VAR)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${VAR} ${result} PARENT_SCOPE)
endfunction()
