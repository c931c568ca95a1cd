# Sanitizer builds. Each instruments every target of its build tree, JUCE
# included, so each wants a build tree of its own (scripts/fuzz-and-tsan.sh).
option(PLAUVIX_BUILD_FUZZER "Build the state-restore fuzzer with libFuzzer, ASan and UBSan (clang only)" OFF)
option(PLAUVIX_TSAN "Build with ThreadSanitizer, with the concurrency stress test" OFF)

if(PLAUVIX_BUILD_FUZZER AND PLAUVIX_TSAN)
    message(FATAL_ERROR "PLAUVIX_BUILD_FUZZER and PLAUVIX_TSAN need separate build trees")
endif()

if(PLAUVIX_BUILD_FUZZER)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "PLAUVIX_BUILD_FUZZER needs clang (configure with CXX=clang++ CC=clang)")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(PLAUVIX_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
