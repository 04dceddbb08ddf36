# Runs one fuzz target for a bounded number of inputs (ctest driver).
#   cmake -DFUZZER=<binary> -DSEEDS=<seed corpus> -DWORK=<scratch folder>
#         -DRUNS=<inputs> [-DDICT=<dictionary>] -P run-fuzz.cmake
# Inputs are capped at 256 bytes: longer lines and rows reach nothing new
# in these rules and only slow the run (run-long.sh leaves the cap off).
# The scratch folder gets the corpus the run grows and any crash input; the
# seed corpus is only read.

foreach(var FUZZER SEEDS WORK RUNS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run-fuzz.cmake: ${var} not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")

set(dictionary)
if(DICT)
    set(dictionary "-dict=${DICT}")
endif()

execute_process(
    COMMAND "${FUZZER}" -seed=1 "-runs=${RUNS}" -max_len=256 -timeout=10 -print_final_stats=1
            ${dictionary} "-artifact_prefix=${WORK}/" "${WORK}/corpus" "${SEEDS}"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    file(GLOB artifacts "${WORK}/crash-*" "${WORK}/leak-*" "${WORK}/timeout-*" "${WORK}/oom-*")
    # A breach in the code unit sweep, before the first input, leaves no
    # file: the INVARIANT BREACH line above spells the text.
    message(FATAL_ERROR "${FUZZER} failed (${result}); saved input(s): ${artifacts}\n"
                        "Replay one with: ${FUZZER} <file>")
endif()
