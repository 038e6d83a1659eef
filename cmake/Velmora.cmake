option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)

# Warnings and Qt defines for the project's own code.
function(velmora_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Checked buffer functions (needs the optimiser), as Debian builds its packages.
  target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                                               QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
                                               QT_NO_FOREACH QT_DISABLE_DEPRECATED_BEFORE=0x060400
                                               QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)
endfunction()

# One static library per source folder: every .cpp in the folder (not in sub-folders). Its users see
# its own folder only ("notify/NotificationManager.h"), so a library that includes a header of a
# folder it does not link fails to build. PUBLIC: what its headers need; PRIVATE: what only its
# sources use.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(velmora_${name} STATIC ${sources})
  set(include_root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${include_root})
  if(NOT EXISTS ${include_root}/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${name} SYMBOLIC)
  endif()
  target_include_directories(velmora_${name} PUBLIC ${include_root})
  target_link_libraries(velmora_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  velmora_strict(velmora_${name})
endfunction()
