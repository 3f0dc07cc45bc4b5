# Installs into a scratch folder and checks that the desktop can open clone data files with
# Pelrun: the programs, the desktop entry naming the MIME type, the type with its *.icf glob.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${OUT}
                        ${CMAKE_COMMAND} --install "${BIN}" --prefix /usr
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/pelrun bin/pelrun-cli bin/pelrun-rxsim share/applications/pelrun.desktop
          share/mime/packages/pelrun.xml share/icons/hicolor/scalable/apps/pelrun.svg
          share/metainfo/com.ferx.pelrun.metainfo.xml)
  if(NOT EXISTS "${OUT}/usr/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ "${OUT}/usr/share/applications/pelrun.desktop" entry)
file(READ "${OUT}/usr/share/mime/packages/pelrun.xml" mime)
if(NOT entry MATCHES "MimeType=application/x-pelrun-clone-data;" OR NOT entry MATCHES "Exec=pelrun %f")
  message(FATAL_ERROR "the desktop entry does not open clone data files")
endif()
if(NOT mime MATCHES "type=\"application/x-pelrun-clone-data\"" OR NOT mime MATCHES "pattern=\"\\*\\.icf\"")
  message(FATAL_ERROR "the MIME type does not claim *.icf")
endif()
