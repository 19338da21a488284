# The setup program: installer/nuv.nsi over the files of the release ZIP
# (installer/build-setup.py unpacks them, so that whatever the ZIP ships the
# setup ships too). The 32-bit build makes NUV-<version>-setup.exe, the
# release; the 64-bit build NUV-<version>-win64-setup.exe.
#
# In:  NUV_VERSION, NUV_PACKAGE_ZIP, NUV_PACKAGE_PYTHON3 (cmake/release.cmake)
# Out: NUV_SETUP_EXE, and nuv_installer_tests() to register the tests.

find_program(NUV_MAKENSIS makensis)
if(NOT NUV_MAKENSIS)
  message(FATAL_ERROR "release: makensis not found (Debian package nsis; scripts/install-deps.sh)")
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(NUV_SETUP_EXE ${CMAKE_BINARY_DIR}/NUV-${NUV_VERSION}-setup.exe)
  set(NUV_SETUP_TARGET x86-unicode)
else()
  set(NUV_SETUP_EXE ${CMAKE_BINARY_DIR}/NUV-${NUV_VERSION}-win64-setup.exe)
  set(NUV_SETUP_TARGET amd64-unicode)
endif()

set(NUV_SETUP_SOURCES
  ${CMAKE_SOURCE_DIR}/installer/nuv.nsi
  ${CMAKE_SOURCE_DIR}/installer/build-setup.py
  ${CMAKE_SOURCE_DIR}/installer/wizard.bmp
  ${CMAKE_SOURCE_DIR}/resources/icons/nuv.ico)

add_custom_command(
  OUTPUT ${NUV_SETUP_EXE}
  COMMAND ${NUV_PACKAGE_PYTHON3} ${CMAKE_SOURCE_DIR}/installer/build-setup.py
          --makensis ${NUV_MAKENSIS} --zip ${NUV_PACKAGE_ZIP}
          --script ${CMAKE_SOURCE_DIR}/installer/nuv.nsi
          --version ${NUV_VERSION} --target ${NUV_SETUP_TARGET}
          --icon ${CMAKE_SOURCE_DIR}/resources/icons/nuv.ico
          --wizard ${CMAKE_SOURCE_DIR}/installer/wizard.bmp
          --out ${NUV_SETUP_EXE}
  DEPENDS ${NUV_PACKAGE_ZIP} ${NUV_SETUP_SOURCES}
  COMMENT "Building ${NUV_SETUP_EXE}"
  VERBATIM)

# The setup under Wine, driven like a subscriber would. Registered in both
# Windows builds: the 32-bit one tests the 32-bit setup wherever 32-bit
# programs run.
function(nuv_installer_tests)
  foreach(name install upgrade silent)
    add_test(NAME nuv_installer_${name}
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/installer/${name}_e2e.sh ${CMAKE_BINARY_DIR} ${NUV_SETUP_EXE})
    set_tests_properties(nuv_installer_${name} PROPERTIES
      FIXTURES_REQUIRED nuv_release_zip TIMEOUT 600 LABELS installer)
  endforeach()
endfunction()
