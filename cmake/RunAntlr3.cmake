# Runs the antlr3 tool on one grammar, as
#   cmake -DANTLR3_TOOL=<tool> -DGRAMMAR=<file> -DOUTPUT_DIR=<folder> -P RunAntlr3.cmake
# in the grammar's folder (the tool reads the token-vocabulary file from there).
#
# The Debian tool's own C target templates, rendered by the StringTemplate it ships with, report
# a "warning(24): template error" for every optional template attribute they read while it is
# unset (a rule's scope, a node, the API functions, the filter mode), for any grammar, even the
# smallest; the generated code is the same as without them. Those lines, and only those, are
# dropped. Every other line the tool prints is passed on as it stands, and a non-zero exit of the
# tool (a real grammar error) fails the step after its messages.

foreach(var ANTLR3_TOOL GRAMMAR OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunAntlr3.cmake: ${var} is not set")
  endif()
endforeach()

# One pattern per message those templates give: an unset attribute's property read, and an unset
# attribute handed on to a sub-template. (Two variables, not a list: a list would split them at
# their brackets.)
set(unset_property_warning
  "^warning\\(24\\):  template error: context \\[[^]]*\\] [0-9]+:[0-9]+ no such property or can't access: null\\.[A-Za-z]+$")
set(unset_attribute_warning
  "^warning\\(24\\):  template error: context \\[[^]]*\\] [0-9]+:[0-9]+ could not pass through undefined attribute [A-Za-z]+$")

# One variable for both streams keeps the tool's lines in the order it printed them.
execute_process(
  COMMAND ${ANTLR3_TOOL} -fo ${OUTPUT_DIR} ${GRAMMAR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

# Taken line by line with string operations, not as a list: the tool's lines hold brackets and
# may hold ';', which a list would split or join.
set(kept "")
while(NOT output STREQUAL "")
  string(FIND "${output}" "\n" end)
  if(end EQUAL -1)
    set(line "${output}")
    set(output "")
  else()
    string(SUBSTRING "${output}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${output}" ${next} -1 output)
  endif()
  if(NOT line MATCHES "${unset_property_warning}" AND NOT line MATCHES "${unset_attribute_warning}")
    string(APPEND kept "${line}\n")
  endif()
endwhile()
if(NOT kept STREQUAL "")
  # Without a mode, message() writes to the error stream as it stands, with no prefix, and ends
  # it with a line break of its own.
  string(REGEX REPLACE "\n$" "" kept "${kept}")
  message("${kept}")
endif()

if(NOT result EQUAL 0)
  message(FATAL_ERROR "antlr3 failed on ${GRAMMAR} (${result})")
endif()
