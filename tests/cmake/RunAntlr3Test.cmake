# The recogniser's generation step (cmake/RunAntlr3.cmake) on three grammars:
#   cmake -DANTLR3_TOOL=<tool> -DQUARN_ROOT=<sources> -DWORK_DIR=<scratch folder> -P RunAntlr3Test.cmake
# - the formula grammar: no output at all, exit 0, the four generated files written;
# - a grammar the tool warns about for a reason of its own: the warning comes through whole, exit 0;
# - a broken grammar: the tool's errors come through and the step fails.

foreach(var ANTLR3_TOOL QUARN_ROOT WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs the step on grammar in folder; sets step_result and step_output (both streams).
function(run_step folder grammar)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DANTLR3_TOOL=${ANTLR3_TOOL} -DGRAMMAR=${grammar} -DOUTPUT_DIR=${WORK_DIR}/out-${grammar}
            -P ${QUARN_ROOT}/cmake/RunAntlr3.cmake
    WORKING_DIRECTORY ${folder}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  set(step_result ${result} PARENT_SCOPE)
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

# The formula grammar.
run_step(${QUARN_ROOT}/Quarn/SkinEngine/Formula Formula.g)
if(NOT step_result EQUAL 0)
  message(SEND_ERROR "Formula.g: the step failed (${step_result}):\n${step_output}")
endif()
if(NOT step_output STREQUAL "")
  message(SEND_ERROR "Formula.g: the step printed:\n${step_output}")
endif()
foreach(file FormulaLexer.c FormulaLexer.h FormulaParser.c FormulaParser.h)
  if(NOT EXISTS ${WORK_DIR}/out-Formula.g/${file})
    message(SEND_ERROR "Formula.g: ${file} was not generated")
  endif()
endforeach()

# An optional element that can take what the next one takes: the tool warns and generates.
file(WRITE ${WORK_DIR}/Warn.g "grammar Warn;\noptions { language = C; }\nstart : ID? ID? EOF ;\nID : 'a'..'z'+ ;\n")
run_step(${WORK_DIR} Warn.g)
if(NOT step_result EQUAL 0)
  message(SEND_ERROR "Warn.g: the step failed (${step_result}):\n${step_output}")
endif()
string(FIND "${step_output}" "warning(200): Warn.g:3:9: \nDecision can match input such as \"ID\" using multiple alternatives: 1, 2\n\nAs a result, alternative(s) 2 were disabled for that input\n" found)
if(found EQUAL -1)
  message(SEND_ERROR "Warn.g: the tool's warning did not come through whole:\n${step_output}")
endif()
if(step_output MATCHES "warning\\(24\\)")
  message(SEND_ERROR "Warn.g: a template warning came through:\n${step_output}")
endif()

# A lexer rule without its ';'.
file(WRITE ${WORK_DIR}/Bad.g "grammar Bad;\noptions { language = C; }\nstart : ID+ EOF ;\nID : 'a'..'z'+\n")
run_step(${WORK_DIR} Bad.g)
if(step_result EQUAL 0)
  message(SEND_ERROR "Bad.g: the step succeeded:\n${step_output}")
endif()
if(NOT step_output MATCHES "error\\(100\\): Bad.g:5:1: syntax error")
  message(SEND_ERROR "Bad.g: the tool's error did not come through:\n${step_output}")
endif()
if(NOT step_output MATCHES "antlr3 failed on Bad.g")
  message(SEND_ERROR "Bad.g: the step did not say it failed:\n${step_output}")
endif()
