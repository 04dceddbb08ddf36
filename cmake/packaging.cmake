# Installation and packages.
#
# The program looks for its helpers in the folder SQLSelect beside its own
# executable (after resolving symbolic links), so the two always go together:
#
#   Linux     <prefix>/lib/ostrel/ostrel, ostrel-cli
#             <prefix>/lib/ostrel/SQLSelect/SQLSelect.exe, SQLScript.exe
#             <prefix>/lib/ostrel/resultarc-demo
#             <prefix>/bin/ostrel, ostrel-cli, resultarc-demo  (relative links)
#             <prefix>/share/applications/ostrel.desktop, icon, README
#   Windows   <prefix>/ostrel.exe, ostrel-cli.exe, the Qt DLLs and plugins (windeployqt,
#             or named below for MinGW)
#             <prefix>/translations/qt_fr.qm, Qt's French texts (windeployqt;
#             qtbase_fr.qm with MinGW)
#             <prefix>/SQLSelect/SQLSelect.exe, SQLScript.exe
#
# On Linux the helpers are the stand-in Result'arc of resultarc/ (SQLite),
# the only Result'arc there is. On Windows the real helpers come with
# Result'arc's own tools: give their folder as OSTREL_HELPERS_DIR to ship them
# in SQLSelect/; without it that folder only holds a note saying what to put
# there.
#
#   cmake --install build --prefix X
#   cd build && cpack -G DEB     (Linux: ostrel_1.7_<arch>.deb)
#   cd build && cpack -G ZIP -C Release   (Windows: Ostrel-1.7-win64.zip)

include(GNUInstallDirs)

if(WIN32)
    set(_ostrel_standin_default OFF)
else()
    set(_ostrel_standin_default ON)
endif()
option(OSTREL_INSTALL_STANDIN
       "Install the stand-in Result'arc helpers (and resultarc-demo) as the SQLSelect folder"
       ${_ostrel_standin_default})
set(OSTREL_HELPERS_DIR "" CACHE PATH
    "Folder holding the real SQLSelect.exe and SQLScript.exe (and what they need) to install as SQLSelect/")

if(WIN32)
    set(OSTREL_INSTALL_PROGRAM_DIR ".")
else()
    set(OSTREL_INSTALL_PROGRAM_DIR "lib/ostrel")
endif()
set(OSTREL_INSTALL_HELPER_DIR "${OSTREL_INSTALL_PROGRAM_DIR}/SQLSelect")

# The console program goes beside the dialog: both find SQLSelect/ there.
install(TARGETS ostrel ostrel-cli RUNTIME DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}")

set(_ostrel_helper_programs "")
if(OSTREL_HELPERS_DIR)
    foreach(helper SQLSelect.exe SQLScript.exe)
        if(NOT EXISTS "${OSTREL_HELPERS_DIR}/${helper}")
            message(FATAL_ERROR "OSTREL_HELPERS_DIR has no ${helper}: ${OSTREL_HELPERS_DIR}")
        endif()
    endforeach()
    install(DIRECTORY "${OSTREL_HELPERS_DIR}/" DESTINATION "${OSTREL_INSTALL_HELPER_DIR}"
            USE_SOURCE_PERMISSIONS)
elseif(OSTREL_INSTALL_STANDIN AND TARGET SQLSelectHelper AND TARGET SQLScriptHelper)
    install(TARGETS SQLSelectHelper SQLScriptHelper RUNTIME DESTINATION "${OSTREL_INSTALL_HELPER_DIR}")
    set(_ostrel_helper_programs SQLSelect.exe SQLScript.exe)
    if(TARGET resultarc-demo)
        install(TARGETS resultarc-demo RUNTIME DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}")
    endif()
else()
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/../packaging/SQLSelect-LISEZMOI.txt"
            DESTINATION "${OSTREL_INSTALL_HELPER_DIR}" RENAME LISEZMOI.txt)
endif()

