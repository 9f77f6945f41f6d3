# Helpers that keep each folder's CMakeLists.txt to its dependencies.
#
# halvoran_library(NAME DEPS dep...) builds a static library from the *.cpp, *.h
# and *.qrc files of the current folder (not its subfolders). A folder with no
# sources yet gives an interface library, so dependants link it already.
function(halvoran_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # Headers are listed too, so that AUTOMOC sees every Q_OBJECT header of a
  # newly added class; a folder with headers only stays an interface library.
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$|\\.qrc$")
  if(compiled)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# halvoran_test(NAME LIBS lib... [FOLDERS folder...]) builds one GoogleTest
# program from the *.cpp files of the current folder and of the FOLDERS under
# it, and registers its tests with CTest, one process per test. Every test
# runs with the offscreen platform plugin and a fixed logical DPI. The program is also listed in test-programs.txt of the build
# folder, from which scripts/test.sh runs each program whole.
function(halvoran_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;FOLDERS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(folder ${ARG_FOLDERS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock halvoran_test_main)
  set_property(GLOBAL APPEND PROPERTY HALVORAN_TEST_PROGRAMS "$<TARGET_FILE:${name}>")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;LC_ALL=C.UTF-8"
               TIMEOUT 300)
endfunction()

# halvoran_domain_library(NAME DEPS dep...) is halvoran_library for a folder of
# domain/: business rules that both programs link. It links Qt Core and
# platform_base and other domain libraries only, never widgets, network, a
# database or anything of client/, server/ or toolkit/; any other DEPS entry
# stops the configuration. tests/domain/layering checks the whole closure.
function(halvoran_domain_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  foreach(dep ${ARG_DEPS})
    if(NOT dep MATCHES "^(domain_[a-z_]+|platform_base|Qt6::Core)$")
      message(FATAL_ERROR "${name} may not link ${dep}: domain/ links Qt Core, platform_base and domain libraries only")
    endif()
  endforeach()
  halvoran_library(${name} DEPS ${ARG_DEPS})
endfunction()

# halvoran_link_closure(TARGET OUT) sets OUT to every library TARGET links,
# directly or through the project's libraries (imported ones are listed, not
# followed).
function(halvoran_link_closure target out)
  set(closure)
  set(queue ${target})
  set(seen ${target})
  while(queue)
    list(POP_FRONT queue current)
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    set(items)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${current} ${prop})
      if(value)
        list(APPEND items ${value})
      endif()
    endforeach()
    foreach(item ${items})
      if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(item ${CMAKE_MATCH_1})
      endif()
      if(item MATCHES "^::@" OR item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      list(APPEND closure ${item})
      if(TARGET ${item})
        list(APPEND queue ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()
