hc_bench(hc_audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio.cpp DEPS hc_content_audio hc_audio)
