# Run by `cmake --install` (see CMakeLists.txt here): writes the files whose
# text names where the programs were installed, then lets the desktop's MIME
# and application databases of the prefix take in the new files.
#
# Set by the caller: VLK_BINDIR, VLK_DATADIR (GNUInstallDirs, relative or
# absolute), VLK_DESKTOP_TEMPLATE.

# A program path as one word of a D-Bus activation file's Exec line, in the
# form the servers' /REGSERVER writes: plain when it has only
# [A-Za-z0-9/._+,-], else in single quotes (a quote inside as '\''); then
# every backslash doubled, for the service file's own escapes.
function(vlk_dbus_exec_word path out)
  set(word "${path}")
  if(NOT word MATCHES "^[A-Za-z0-9/._+,-]*$")
    string(REPLACE "'" "'\\''" word "${word}")
    set(word "'${word}'")
  endif()
  string(REPLACE "\\" "\\\\" word "${word}")
  set(${out} "${word}" PARENT_SCOPE)
endfunction()

# A program path as the first word of a desktop entry's Exec line: a
# literal % as %%; unless plain, in double quotes with " ` $ and backslash
# escaped by a backslash; then every backslash doubled (the string escape
# of a desktop entry, applied before the quoting).
function(vlk_desktop_exec_word path out)
  string(REPLACE "%" "%%" word "${path}")
  if(NOT word MATCHES "^[A-Za-z0-9/._+,-]*$")
    foreach(c "\\" "\"" "`" "$")
      string(REPLACE "${c}" "\\${c}" word "${word}")
    endforeach()
    set(word "\"${word}\"")
  endif()
  string(REPLACE "\\" "\\\\" word "${word}")
  set(${out} "${word}" PARENT_SCOPE)
endfunction()

# A folder of the installation as an absolute path (DESTDIR not included).
function(vlk_installed_dir dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${VLK_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# Installs text as the file name in dir (absolute), through a staged copy
# in VLK_STAGE.
function(vlk_install_text dir name text)
  set(staged "${VLK_STAGE}/${name}")
  file(WRITE "${staged}" "${text}")
  file(INSTALL DESTINATION "${dir}" TYPE FILE FILES "${staged}")
  file(REMOVE "${staged}")
  # file(INSTALL) adds to the install manifest of this scope only.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Runs a database tool of the desktop on a folder of the prefix; it warns
# when the prefix is not among the desktop's data folders, which the README
# explains, so its words are shown only when it fails.
function(vlk_update_database tool dir)
  find_program(VLK_TOOL_${tool} ${tool})
  if(NOT VLK_TOOL_${tool})
    return()
  endif()
  execute_process(COMMAND "${VLK_TOOL_${tool}}" "${dir}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(WARNING "${tool} ${dir} failed (${status}):\n${out}")
  endif()
endfunction()

get_filename_component(VLK_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(VLK_PREFIX MATCHES "[\n\r\t]")
  message(FATAL_ERROR "the installation prefix must not hold line breaks or tabs: ${VLK_PREFIX}")
endif()
vlk_installed_dir("${VLK_BINDIR}" bindir)
# The staged copies live in a new private folder outside the build tree,
# so an install as root leaves nothing there that its user cannot remove.
execute_process(COMMAND mktemp -d -t vlk-install.XXXXXXXX OUTPUT_VARIABLE VLK_STAGE
                RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot make a folder for the installed texts (mktemp: ${status})")
endif()
vlk_installed_dir("${VLK_DATADIR}" datadir)

# The activation files of the servers' bus names, as /REGSERVER writes them.
foreach(entry "VLK_Framehub.Application=framehub" "VLK_Framehub.configuration=framehub"
              "VLK_ZEK_Serial.Application=uartgate")
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 bus_name)
  list(GET entry 1 program)
  vlk_dbus_exec_word("${bindir}/${program}" exec)
  vlk_install_text("${datadir}/dbus-1/services" "${bus_name}.service"
                   "[D-BUS Service]\nName=${bus_name}\nExec=${exec} -Embedding\n")
endforeach()

vlk_desktop_exec_word("${bindir}/zek" VLK_ZEK_EXEC)
file(READ "${VLK_DESKTOP_TEMPLATE}" desktop)
string(CONFIGURE "${desktop}" desktop @ONLY)
vlk_install_text("${datadir}/applications" "vlk-zek.desktop" "${desktop}")
file(REMOVE_RECURSE "${VLK_STAGE}")

# A staged installation (DESTDIR, for a package) leaves this to the
# package's own triggers.
if("$ENV{DESTDIR}" STREQUAL "")
  vlk_update_database(update-mime-database "${datadir}/mime")
  vlk_update_database(update-desktop-database "${datadir}/applications")
endif()
