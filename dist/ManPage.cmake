# Fills the manual page template from the usage text file that the demo's --help prints (it
# is compiled into the program from the same file), so that the page is made without running
# anything that was built. Every usage line that starts with two spaces and a dash becomes a
# tagged paragraph (the option and its value in bold and italics, the text after the run of
# spaces as its description, and further indented lines the rest of that description); the
# lines after the options are the closing paragraph of the section. The lines before the
# first option (usage and summary) are said by the template's synopsis and description.
# The page's date is the date of the newest entry of the changelog, so that the same sources
# give the same page whenever they are built.
#   cmake -DUSAGE=Usage.txt -DCHANGELOG=debian/changelog -DTEMPLATE=furdemo.6.in
#         -DOUTPUT=furdemo.6 -DVERSION=x.y.z -P ManPage.cmake
foreach(input USAGE CHANGELOG TEMPLATE)
  if(NOT EXISTS "${${input}}")
    message(FATAL_ERROR "${input}: no such file '${${input}}'")
  endif()
endforeach()
file(READ ${USAGE} help)

# The trailer line of the newest entry: " -- Name <address>  Sun, 03 Jan 2027 04:40:00 +0000".
file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ "
     LIMIT_COUNT 1)
if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${CHANGELOG}: no dated entry")
endif()
set(day "${CMAKE_MATCH_1}")
set(month_name "${CMAKE_MATCH_2}")
set(year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${month_name}" month)
if(month LESS 0)
  message(FATAL_ERROR "${CHANGELOG}: no month called ${month_name}")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month "0${month}")
endif()
string(LENGTH "${day}" digits)
if(digits EQUAL 1)
  set(day "0${day}")
endif()
set(DATE "${year}-${month}-${day}")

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
  message(FATAL_ERROR "no options found in ${USAGE}")
endif()
string(STRIP "${options}.PP\n${notes}" FUR_MAN_OPTIONS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
