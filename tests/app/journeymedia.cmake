# Makes the demo media that the journey tests of one run share, afresh, so
# that a change to how they are made shows in the next run:
#   cmake -DSERVICE=<velomira_demoservice> -DANSWERS=<demo answers> -DFOLDER=<media folder>
#         -DVIDEO_SIZE=<WxH> -P journeymedia.cmake
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
execute_process(COMMAND "${SERVICE}" "${ANSWERS}" "${FOLDER}" --video-size "${VIDEO_SIZE}" --media-only
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the demo media could not be made in ${FOLDER} (${result})")
endif()
