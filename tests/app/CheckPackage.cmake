# Packs the build as a Debian package into a scratch folder and checks what a user installs: the
# three programs, the desktop entry, icon, MIME type and AppStream file, each file valid, and
# dependencies read from the programs rather than listed by hand.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(desktop-file-validate "${SRC}/app/desktop/pelrun.desktop")
run(appstreamcli validate --no-net "${BIN}/app/com.ferx.pelrun.metainfo.xml")

run(${CPACK} -G DEB --config "${BIN}/CPackConfig.cmake" -B "${OUT}")
file(GLOB packages "${OUT}/pelrun_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${packages}")
endif()

run(dpkg-deb --field "${packages}" Package Depends Recommends)
set(fields "${out}")
foreach(expected "Package: pelrun" "libqt6widgets6" "libqt6core6" "libc6" "qt6-qpa-plugins" "fonts-ipafont-gothic")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package's fields lack ${expected}:\n${fields}")
  endif()
endforeach()

run(dpkg-deb --contents "${packages}")
set(contents "${out}")
foreach(f usr/bin/pelrun usr/bin/pelrun-cli usr/bin/pelrun-rxsim usr/share/applications/pelrun.desktop
          usr/share/mime/packages/pelrun.xml usr/share/icons/hicolor/scalable/apps/pelrun.svg
          usr/share/metainfo/com.ferx.pelrun.metainfo.xml)
  string(FIND "${contents}" "./${f}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not in the package: ${f}\n${contents}")
  endif()
endforeach()
# The caches are the target system's: its triggers rebuild them from the files above.
if(contents MATCHES "mime/mime.cache|mimeinfo.cache|icon-theme.cache")
  message(FATAL_ERROR "the package carries a cache of the building machine:\n${contents}")
endif()
