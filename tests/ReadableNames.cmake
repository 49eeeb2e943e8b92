# Fails when a parameterised test of the given programs would be listed with its parameter
# as raw bytes ("GetParam() = 48-byte object <A0-DB ...>"): every case type gets a PrintTo or
# the instantiation a name generator. Run as cmake -DPROGRAMS=a;b;c -P ReadableNames.cmake.
set(unreadable)
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${program} --gtest_list_tests OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${status})")
  endif()
  string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" lines "${listing}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND unreadable "${program}: ${line}")
  endforeach()
endforeach()
if(unreadable)
  list(JOIN unreadable "\n" text)
  message(FATAL_ERROR "parameters listed as raw bytes:\n${text}")
endif()
