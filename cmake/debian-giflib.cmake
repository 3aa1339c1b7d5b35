# giflib compiled from Debian's own source package, for the programs no Debian giflib is built
# for: the Windows recorder and the page's GIF maker. scripts/deb-sources unpacks it into
# giflib/ of VERLET_IMAGE_SOURCES.
enable_language(C)

set(gif_dir ${VERLET_IMAGE_SOURCES}/giflib)
if(NOT EXISTS ${gif_dir}/gif_lib.h)
  message(FATAL_ERROR "${gif_dir}/gif_lib.h is missing: scripts/deb-sources unpacks Debian's "
                      "giflib there (make windows and make web-bundle run it)")
endif()

# The library proper as giflib's own Makefile lists it, less the font and colour quantiser.
add_library(verlet_gif STATIC
  ${gif_dir}/dgif_lib.c ${gif_dir}/egif_lib.c ${gif_dir}/gifalloc.c ${gif_dir}/gif_err.c
  ${gif_dir}/gif_hash.c ${gif_dir}/openbsd-reallocarray.c)
target_include_directories(verlet_gif SYSTEM PUBLIC ${gif_dir})
# Its warnings are its maintainers' to see; our -Werror is for our own code.
target_compile_options(verlet_gif PRIVATE -w)
set_target_properties(verlet_gif PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
