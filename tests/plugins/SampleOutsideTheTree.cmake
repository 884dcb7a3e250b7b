# Builds the sample plug-in as a plug-in author does, away from the source tree: its sources
# and the public interface folder are copied into a fresh folder, and the sample is
# configured there with that folder and Qt alone. Then the library must export the whole
# condition interface.
# Arguments: SAMPLE (sample sources), SDK (the public folder), WORK (scratch folder),
# GENERATOR, CXX, QT6_DIR, NM.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sample ${WORK}/sdk)
file(GLOB sources ${SAMPLE}/*.cpp ${SAMPLE}/*.h ${SAMPLE}/CMakeLists.txt)
file(COPY ${sources} DESTINATION ${WORK}/sample)
file(GLOB headers ${SDK}/*)
file(COPY ${headers} DESTINATION ${WORK}/sdk)

execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK}/sample -B ${WORK}/build -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${QT6_DIR} -DQUILLMARK_PLUGIN_SDK=${WORK}/sdk
        -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the sample failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
    RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "building the sample failed:\n${out}")
endif()
if(NOT EXISTS ${WORK}/build/pl_trigger.so)
    message(FATAL_ERROR "the sample built no pl_trigger.so")
endif()
execute_process(COMMAND ${NM} -D --defined-only ${WORK}/build/pl_trigger.so
    RESULT_VARIABLE listed OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "reading the sample's exports failed: ${err}")
endif()
foreach(export DllInit DllDestory DllProcessFunc RegFunc GetDllVersion DllLoadForm)
    if(NOT symbols MATCHES " T ${export}\n")
        message(FATAL_ERROR "the sample does not export ${export}")
    endif()
endforeach()
message(STATUS "the sample builds from the public folder and Qt alone")
