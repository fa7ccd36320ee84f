# Writes the manual page of quorlen-cli from the program's own help texts, so the page never
# drifts from --help.
#
#   cmake -DCLI=path/to/quorlen-cli -DOUT=quorlen-cli.1 -DVERSION=2.4 -P make_man.cmake
#
# `quorlen-cli --help` gives the synopsis and the list of commands; `quorlen-cli COMMAND --help`
# gives each command's section, with its options as tagged paragraphs. The page is written in
# man(7) roff by this script itself (help2man reads only the top-level --help and would drop
# every command's options), dated by SOURCE_DATE_EPOCH when it is set.

foreach(var CLI OUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_man.cmake: -D${var}=... is required")
  endif()
endforeach()

# The help texts are only read here; a leak check of a sanitizer build has no business failing
# the build of the documentation.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

function(run_help out_var)
  execute_process(COMMAND ${CLI} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "make_man.cmake: '${CLI} ${ARGN} --help' failed (${rc}): ${err}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Plain text to roff: backslashes, hyphens and control characters at a line's start.
function(roff_escape out_var text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  if(text MATCHES "^[.']")
    set(text "\\&${text}")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Formats the body of a help text (everything after its usage lines) as roff:
#   an empty line             -> a new paragraph
#   "  TERM  description"     -> a tagged paragraph (options, commands); deeper-indented lines
#                                that follow continue the description
#   another indented line     -> a literal line, spacing kept
#   "Heading:" alone          -> a bold heading
#   any other line            -> running text
# Lines are taken one by one with string(FIND) so that ';' and '[' in the text stay plain text.
function(roff_body out_var text)
  set(roff "")
  set(in_entry FALSE)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" nl)
    if(nl EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${nl} line)
      math(EXPR next "${nl} + 1")
      string(SUBSTRING "${text}" ${next} -1 text)
    endif()
    if(line MATCHES "^[ \t]*$")
      string(APPEND roff ".PP\n")
      set(in_entry FALSE)
    elseif(in_entry AND line MATCHES "^    +([^ ].*)$")
      roff_escape(desc "${CMAKE_MATCH_1}")
      string(APPEND roff "${desc}\n")
    elseif(line MATCHES "^ +([^ ]+( [^ ]+)*)  +([^ ].*)$")
      roff_escape(term "${CMAKE_MATCH_1}")
      roff_escape(desc "${CMAKE_MATCH_3}")
      string(APPEND roff ".TP\n\\fB${term}\\fR\n${desc}\n")
      set(in_entry TRUE)
    elseif(line MATCHES "^ ")
      roff_escape(lit "${line}")
      string(APPEND roff ".nf\n${lit}\n.fi\n")
      set(in_entry FALSE)
    elseif(line MATCHES "^[A-Z][A-Za-z ]*:$")
      roff_escape(head "${line}")
      string(APPEND roff ".PP\n\\fB${head}\\fR\n")
      set(in_entry FALSE)
    else()
      roff_escape(plain "${line}")
      string(APPEND roff "${plain}\n")
      set(in_entry FALSE)
    endif()
  endwhile()
  string(REGEX REPLACE "(\\.PP\n)+" ".PP\n" roff "${roff}")
  set(${out_var} "${roff}" PARENT_SCOPE)
endfunction()

# Splits a help text into its usage lines ("Usage: X" and the indented lines that follow) and the
# rest.
function(split_usage text usage_var body_var)
  set(usage "")
  while(text MATCHES "^(Usage: |       )([^\n]*)\n(.*)$")
    list(APPEND usage "${CMAKE_MATCH_2}")
    set(text "${CMAKE_MATCH_3}")
  endwhile()
  set(${usage_var} "${usage}" PARENT_SCOPE)
  set(${body_var} "${text}" PARENT_SCOPE)
endfunction()

run_help(top)
split_usage("${top}" top_usage top_body)
if(top_usage STREQUAL "")
  message(FATAL_ERROR "make_man.cmake: '${CLI} --help' has no usage line")
endif()

# The commands are the entries of the "Commands:" list in --help.
string(REGEX MATCH "\nCommands:\n(( +[^\n]*\n)+)" _ "${top}")
string(REGEX MATCHALL "(^|\n)  [a-z][a-z0-9-]*  " names "${CMAKE_MATCH_1}")
set(commands "")
foreach(n IN LISTS names)
  string(STRIP "${n}" n)
  list(APPEND commands "${n}")
endforeach()
if(commands STREQUAL "")
  message(FATAL_ERROR "make_man.cmake: no commands found in '${CLI} --help'")
endif()

set(section "")
foreach(name IN LISTS commands)
  run_help(help ${name})
  split_usage("${help}" usage body)
  string(APPEND section ".SS \"${name}\"\n")
  foreach(u IN LISTS usage)
    roff_escape(u "${u}")
    string(APPEND section "\\fB${u}\\fR\n.br\n")
  endforeach()
  roff_body(b "${body}")
  string(APPEND section "${b}")
endforeach()

set(name_line "icon files from the command line")
set(intro "\\fBquorlen\\-cli\\fR runs Quorlen's icon\\-file work from the shell, on the same code as the\ngraphical program \\fBquorlen\\fR. Each command has its own options, shown by\n\\fBquorlen\\-cli\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR and below.\n")
set(see_also "\\fBquorlen\\fR, the graphical program on the same code, and its help page\n\\fIhelp.html\\fR, installed beside it.\n")
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")

string(TIMESTAMP month "%B %Y" UTC)
roff_escape(name_esc "${name_line}")
set(page ".TH QUORLEN\\-CLI \"1\" \"${month}\" \"quorlen-cli ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nquorlen\\-cli \\- ${name_esc}\n.SH SYNOPSIS\n")
foreach(u IN LISTS top_usage)
  roff_escape(u "${u}")
  string(APPEND page "\\fB${u}\\fR\n.br\n")
endforeach()
roff_body(b "${top_body}")
string(APPEND page ".SH DESCRIPTION\n${intro}${b}.SH COMMANDS\n${section}.SH \"SEE ALSO\"\n${see_also}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
