# The Windows build as a ZIP (`cpack -G ZIP` in the build tree): traxomat.exe with TRAXHELP.TXT
# beside it, where --help names it, and the bundled examples.
if(TARGET traxomat)
  install(TARGETS traxomat RUNTIME DESTINATION .)
endif()
# The help text as a Windows console shows it with `type`: code page 437 with CR LF, converted
# from the UTF-8 of the repository (which the Linux package keeps) at build time.
find_program(ICONV_PROGRAM iconv REQUIRED)
set(WINDOWS_HELP ${PROJECT_BINARY_DIR}/TRAXHELP.TXT)
add_custom_command(
  OUTPUT ${WINDOWS_HELP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/TRAXHELP.TXT -DOUTPUT=${WINDOWS_HELP}
          -DICONV=${ICONV_PROGRAM} -P ${PROJECT_SOURCE_DIR}/cmake/cp437_text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/TRAXHELP.TXT ${PROJECT_SOURCE_DIR}/cmake/cp437_text.cmake VERBATIM)
add_custom_target(windows_help ALL DEPENDS ${WINDOWS_HELP})
install(FILES ${WINDOWS_HELP} DESTINATION .)
# Only the rack and drill files: a script converted in the source tree is no example.
install(DIRECTORY examples/ DESTINATION examples FILES_MATCHING PATTERN "*.DRL")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME traxomat)
set(CPACK_PACKAGE_VENDOR "TRAXOMAT developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drill data to layout editor script converter")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
