# The Windows build as a ZIP (`cpack -G ZIP` in the build tree): traxomat.exe with TRAXHELP.TXT
# beside it, where --help names it, and the bundled examples.
if(TARGET traxomat)
  install(TARGETS traxomat RUNTIME DESTINATION .)
endif()
install(FILES TRAXHELP.TXT DESTINATION .)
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
