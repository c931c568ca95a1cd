# Lets a test or benchmark executable use the plug-in's shared code library
# (the processor and JUCE, compiled once) without compiling JUCE again.
function(plauvix_use_shared_code target)
    target_link_libraries(${target} PRIVATE Plauvix)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Plauvix,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Plauvix,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Plauvix,COMPILE_OPTIONS>)
endfunction()
