#!/usr/bin/env bash
# Cross-builds the Windows programs: build.sh SOURCE_DIR BUILD_DIR. Only builds: make test has
# installed the packages and unpacked the image libraries' sources into BUILD_DIR/deb-sources.
set -euo pipefail
# Under `make test` the outer make's job server is not ours to use.
exec env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$1" windows-build WINBUILD="$2" JOBS=2
