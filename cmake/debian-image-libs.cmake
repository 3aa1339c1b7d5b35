# giflib and libpng for the Windows recorder, compiled into it from Debian's own source packages
# (Debian builds neither for MinGW-w64), with zlib from Debian's libz-mingw-w64-dev. Linked
# statically, the recorder still needs no DLL beyond Windows' own. `make windows` unpacks the
# sources (scripts/deb-sources) into deb-sources of the build folder (VERLET_IMAGE_SOURCES), one
# tree per source package: giflib/ and libpng1.6/.
include(${CMAKE_CURRENT_LIST_DIR}/debian-giflib.cmake)

set(png_dir ${VERLET_IMAGE_SOURCES}/libpng1.6)
foreach(file ${png_dir}/png.h ${png_dir}/scripts/pnglibconf.h.prebuilt)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run `make windows`, which unpacks Debian's sources")
  endif()
endforeach()

# The static archive, not the import library of Debian's zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# libpng's default configuration, as its own scripts ship it, and no processor-specific code.
set(png_config ${CMAKE_CURRENT_BINARY_DIR}/libpng-config)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${png_config}/pnglibconf.h COPYONLY)
set(png_sources)
foreach(name png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
             pngwio pngwrite pngwtran pngwutil)
  list(APPEND png_sources ${png_dir}/${name}.c)
endforeach()
add_library(verlet_png STATIC ${png_sources})
target_include_directories(verlet_png SYSTEM PUBLIC ${png_dir} ${png_config})
target_link_libraries(verlet_png PUBLIC ZLIB::ZLIB)

# Its warnings are its maintainers' to see; our -Werror is for our own code.
target_compile_options(verlet_png PRIVATE -w)
set_target_properties(verlet_png PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
