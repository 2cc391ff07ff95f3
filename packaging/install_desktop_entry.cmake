# Installs the menu entry (run by cmake --install, with ZQ_ENTRY_SOURCE, ZQ_ENTRY_BUILT and
# ZQ_APPLICATIONS_DIR set). The desktop's search path has the games folders of /usr and
# /usr/local; from any other prefix (~/.local, say) the entry names the game by its full path.
file(READ "${ZQ_ENTRY_SOURCE}" entry)
if(NOT CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
  set(path "${CMAKE_INSTALL_PREFIX}/games/zomberquatix")
  # Inside a quoted argument ", `, $ and \ take a backslash; then the value's own escaping
  # doubles every backslash.
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" path "${path}")
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\nExec=zomberquatix\n" "\nExec=\"${path}\"\n" entry "${entry}")
endif()
file(WRITE "${ZQ_ENTRY_BUILT}" "${entry}")
file(INSTALL "${ZQ_ENTRY_BUILT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZQ_APPLICATIONS_DIR}")
