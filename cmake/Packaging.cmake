# Installed like a Linux game, and the Debian packages made from the same install rules by CPack's
# DEB generator (docs/packages.md):
#   ferrolin         the runner in /usr/games, its data in /usr/share/games/ferrolin, the desktop
#                    entry, the icons, the AppStream metainfo with its screenshots, ferrolin(6)
#   ferrolin-server  the lobby, the broker's settings for Debian's mosquitto service, the account
#                    set-up (ferrolin-online), the lobby's systemd unit, ferrolin-lobby(8)
# Dependencies on libraries come from the binaries (dpkg-shlibdeps). `cmake --build BUILD --target
# packages` takes the screenshots and runs cpack; the packages land in BUILD/packages/.
include(GNUInstallDirs)

set(CAROM_APP_ID "org.ferrolin.carom" CACHE INTERNAL "Desktop entry, icon and metainfo name")
# Relative to the install prefix: the runner and the data it finds from there.
set(CAROM_INSTALL_GAMES_BINDIR "games")
set(CAROM_INSTALL_GAMES_DATADIR "${CMAKE_INSTALL_DATADIR}/games/ferrolin")
set(CAROM_PACKAGE_MAINTAINER "Ferrolin Carom developers <packages@ferrolin.invalid>"
    CACHE STRING "Maintainer field and changelog signature of the Debian packages")
# The release of the changelog entry, the manual pages and the metainfo.
set(CAROM_RELEASE_DATE "2026-12-30")
set(CAROM_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CAROM_SERVER_PORT 1883)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The packages install under /usr; the paths that files name in the installed system follow it.
# The server's system files (unit, broker settings) are written for that system layout.
set(CAROM_SYSTEM_PREFIX "/usr")
set(CAROM_SCREENSHOT_DIR "${CAROM_SYSTEM_PREFIX}/share/ferrolin/screenshots")
set(CAROM_MAN_DATADIR "${CAROM_SYSTEM_PREFIX}/${CAROM_INSTALL_GAMES_DATADIR}")
set(CAROM_SERVER_STATEDIR "/var/lib/ferrolin-server")
set(CAROM_SERVER_SHAREDIR "${CAROM_SYSTEM_PREFIX}/share/ferrolin-server")
set(CAROM_SERVER_LOBBY "${CAROM_SYSTEM_PREFIX}/sbin/ferrolin-lobby")
set(CAROM_SERVER_BROKER_CONF "/etc/mosquitto/conf.d/ferrolin.conf")
# Debian 12 keeps the units of packages in /lib (merged /usr notwithstanding).
set(CAROM_SYSTEMD_UNITDIR "/lib/systemd/system")

# A program the packages install: its relocations are resolved at start and then made read-only,
# as Debian builds its own.
function(carom_installed_program target)
  target_link_options(${target} PRIVATE "LINKER:-z,relro" "LINKER:-z,now")
endfunction()

set(_pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(_pkg_out "${CMAKE_BINARY_DIR}/packaging")
set(CAROM_PACKAGE_SCREENSHOTS "${_pkg_out}/screenshots" CACHE INTERNAL "Where the package's screenshots are taken")

# Dates as the manual pages and the changelog write them.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date -u -d "${CAROM_RELEASE_DATE}" "+%a, %d %b %Y 00:00:00 +0000"
                OUTPUT_VARIABLE CAROM_RELEASE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _pkg_rc)
if(NOT _pkg_rc EQUAL 0)
  message(FATAL_ERROR "Packaging: cannot format the release date ${CAROM_RELEASE_DATE}")
endif()
set(CAROM_MAN_DATE "${CAROM_RELEASE_DATE}")

# gzip -9n: no name and no time in the header, so equal texts give equal files.
function(_carom_gzip in out)
  execute_process(COMMAND gzip -9nc "${in}" OUTPUT_FILE "${out}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Packaging: gzip ${in} failed")
  endif()
endfunction()

# The two packages' documents: the copyright and the changelog of each.
function(_carom_package_docs component name)
  set(CAROM_PACKAGE_NAME "${name}")
  configure_file("${_pkg_src}/changelog.in" "${_pkg_out}/${component}/changelog" @ONLY)
  _carom_gzip("${_pkg_out}/${component}/changelog" "${_pkg_out}/${component}/changelog.gz")
  configure_file("${_pkg_src}/copyright.in" "${_pkg_out}/${component}/copyright" @ONLY)
  install(FILES "${_pkg_out}/${component}/copyright" "${_pkg_out}/${component}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${name}" COMPONENT ${component})
endfunction()

# ---- The game -----------------------------------------------------------------------------------
_carom_package_docs(game ferrolin)
# The program holds Box2D: its licence goes with it, as the source package has it.
file(READ "${BOX2D_SOURCE_DIR}/LICENSE" _box2d_licence)
file(APPEND "${_pkg_out}/game/copyright" "${_box2d_licence}")

