# The system's JUCE, compiled from a patched copy in the build tree.
#
# JUCE's package defines each module as an INTERFACE library whose sources and
# include directories point into the installed modules. Where an installed JUCE
# still has a fault that the project carries a patch for (cmake/patches), this
# copies the package's modules into the build tree, applies the patches to the
# copy and points every JUCE target at it, so that every target of the tree
# (plug-in, host, tests, benchmarks, sanitizer builds) compiles the same mended
# JUCE. All modules are copied, not only the patched ones, so that no target can
# see installed and copied headers side by side.
#
# Include this right after find_package(JUCE), before anything links a module.

# Each patch, with the JUCE version that has the same fix upstream ("-" for
# none yet): a patch is applied only to older versions. With nothing to apply,
# the installed modules are used as they are.
set(plauvix_juce_patches
    #  patch in cmake/patches                           mended upstream in
    "juce-vst3-input-mapping-by-reference.patch"            7.0.6
    "juce-vst3-host-channel-lists-reserved.patch"           -
    "juce-vst3-wrapper-private-state-within-bounds.patch"   -
    "juce-vst3-wrapper-state-stream-in-pieces.patch"        -)

function(plauvix_patch_juce_modules)
    set(patch_dir "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches")
    set(copy_dir "${CMAKE_BINARY_DIR}/juce-modules")
    get_target_property(installed_dir juce_core INTERFACE_JUCE_MODULE_PATH)

    set(patches)
    set(pairs ${plauvix_juce_patches})

    while(pairs)
        list(POP_FRONT pairs patch mended_in)
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_dir}/${patch}")

        if(mended_in STREQUAL "-" OR JUCE_VERSION VERSION_LESS mended_in)
            list(APPEND patches "${patch_dir}/${patch}")
        endif()
    endwhile()

    if(NOT patches)
        message(STATUS "JUCE ${JUCE_VERSION}: using the installed modules in ${installed_dir}")
        return()
    endif()

    get_property(modules GLOBAL PROPERTY _juce_module_names)

    # The copy is made again whenever JUCE, its place or a patch changes. The
    # stamp is written last, so a configure that stopped half-way starts over.
    set(stamp "${installed_dir} ${JUCE_VERSION} ${modules}")

    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" hash)
        string(APPEND stamp " ${hash}")
    endforeach()

    set(stamp_file "${copy_dir}/.plauvix-patched")

    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" previous_stamp)
    endif()

    if(NOT previous_stamp STREQUAL stamp)
        find_program(PLAUVIX_PATCH_EXECUTABLE patch REQUIRED)
        file(REMOVE_RECURSE "${copy_dir}")
        file(MAKE_DIRECTORY "${copy_dir}")

        foreach(module IN LISTS modules)
            file(COPY "${installed_dir}/${module}" DESTINATION "${copy_dir}")
        endforeach()

        foreach(patch IN LISTS patches)
            # No fuzz: a patch that does not fit this JUCE exactly is an error.
            execute_process(
                COMMAND "${PLAUVIX_PATCH_EXECUTABLE}" --strip=1 --batch --forward --fuzz=0
                        --no-backup-if-mismatch --directory "${copy_dir}" --input "${patch}"
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

            if(NOT result EQUAL 0)
                message(FATAL_ERROR "Could not apply ${patch} to JUCE ${JUCE_VERSION} from ${installed_dir}:\n${output}")
            endif()
        endforeach()

        file(WRITE "${stamp_file}" "${stamp}")
    endif()

    # Every JUCE target is defined in this directory by find_package(JUCE).
    get_directory_property(targets BUILDSYSTEM_TARGETS)
    set(properties INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                   INTERFACE_LINK_DIRECTORIES INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS
                   INTERFACE_JUCE_MODULE_PATH)

    foreach(target IN LISTS targets)
        foreach(property IN LISTS properties)
            get_target_property(value ${target} ${property})

            if(value)
                string(REPLACE "${installed_dir}" "${copy_dir}" patched_value "${value}")
                set_target_properties(${target} PROPERTIES ${property} "${patched_value}")
            endif()
        endforeach()
    endforeach()

    list(TRANSFORM patches REPLACE ".*/" "")
    list(JOIN patches ", " patch_names)
    message(STATUS "JUCE ${JUCE_VERSION}: compiling the modules copied to ${copy_dir}, with ${patch_names}")
endfunction()

plauvix_patch_juce_modules()
