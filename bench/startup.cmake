# A fresh housecat process to its first frame, and its peak memory (the binary is run as a player
# or a bot would run it).
if(TARGET housecat)
  hc_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
  target_compile_definitions(bench_startup PRIVATE HC_HOUSECAT="$<TARGET_FILE:housecat>")
  add_dependencies(bench_startup housecat)
endif()
