# Fills the manual page template with the version and the options of `DEMO --help`: every
# usage line that starts with two spaces and a dash becomes a tagged paragraph (the option and
# its value in bold and italics, the text after the run of spaces as its description, and
# further indented lines the rest of that description); the
# lines after the options are the closing paragraph of the section. The lines before the
# first option (usage and summary) are said by the template's synopsis and description.
execute_process(COMMAND ${DEMO} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DEMO} --help ended with ${status}")
endif()

# troff: a backslash is \e and a minus sign is \-; a line must not start with a dot.
function(fur_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A semicolon would split a CMake list: it travels as a placeholder until fur_roff puts it back.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(notes "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  (-[^ ].*[^ ]|-[^ ])   *([^ ].*)$")
    set(tag "${CMAKE_MATCH_1}")
    set(description "${CMAKE_MATCH_2}")
    fur_roff("${tag}" tag)
    fur_roff("${description}" description)
    # Value names (upper-case words after a space) in italics, then option names in bold.
    string(REGEX REPLACE " ([A-Z][A-Zx]*)" " \\\\fI\\1\\\\fR" tag "${tag}")
    string(REGEX REPLACE "(\\\\-[\\\\a-zA-Z-]+)" "\\\\fB\\1\\\\fR" tag "${tag}")
    string(APPEND options ".TP\n${tag}\n${description}\n")
  elseif(NOT options STREQUAL "" AND line MATCHES "^   +([^ ].*)$")
    set(more "${CMAKE_MATCH_1}")  # a description carried on to the next line
    fur_roff("${more}" more)
    string(APPEND options "${more}\n")
  elseif(NOT options STREQUAL "" AND NOT line STREQUAL "")
    fur_roff("${line}" line)
    string(APPEND notes "${line}\n")
  endif()
endforeach()
if(options STREQUAL "")
  message(FATAL_ERROR "no options found in the output of ${DEMO} --help")
endif()
string(STRIP "${options}.PP\n${notes}" FUR_MAN_OPTIONS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
