# Builds the Debian package afresh from a copy of the source tree, as dpkg-buildpackage would from
# a fresh clone: the copy leaves out the repository, the presets' build trees and this one.
file(RELATIVE_PATH build_tree ${SOURCE_DIR} ${BUILD_DIR})
string(REGEX REPLACE "/.*" "" build_tree "${build_tree}")
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR}/src)
file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/* ${SOURCE_DIR}/.*)
foreach(entry ${entries})
  if(entry MATCHES "^([.]git|build)$" OR entry STREQUAL build_tree)
    continue()
  endif()
  file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${OUTPUT_DIR}/src)
endforeach()
execute_process(
  COMMAND dpkg-buildpackage --build=binary --no-sign -jauto
  WORKING_DIRECTORY ${OUTPUT_DIR}/src
  COMMAND_ERROR_IS_FATAL ANY)