if(UNIX AND NOT APPLE)
    # Launchers in bin/: relative links, so the tree can be moved or unpacked
    # anywhere. The program resolves the link to find SQLSelect/.
    set(_ostrel_links "${CMAKE_CURRENT_BINARY_DIR}/packaging/bin")
    file(MAKE_DIRECTORY "${_ostrel_links}")
    set(_ostrel_launchers ostrel ostrel-cli)
    if(OSTREL_INSTALL_STANDIN AND NOT OSTREL_HELPERS_DIR AND TARGET resultarc-demo)
        list(APPEND _ostrel_launchers resultarc-demo)
    endif()
    foreach(launcher IN LISTS _ostrel_launchers)
        file(CREATE_LINK "../${OSTREL_INSTALL_PROGRAM_DIR}/${launcher}" "${_ostrel_links}/${launcher}" SYMBOLIC)
        install(FILES "${_ostrel_links}/${launcher}" DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endforeach()

    install(FILES "${CMAKE_CURRENT_LIST_DIR}/../packaging/linux/ostrel.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/../resources/ostrel.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps")
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/../README.md"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/ostrel")
endif()

# A quick check of the installation (no package built): cmake --install into
# a temporary prefix, then the layout, the launchers, the helpers on a demo
# installation and the program's start. scripts/package.sh runs the same
# check on the Debian package itself.
if(BUILD_TESTING AND UNIX AND NOT APPLE AND _ostrel_helper_programs AND TARGET resultarc-demo)
    add_test(NAME package_install
             COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../packaging/linux/check-installed.sh"
                     --build "${CMAKE_CURRENT_BINARY_DIR}")
    set_tests_properties(package_install PROPERTIES
        LABELS package
        TIMEOUT 120
        ENVIRONMENT "CMAKE_COMMAND=${CMAKE_COMMAND}")
endif()

