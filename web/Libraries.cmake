# The browser build's libraries: built by tools/web.sh from Debian's source packages into
# NB_WEB_PREFIX, under the same target names the desktop build takes from the system. The
# header-only ones come from the host's Debian packages through a folder of links of their own,
# so nothing else of the host's /usr/include is seen.
if(NOT NB_WEB_PREFIX)
    message(FATAL_ERROR "the browser build is made by tools/web.sh (NB_WEB_PREFIX names its libraries)")
endif()
set(prefix ${NB_WEB_PREFIX})

set(host_include ${PROJECT_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(link glm:/usr/include/glm nlohmann:/usr/include/nlohmann tiny_gltf.h:/usr/include/tiny_gltf.h
             stb_image.h:/usr/include/stb/stb_image.h stb_image_write.h:/usr/include/stb/stb_image_write.h)
    string(REPLACE ":" ";" pair ${link})
    list(GET pair 0 name)
    list(GET pair 1 target)
    if(NOT EXISTS ${target})
        message(FATAL_ERROR "${target} is missing: run tools/install-deps.sh")
    endif()
    file(CREATE_LINK ${target} ${host_include}/${name} SYMBOLIC)
endforeach()

function(nb_web_library name)
    cmake_parse_arguments(arg "" "" "INCLUDE;LIBS;DEFINES" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDE})
    target_link_libraries(${name} INTERFACE ${arg_LIBS})
    target_compile_definitions(${name} INTERFACE ${arg_DEFINES})
endfunction()

nb_web_library(nlohmann_json::nlohmann_json INCLUDE ${host_include})
nb_web_library(PkgConfig::GLM INCLUDE ${host_include})
nb_web_library(SQLite::SQLite3 INCLUDE ${prefix}/include LIBS ${prefix}/lib/libsqlite3.a)
nb_web_library(PkgConfig::BULLET INCLUDE ${prefix}/include/bullet
               LIBS ${prefix}/lib/libBulletDynamics.a ${prefix}/lib/libBulletCollision.a ${prefix}/lib/libLinearMath.a)
nb_web_library(PkgConfig::SDL2 INCLUDE ${prefix}/include/SDL2 LIBS ${prefix}/lib/libSDL2.a)
nb_web_library(PkgConfig::SDL2_TTF INCLUDE ${prefix}/include/SDL2 LIBS ${prefix}/lib/libSDL2_ttf.a
               ${prefix}/lib/libfreetype.a PkgConfig::SDL2)
nb_web_library(PkgConfig::SDL2_MIXER INCLUDE ${prefix}/include/SDL2 LIBS ${prefix}/lib/libSDL2_mixer.a
               PkgConfig::SDL2)
nb_web_library(PkgConfig::EPOXY) # WebGL 2 is OpenGL ES 3.0: the GLES3 headers, no loader
nb_web_library(Threads::Threads)
nb_web_library(z INCLUDE ${prefix}/include LIBS ${prefix}/lib/libz.a)
add_library(recastnav INTERFACE)
target_include_directories(recastnav SYSTEM INTERFACE ${prefix}/include/recastnavigation)
target_link_libraries(recastnav INTERFACE ${prefix}/lib/libDetour.a ${prefix}/lib/libDetourTileCache.a
                                          ${prefix}/lib/libRecast.a ${prefix}/lib/libDebugUtils.a)

# Debian's tinygltf is a shared library; here its implementation (with stb's) is compiled in.
file(WRITE ${PROJECT_BINARY_DIR}/tinygltf.cpp
     "#define TINYGLTF_IMPLEMENTATION\n#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n"
     "#include <tiny_gltf.h>\n")
add_library(nb_tinygltf STATIC ${PROJECT_BINARY_DIR}/tinygltf.cpp)
target_include_directories(nb_tinygltf SYSTEM PUBLIC ${host_include})
target_compile_options(nb_tinygltf PRIVATE -w)
add_library(TinyGLTF::TinyGLTF ALIAS nb_tinygltf)
set(TinyGLTF_FOUND TRUE)

# What the browser's C++ library lacks (<coroutine>), seen before its own headers.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/include)

# C++ exceptions carry the game's content errors; they are thrown through JavaScript.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