configure_file("${_pkg_src}/game/ferrolin.6.in" "${_pkg_out}/game/ferrolin.6" @ONLY)
_carom_gzip("${_pkg_out}/game/ferrolin.6" "${_pkg_out}/game/ferrolin.6.gz")
configure_file("${_pkg_src}/game/ferrolin.desktop.in" "${_pkg_out}/game/${CAROM_APP_ID}.desktop" @ONLY)
configure_file("${_pkg_src}/game/metainfo.xml.in" "${_pkg_out}/game/${CAROM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${_pkg_out}/game/ferrolin.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
install(FILES "${_pkg_out}/game/${CAROM_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
        COMPONENT game)
install(FILES "${_pkg_out}/game/${CAROM_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
        COMPONENT game)
# Taken by packaging/take-screenshots (the `package_screenshots` target, or the package test);
# cpack refuses to make the game's package without them (cmake/PackagingCheck.cmake).
install(FILES "${CAROM_PACKAGE_SCREENSHOTS}/title.png" "${CAROM_PACKAGE_SCREENSHOTS}/table.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/ferrolin/screenshots" COMPONENT game OPTIONAL)

# ---- The server ---------------------------------------------------------------------------------
_carom_package_docs(server ferrolin-server)
# The broker's settings come from the set-up script, as it writes them for a broker of its own.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/online"
             "${CMAKE_SOURCE_DIR}/config/mosquitto/mosquitto.conf" "${CMAKE_SOURCE_DIR}/config/mosquitto/listener.conf")
execute_process(
  COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/online" conf --port ${CAROM_SERVER_PORT}
          --password-file "${CAROM_SERVER_STATEDIR}/passwd" --acl "${CAROM_SERVER_SHAREDIR}/mosquitto/acl"
  OUTPUT_FILE "${_pkg_out}/server/ferrolin.conf" RESULT_VARIABLE _pkg_rc)
if(NOT _pkg_rc EQUAL 0)
  message(FATAL_ERROR "Packaging: scripts/online conf failed")
endif()
configure_file("${_pkg_src}/server/ferrolin-lobby.service.in" "${_pkg_out}/server/ferrolin-lobby.service" @ONLY)
configure_file("${_pkg_src}/server/ferrolin-lobby.8.in" "${_pkg_out}/server/ferrolin-lobby.8" @ONLY)
_carom_gzip("${_pkg_out}/server/ferrolin-lobby.8" "${_pkg_out}/server/ferrolin-lobby.8.gz")
file(CREATE_LINK "ferrolin-lobby.8.gz" "${_pkg_out}/server/ferrolin-online.8.gz" SYMBOLIC)
foreach(script preinst postinst prerm postrm conffiles)
  configure_file("${_pkg_src}/server/${script}.in" "${_pkg_out}/server/control/${script}" @ONLY)
endforeach()

install(PROGRAMS "${CMAKE_SOURCE_DIR}/scripts/online" DESTINATION "${CMAKE_INSTALL_SBINDIR}"
        RENAME ferrolin-online COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/config/mosquitto/mosquitto.conf" "${CMAKE_SOURCE_DIR}/config/mosquitto/listener.conf"
              "${CMAKE_SOURCE_DIR}/config/mosquitto/acl"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/ferrolin-server/mosquitto" COMPONENT server)
install(FILES "${_pkg_out}/server/ferrolin.conf" DESTINATION "/etc/mosquitto/conf.d" COMPONENT server)
install(FILES "${_pkg_out}/server/ferrolin-lobby.service" DESTINATION "${CAROM_SYSTEMD_UNITDIR}" COMPONENT server)
install(FILES "${_pkg_out}/server/ferrolin-lobby.8.gz" "${_pkg_out}/server/ferrolin-online.8.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man8" COMPONENT server)

# ---- CPack --------------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferrolin)
set(CPACK_PACKAGE_VERSION "${CAROM_PACKAGE_VERSION}")
set(CPACK_PACKAGE_CONTACT "${CAROM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CAROM_SYSTEM_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/PackagingCheck.cmake")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME ferrolin)
set(CPACK_DEBIAN_GAME_DESCRIPTION "carom billiards on a portrait table
Two carom games on one table without pockets: the 4-ball game, where the cue
ball must strike both object balls and never the opponent's cue ball, and the
3-ball game, played as three-cushion. Play alone against six chances, with a
friend at the same computer, or online through a lobby (ferrolin-server).")
# Korean and Japanese texts are drawn with these fonts.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "ferrolin-server")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ferrolin-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "lobby for online play of Ferrolin Carom
The lobby pairs players of the carom game ferrolin and carries their matches'
messages through Debian's MQTT broker mosquitto. The package sets the broker up
for online play (accounts, access rules, a listener on port ${CAROM_SERVER_PORT}) and runs
the lobby as a systemd service beside it.")
# The broker is a program the lobby talks to, not a library it links: named here.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "mosquitto")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${_pkg_out}/server/control/conffiles;${_pkg_out}/server/control/preinst;${_pkg_out}/server/control/postinst;${_pkg_out}/server/control/prerm;${_pkg_out}/server/control/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# The screenshots from the built runner, then both packages (the runner and the data first).
if(CAROM_ASSETS)
  add_custom_target(package_screenshots
    COMMAND "${_pkg_src}/take-screenshots" "$<TARGET_FILE:ferrolin>" "${CMAKE_BINARY_DIR}/res" "${CAROM_PACKAGE_SCREENSHOTS}"
    DEPENDS ferrolin resources
    COMMENT "Taking the metainfo's screenshots"
    VERBATIM)
  add_custom_target(packages
    COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    COMMENT "Making the Debian packages in ${CPACK_PACKAGE_DIRECTORY}"
    VERBATIM)
  add_dependencies(packages package_screenshots ferrolin-lobby)
endif()
