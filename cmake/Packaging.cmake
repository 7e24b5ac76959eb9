# Debian packages: `cpack -G DEB` in a build tree makes
#   brivane         the desktop program, libApp, desktop entry, icon, AppStream metainfo
#   brivane-server  the service, its systemd unit and its settings file
# (each only when that part is built). scripts/package.sh makes both from the
# release preset; the test "packaging.install" unpacks and runs them.
#
# Included before the client and server directories are added: install rules
# without a COMPONENT (the host's) then belong to the desktop package.

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME client)

set(_brivane_components)
if(BRIVANE_BUILD_CLIENT AND NOT BRIVANE_FUZZ)
  list(APPEND _brivane_components client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/app.brivane.Brivane.desktop
          DESTINATION share/applications COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/app.brivane.Brivane.metainfo.xml
          DESTINATION share/metainfo COMPONENT client)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/app.brivane.Brivane.svg
          DESTINATION share/icons/hicolor/scalable/apps COMPONENT client)
endif()
if(BRIVANE_BUILD_SERVER)
  list(APPEND _brivane_components server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/brivane-server.service
          DESTINATION lib/systemd/system COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/brivane-server.env
          DESTINATION /etc/default RENAME brivane-server COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/SERVER.md
          DESTINATION share/doc/brivane-server COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivane)
set(CPACK_PACKAGE_VENDOR "The Brivane developers")
set(CPACK_PACKAGE_CONTACT "The Brivane developers <maintainers@brivane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL ${_brivane_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/desktop)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BRIVANE_BUILD_NUMBER})

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME brivane)
# The QML modules the screens import are loaded at run time, so the shared
# library scan cannot see them; the install test checks this list against
# the imports and against what the program loads.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qt-labs-lottieqt")
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION office)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "CRM for freelancers: clients, projects, work time and payments\n\
Brivane keeps a freelancer's clients, projects, work logs and transactions on a\n\
Brivane service reached over HTTPS, with a timer, a dashboard and exports.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME brivane-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Service of the Brivane desktop client\n\
The HTTPS JSON API the Brivane desktop client talks to, on SQLite or\n\
PostgreSQL, as a systemd service with a dynamic user.")
# /etc/default/brivane-server is the administrator's: upgrades keep their edits.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/server/conffiles "/etc/default/brivane-server\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/server/conffiles)

include(CPack)

if(BRIVANE_BUILD_TESTS AND NOT BRIVANE_FUZZ)
  # Packages this very tree (no second build) and installs the result into a
  # throw-away root.
  add_test(NAME packaging.install
           COMMAND ${PROJECT_SOURCE_DIR}/packaging/test-packages.sh ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(packaging.install PROPERTIES TIMEOUT 300 LABELS "packaging")
endif()
