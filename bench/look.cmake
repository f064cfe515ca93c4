if(TARGET hc_content_models AND TARGET hc_content_textures)
  hc_bench(hc_look_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/look.cpp
    DEPS hc_content_models hc_content_textures hc_scene hc_anim hc_physics hc_audio hc_render)
endif()
