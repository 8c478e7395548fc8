# Installs the desktop entry with Exec= naming the installed program file itself,
# quoted, so that the copy the program puts into the autostart folder starts
# exactly that program and not whatever "tevlo-news-watcher" PATH finds first.
# Called at install time, when the prefix is final; `program` and `destination`
# are without DESTDIR, the generated file is kept in `staging`.
# TryExec= names the same file, so that a desktop passes over the entry, and
# over its copy in a user's autostart folder, once the program is removed.
function(tevlo_install_desktop_entry source staging program destination)
  # A string value: backslashes and control characters take escapes.
  string(REPLACE [[\]] [[\\]] try_exec "${program}")
  string(REPLACE "\n" [[\n]] try_exec "${try_exec}")
  string(REPLACE "\t" [[\t]] try_exec "${try_exec}")
  string(REPLACE "\r" [[\r]] try_exec "${try_exec}")

  # Inside a quoted argument \ " ` $ need a backslash, which the string type
  # of the value doubles again; a % would start a field code.
  string(REPLACE [[\]] [[\\\\]] program "${program}")
  string(REPLACE [["]] [[\\"]] program "${program}")
  string(REPLACE [[`]] [[\\`]] program "${program}")
  string(REPLACE [[$]] [[\\$]] program "${program}")
  string(REPLACE [[%]] [[%%]] program "${program}")

  file(READ "${source}" entry)
  string(REGEX MATCH "\nExec=[^\n]*" exec_line "${entry}")
  if(NOT exec_line)
    message(FATAL_ERROR "${source} has no Exec= line")
  endif()
  string(REPLACE "${exec_line}" "\nTryExec=${try_exec}\nExec=\"${program}\"" entry "${entry}")

  get_filename_component(name "${source}" NAME)
  file(WRITE "${staging}/${name}" "${entry}")
  file(INSTALL "${staging}/${name}" DESTINATION "${destination}")
endfunction()
