# Installs the build into an empty folder as "Quorvant.app" and checks the bundle it makes.
# Variables: BUILD_DIR (the build), OUT (a scratch folder), VERSION (the project version),
# HELP_URL (the help address the build was configured with).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${OUT}")
set(app "${OUT}/Quorvant.app")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${app}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file bin/quorvant Info.json share/applications/quorvant.desktop share/mime/packages/quorvant.xml
             share/icons/hicolor/scalable/apps/quorvant.svg)
    if(NOT EXISTS "${app}/${file}")
        message(FATAL_ERROR "the bundle has no ${file}")
    endif()
endforeach()
execute_process(COMMAND test -x "${app}/bin/quorvant" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "bin/quorvant is not executable")
endif()

file(READ "${app}/Info.json" info)
string(JSON identifier ERROR_VARIABLE error GET "${info}" CFBundleIdentifier)
if(error OR NOT identifier STREQUAL "quorvant")
    message(FATAL_ERROR "Info.json names \"${identifier}\" (${error}), not quorvant")
endif()
string(JSON version ERROR_VARIABLE error GET "${info}" CFBundleShortVersionString)
if(error OR NOT version STREQUAL VERSION)
    message(FATAL_ERROR "Info.json has version \"${version}\" (${error}), not ${VERSION}")
endif()
foreach(key QuorvantUpdateURL QuorvantReportServer QuorvantHelpURL QuorvantUpdatePublicKey)
    string(JSON type ERROR_VARIABLE error TYPE "${info}" ${key})
    if(error OR NOT type STREQUAL "STRING")
        message(FATAL_ERROR "Info.json has no text under ${key}")
    endif()
endforeach()

# The help address is the build's setting, empty unless one was given: no placeholder ships.
string(JSON help ERROR_VARIABLE error GET "${info}" QuorvantHelpURL)
if(error OR NOT help STREQUAL HELP_URL)
    message(FATAL_ERROR "Info.json has the help address \"${help}\" (${error}), not \"${HELP_URL}\"")
endif()

file(STRINGS "${app}/share/applications/quorvant.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Quorvant" "Exec=quorvant %F" "Icon=quorvant"
             "Categories=Utility;" "MimeType=application/x-quorvant;")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the desktop entry has no line \"${line}\"")
    endif()
endforeach()

file(READ "${app}/share/mime/packages/quorvant.xml" mime)
foreach(part [[<mime-type type="application/x-quorvant">]] [[<glob pattern="*.quorvant"/>]]
             [[<sub-class-of type="application/json"/>]])
    string(FIND "${mime}" "${part}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the MIME type declaration has no ${part}")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
