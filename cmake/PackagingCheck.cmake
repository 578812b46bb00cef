# Run by cpack once the packages' files are staged, before it makes them: the game's package is
# refused without its data or the screenshots its metainfo names (packaging/take-screenshots takes
# them; the `packages` target and the package test run it first).
set(_game "${CPACK_TEMPORARY_DIRECTORY}/game${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(f share/games/ferrolin/raw/string_e.xml share/ferrolin/screenshots/title.png share/ferrolin/screenshots/table.png)
  if(NOT EXISTS "${_game}/${f}")
    message(FATAL_ERROR "The game's package would lack ${CPACK_PACKAGING_INSTALL_PREFIX}/${f}: build the "
                        "resource tree (CAROM_ASSETS=ON) and take the screenshots first "
                        "(cmake --build BUILD --target packages does both)")
  endif()
endforeach()
