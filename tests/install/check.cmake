# Installs the build into a fresh prefix, checks that everything a desktop needs is there,
# validates the menu entry's metainfo when appstreamcli is at hand, and plays the packing level
# with the installed program (its assets found beside it, not in the source tree, and its SDL
# back end where it was installed).
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${out}${err}")
endif()

set(wanted bin/airport-trip share/airport-trip/scenes/index.json share/airport-trip/scenes/pictures.json share/airport-trip/ads/house.json
  share/airport-trip/settings/deployment.json share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml share/doc/airport-trip/copyright)
foreach(size 32 48 64 128 256 512)
  list(APPEND wanted share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(f ${wanted})
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
file(READ ${prefix}/share/applications/${APP_ID}.desktop desktop)
if(NOT desktop MATCHES "\nExec=airport-trip\n" OR NOT desktop MATCHES "\nIcon=${APP_ID}\n")
  message(FATAL_ERROR "the menu entry does not start airport-trip with its icon:\n${desktop}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${prefix}/share/metainfo/${APP_ID}.metainfo.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${out}${err}")
  endif()
endif()

# The metainfo tells a family what the game holds: its ads, and links that go out only behind
# the grown-up gate; the copyright file is in the machine-readable form.
file(READ ${prefix}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<content_attribute id=\"money-advertising\">moderate<" OR NOT metainfo MATCHES "<screenshot type=\"default\">")
  message(FATAL_ERROR "the metainfo says nothing of the game's ads, or shows no screenshot:\n${metainfo}")
endif()
file(STRINGS ${prefix}/share/doc/airport-trip/copyright first LIMIT_COUNT 1)
if(NOT first MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
  message(FATAL_ERROR "the copyright file is not in the machine-readable form: ${first}")
endif()

# The .deb, when the tools are at hand: its long description and the copyright file come along.
find_program(DPKG_DEB dpkg-deb)
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
find_program(CPACK cpack HINTS ${cmake_bin})
if(DPKG_DEB AND CPACK)
  execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}/deb
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(GLOB deb ${WORK}/deb/airport-trip_*.deb)
  if(NOT rc EQUAL 0 OR NOT deb)
    message(FATAL_ERROR "cpack -G DEB failed: ${out}${err}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -f ${deb} Description OUTPUT_VARIABLE description)
  string(REGEX MATCHALL "\n " lines "${description}")
  list(LENGTH lines extended)
  if(extended LESS 4 OR description MATCHES ";")
    message(FATAL_ERROR "the package's long description is missing or mangled:\n${description}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE contents)
  if(NOT contents MATCHES "./usr/share/doc/airport-trip/copyright\n")
    message(FATAL_ERROR "the package has no copyright file:\n${contents}")
  endif()
  if(NOT contents MATCHES "/airport-trip/libairport-trip-sdl.so\n")
    message(FATAL_ERROR "the package has no SDL back end:\n${contents}")
  endif()
endif()

# The installed program, away from the build tree: no source assets to fall back on.
file(READ ${SCRIPT} play)
# Its screenshot draws with the SDL back end, which the program loads from where it was installed.
file(WRITE ${WORK}/play.script "${play}\nexpect-scene 1\nexpect-pref L2 1\nscreenshot ${WORK}/shot.png\n")
execute_process(COMMAND ${prefix}/bin/airport-trip --headless --data-dir ${WORK}/data --script ${WORK}/play.script
  --dump-state
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game did not play the packing level (exit ${rc}):\n${err}")
endif()
if(NOT EXISTS ${WORK}/data/prefs.json)
  message(FATAL_ERROR "the installed game kept nothing in its data dir")
endif()
if(NOT EXISTS ${WORK}/shot.png)
  message(FATAL_ERROR "the installed game took no screenshot:\n${err}")
endif()
# Its words: the installed catalogues, in the desktop's locale folder beside its share folder.
file(WRITE ${WORK}/words.script "print PopText\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LANGUAGE=fr ${prefix}/bin/airport-trip --headless --data-dir ${WORK}/data
  --script ${WORK}/words.script RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT EXISTS ${prefix}/share/locale/fr/LC_MESSAGES/airport-trip.mo OR NOT out MATCHES "Quitter le jeu")
  message(FATAL_ERROR "the installed game does not speak French with LANGUAGE=fr:\n${out}${err}")
endif()
# And those were the installed assets: with the installed scene list spoilt it cannot start.
file(WRITE ${prefix}/share/airport-trip/scenes/index.json "{")
execute_process(COMMAND ${prefix}/bin/airport-trip --headless --data-dir ${WORK}/data --script ${WORK}/play.script
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "share/airport-trip/scenes/index.json")
  message(FATAL_ERROR "the installed game did not read its own assets (exit ${rc}):\n${err}")
endif()
file(REMOVE_RECURSE ${WORK})