if(WIN32 AND MINGW)
    # A MinGW build (scripts/windows.sh cross-compiles one) has no
    # windeployqt: the folder gets the Qt DLLs the programs link, the Windows
    # platform plugin, the native style, MinGW's runtime and Qt's French
    # texts, named here.
    foreach(module Core Gui Widgets)
        install(FILES "$<TARGET_FILE:Qt5::${module}>" DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}")
    endforeach()
    install(FILES "$<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>"
            DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}/platforms")
    install(FILES "$<TARGET_FILE:Qt5::QWindowsVistaStylePlugin>"
            DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}/styles")
    foreach(runtime libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${runtime}
                        OUTPUT_VARIABLE _ostrel_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${_ostrel_runtime}" OR NOT EXISTS "${_ostrel_runtime}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${runtime} is")
        endif()
        install(FILES "${_ostrel_runtime}" DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}")
    endforeach()
    # Qt's texts for the file and folder dialogs (Debian: qttranslations5-l10n);
    # the program looks in translations/ beside itself first.
    set(OSTREL_QT_TRANSLATIONS_DIR "/usr/share/qt5/translations" CACHE PATH
        "Folder holding Qt's French texts, qtbase_fr.qm, for the Windows folder")
    if(NOT EXISTS "${OSTREL_QT_TRANSLATIONS_DIR}/qtbase_fr.qm")
        message(FATAL_ERROR "No qtbase_fr.qm in OSTREL_QT_TRANSLATIONS_DIR (${OSTREL_QT_TRANSLATIONS_DIR})")
    endif()
    install(FILES "${OSTREL_QT_TRANSLATIONS_DIR}/qtbase_fr.qm"
            DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}/translations")
elseif(WIN32)
    # The MSVC runtime beside the program, so the folder runs on a machine
    # without the redistributable installed.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION "${OSTREL_INSTALL_PROGRAM_DIR}")
    include(InstallRequiredSystemLibraries)

    # windeployqt puts the Qt DLLs and plugins beside the installed program;
    # as an install step, it runs for cmake --install and for CPack alike.
    option(OSTREL_DEPLOY_QT "Run windeployqt on the installed program" ON)
    if(OSTREL_DEPLOY_QT)
        get_target_property(_ostrel_qmake Qt5::qmake IMPORTED_LOCATION)
        get_filename_component(_ostrel_qt_bin "${_ostrel_qmake}" DIRECTORY)
        find_program(OSTREL_WINDEPLOYQT windeployqt HINTS "${_ostrel_qt_bin}")
        if(NOT OSTREL_WINDEPLOYQT)
            message(FATAL_ERROR "windeployqt not found beside ${_ostrel_qmake}")
        endif()
        # windeployqt on one installed program, with its options for Qt's
        # translations.
        function(ostrel_deploy_qt deployed translations)
            install(CODE "
                set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
                execute_process(COMMAND \"${OSTREL_WINDEPLOYQT}\" --release ${translations}
                                        --no-compiler-runtime --no-system-d3d-compiler --no-opengl-sw
                                        \"\${_root}/${deployed}\"
                                RESULT_VARIABLE _result)
                if(NOT _result EQUAL 0)
                    message(FATAL_ERROR \"windeployqt failed on ${deployed}: \${_result}\")
                endif()")
        endfunction()
        # The program gets Qt's French texts: windeployqt merges the French
        # catalogs of the Qt modules it uses (qtbase_fr.qm) into
        # translations/qt_fr.qm beside it, where the program looks first.
        ostrel_deploy_qt("${OSTREL_INSTALL_PROGRAM_DIR}/ostrel.exe" "--translations fr")
        ostrel_deploy_qt("${OSTREL_INSTALL_PROGRAM_DIR}/ostrel-cli.exe" "--translations fr")
        # The helpers show no Qt text.
        foreach(helper IN LISTS _ostrel_helper_programs)
            ostrel_deploy_qt("${OSTREL_INSTALL_HELPER_DIR}/${helper}" "--no-translations")
        endforeach()
    endif()
endif()

# ---- CPack ------------------------------------------------------------------

set(OSTREL_PACKAGE_MAINTAINER "ZELKOR <ostrel@zelkor.fr>" CACHE STRING
    "Maintainer of the packages, as Name <address>")

set(CPACK_PACKAGE_NAME "ostrel")
set(CPACK_PACKAGE_VENDOR "ZELKOR")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_MAINTAINER}")
# The Debian synopsis; the long description follows below.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Result'arc - ZELKOR : échange de données / data exchange")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Ostrel")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The long description, French then English; CPack indents each line as
# Debian wants, "." marks an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Ostrel est un petit assistant pour les clubs de tir à l'arc qui organisent
un concours avec Result'arc (résultats) et ZELKOR (marque). Il extrait la
liste des engagés d'un départ de Result'arc dans un fichier CSV pour ZELKOR,
et met à jour dans Result'arc les scores exportés par ZELKOR, après une
copie de sauvegarde de la table Resultat. ostrel-cli fait les mêmes travaux
depuis une console, et remet une sauvegarde en place.
.
Ostrel is a small wizard for archery clubs that run a competition with
Result'arc (results) and ZELKOR (scoring). It extracts the archers entered
for a shoot from Result'arc into a CSV file for ZELKOR, and updates the
scores exported by ZELKOR in Result'arc, after backing up the Resultat table.
ostrel-cli runs the same jobs from a console, and puts a backup back.")
if(_ostrel_helper_programs)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
.
Ce paquet contient un Result'arc de remplacement sur SQLite (SQLSelect.exe,
SQLScript.exe) et resultarc-demo, qui crée une installation de démonstration.
This package holds a stand-in Result'arc on SQLite (SQLSelect.exe,
SQLScript.exe) and resultarc-demo, which lays out a demo installation.")
endif()

# dpkg-shlibdeps reads the libraries the programs really use (Qt 5 Widgets,
# Gui, Core, SQLite for the helpers) and adds them to the list below; without
# it, the list is written out. qttranslations5-l10n holds Qt's French texts
# (the file dialogs' buttons and labels), which the program loads at start-up
# and no library use shows.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qttranslations5-l10n")
find_program(OSTREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(OSTREL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
        ", libqt5widgets5 (>= 5.12), libqt5gui5 (>= 5.12), libqt5core5a (>= 5.12), libsqlite3-0, libc6, libstdc++6")
endif()

if(WIN32)
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "Ostrel-${PROJECT_VERSION}-win64")
elseif(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR "DEB")
endif()

include(CPack)
