# The build keeps the program's layers.
#
# vanto_expose(target PATH...): the target's public include folder holds
# only the named parts of src/ (folders or single headers, as links into
# the source tree), so that code linking the target sees those and nothing
# else: an #include of a layer the code does not link fails to compile.
#
# vanto_layer_check(target): an executable that links every object of the
# target with only the libraries the target itself links, so that a call
# into a layer it does not link fails to link even when the program as a
# whole would resolve it.
function(vanto_expose target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(part ${ARGN})
    get_filename_component(parent ${root}/${part} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${part} ${root}/${part} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

set(vanto_layer_check_main ${PROJECT_BINARY_DIR}/layer_check_main.cpp)
file(WRITE ${vanto_layer_check_main} "int main() { return 0; }\n")
add_custom_target(vanto_layer_checks)

function(vanto_layer_check target)
  if(CMAKE_VERSION VERSION_LESS 3.24)
    return()
  endif()
  add_executable(${target}_links ${vanto_layer_check_main})
  target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  add_dependencies(vanto_layer_checks ${target}_links)
endfunction()
