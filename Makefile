# Every target installs the Debian packages it needs (as root), and only those missing.
# No "Entering directory" lines from the builds make starts, CMake's among them.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The toy alone: what make run installs and builds.
TOY_PACKAGES := cmake make g++ pkg-config libsdl2-dev libx11-dev libxext-dev libxi-dev libcli11-dev
# The program, the recorder, the benchmarks and the tests, which talk to X for the window tests.
BUILD_PACKAGES := $(TOY_PACKAGES) libgtest-dev libbenchmark-dev libgif-dev libpng-dev \
                  libxtst-dev zlib1g-dev
TEST_PACKAGES := xvfb openbox
# The Windows programs: cross-built with MinGW-w64, tested under Wine on Xvfb.
WINBUILD ?= build-win
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix googletest libcli11-dev \
                    libz-mingw-w64-dev dpkg-dev
# The Windows recorder's giflib and libpng, compiled in from Debian's source packages.
WINDOWS_SOURCES := giflib libpng1.6
WINE_PACKAGES := wine wine64 xvfb libx11-dev libxtst-dev
# The browser page: built with Emscripten into $(WEBBUILD)/web, served on 127.0.0.1:$(PORT) or
# the next free port, and tested in headless Chromium.
WEBBUILD ?= build-web
PORT ?= 8000
WEB_PACKAGES := emscripten cmake make python3 dpkg-dev
WEB_TEST_PACKAGES := chromium nodejs npm
# libFuzzer comes with clang.
FUZZ_PACKAGES := cmake make clang-14 libclang-rt-14-dev
# A value as one shell word, whatever it holds, for recipes that pass variables to the shell.
quote = '$(subst ','\'',$(1))'
# Debian's emscripten finds its JavaScript helpers (acorn) only through Debian's module folder.
EMENV := NODE_PATH=/usr/share/nodejs
# Root installs packages; the building and testing run as the checkout's owner.
ASOWNER := scripts/as-owner
# Everything: the toy, the recorder, the tests and the benchmarks.
EVERYTHING := -DVERLET_TOY_ONLY=OFF
# make run configures a new build folder for the toy alone; a folder that exists keeps what it is.
TOY_ONLY := $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DVERLET_TOY_ONLY=ON)
# make test's builds keep their output in a log, shown only when they fail, with a line every
# 30 s while they run (scripts/quietly); other targets show the builds' output as it comes.
QUIET :=
quietly = $(if $(QUIET),scripts/quietly $(call quote,$(1)))
# A line that says what a quiet build builds, for make test.
announce = $(if $(QUIET),echo $(call quote,$(1)),:)

.PHONY: all deps build run unit test test-deps bench check soak windows windows-deps windows-sources \
        windows-build windows-dist web web-bundle web-dist web-test-deps clean

all: build

deps:
	@scripts/need $(BUILD_PACKAGES)

build: deps
	@$(ASOWNER) $(call quietly,$(BUILD)/configure.log) cmake -S . -B $(call quote,$(BUILD)) \
	  $(CMAKE_FLAGS) $(EVERYTHING) >/dev/null
	@$(call announce,Building the programs and the tests in $(BUILD)/ (the first time several minutes))
	@$(ASOWNER) $(call quietly,$(BUILD)/build.log) cmake --build $(call quote,$(BUILD)) \
	  -j $(call quote,$(JOBS))

# The toy alone, its build's output in a log that is shown only when the build fails, and a line
# every 30 s while it runs.
run:
	@scripts/need $(TOY_PACKAGES)
	@echo "Building the toy in $(BUILD)/ (the first time about 2 minutes on 2 cores, then seconds)"
	@$(ASOWNER) cmake -S . -B $(call quote,$(BUILD)) $(CMAKE_FLAGS) $(TOY_ONLY) >/dev/null
	@$(ASOWNER) scripts/quietly $(call quote,$(BUILD)/run-build.log) \
	  cmake --build $(call quote,$(BUILD)) --target verlet-toy -j $(call quote,$(JOBS))
	@$(ASOWNER) scripts/run-toy $(call quote,$(BUILD))

# Every test carries one of these labels; make unit is the quick loop.
LABELS := unit window page wine package soak

# The quick loop: builds what the unit tests need (a build folder make run made for the toy alone
# gains the tests), then runs them; no tests found is a failure, never a pass.
unit: build
	@$(ASOWNER) ctest --test-dir $(call quote,$(BUILD)) -L unit --no-tests=error \
	  -j $(call quote,$(JOBS))

# Every package goes in before the build is configured, so that it registers every test; the
# Windows image libraries' sources are unpacked where the Wine tests' cross build reads them.
# After CTest: five seconds of each fuzzer, then the whole suite under the sanitisers.
# The Windows tests are on in the build that make test configures, and fail if they cannot run.
# The builds are quiet; CTest's lines come as they are, with a line naming the tests still
# running when none has come for 30 s (scripts/ticking), and after them the note of any test
# that passed only on its second run (tests/web/retry.sh), whose output CTest does not show.
test: CMAKE_FLAGS += -DVERLET_WINDOWS_TESTS=ON
test: QUIET := yes
test: test-deps windows-sources build web-dist web-test-deps
	@$(ASOWNER) scripts/labelled $(call quote,$(BUILD)) $(LABELS)
	@$(ASOWNER) rm -rf $(call quote,$(BUILD)/test-notes)
	@VERLET_WEB_BUILD=$(call quote,$(abspath $(WEBBUILD))) $(ASOWNER) scripts/ticking \
	  ctest --test-dir $(call quote,$(BUILD)) --output-on-failure -j $(call quote,$(JOBS)); \
	  status=$$?; cat $(call quote,$(BUILD))/test-notes/*.txt 2>/dev/null; exit $$status
	@scripts/need $(FUZZ_PACKAGES)
	@$(ASOWNER) scripts/fuzz 5
	@$(ASOWNER) scripts/sanitized-tests

test-deps:
	@scripts/need $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WINDOWS_PACKAGES) $(WINE_PACKAGES) \
	  $(WINDOWS_DIST_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES) $(FUZZ_PACKAGES)

# Each figure beside its target, the real window's under a private Xvfb, then the page's in
# headless Chromium beside a blank page; then the window beside a plain-SDL peer and the page
# beside a matter-js page and the cheapest page, in interleaved runs, the page's pointer to
# screen in a real Chromium window on a private Xvfb.
bench: build web-dist web-test-deps
	@scripts/need $(TEST_PACKAGES)
	@$(ASOWNER) scripts/bench $(call quote,$(BUILD))
	@VERLET_WEB_BUILD=$(call quote,$(abspath $(WEBBUILD))) $(ASOWNER) node tests/web/cpu.js
	@VERLET_WEB_BUILD=$(call quote,$(abspath $(WEBBUILD))) \
	  VERLET_SCREEN_SPOT=$(call quote,$(abspath $(BUILD))/bench/screen-spot) \
	  $(ASOWNER) node tests/web/peers.js

# The fuzzers for a minute each.
check:
	@scripts/need $(FUZZ_PACKAGES)
	@$(ASOWNER) scripts/fuzz 60

# The full-size headless soak and ten minutes of the real window, watching its memory.
soak: build
	@scripts/need $(TEST_PACKAGES)
	@VERLET_SOAK_FRAMES=$${VERLET_SOAK_FRAMES:-10000000} $(ASOWNER) $(call quote,$(BUILD)/tests/soak_test)
	@$(ASOWNER) $(call quote,$(BUILD)/tests/window_soak)

windows: windows-sources
	@$(ASOWNER) $(MAKE) --no-print-directory windows-build

# The packages, and the image libraries' sources from Debian's source packages.
windows-sources:
	@scripts/need $(WINDOWS_PACKAGES)
	@$(ASOWNER) scripts/deb-sources $(call quote,$(abspath $(WINBUILD))/deb-sources) \
	  $(WINDOWS_SOURCES)

# The cross build alone, with the packages and sources in place: what the Wine tests build.
windows-build:
	@cmake -S . -B $(call quote,$(WINBUILD)) \
	  -DCMAKE_TOOLCHAIN_FILE=$(call quote,$(CURDIR)/cmake/mingw-w64.cmake) >/dev/null
	@cmake --build $(call quote,$(WINBUILD)) -j $(call quote,$(JOBS))

# make windows-dist: the stripped programs, the licence and a README.txt in a .zip in $(WINBUILD).
WINDOWS_DIST_PACKAGES := zip unzip binutils-mingw-w64-x86-64
windows-dist: windows
	@scripts/need $(WINDOWS_DIST_PACKAGES)
	@$(ASOWNER) scripts/windows-dist $(call quote,$(WINBUILD))

windows-deps:
	@scripts/need $(WINDOWS_PACKAGES) $(WINE_PACKAGES) $(WINDOWS_DIST_PACKAGES)

web: web-bundle
	@PORT=$(call quote,$(PORT)) python3 web/serve.py $(call quote,$(WEBBUILD)/web)

# The page's GIF maker compiles giflib from Debian's source package, as the Windows recorder does.
web-bundle:
	@scripts/need $(WEB_PACKAGES)
	@$(ASOWNER) scripts/deb-sources $(call quote,$(abspath $(WEBBUILD))/deb-sources) giflib
	@$(EMENV) $(ASOWNER) $(call quietly,$(WEBBUILD)/configure.log) emcmake cmake -S . \
	  -B $(call quote,$(WEBBUILD)) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(call announce,Building the page with Emscripten in $(WEBBUILD)/ (the first time a few minutes))
	@$(EMENV) $(ASOWNER) $(call quietly,$(WEBBUILD)/build.log) cmake \
	  --build $(call quote,$(WEBBUILD)) -j $(call quote,$(JOBS))

# What a static host needs, and nothing else: $(WEBBUILD)/dist/verlet-toy-web and a .zip of it.
web-dist: web-bundle
	@$(EMENV) $(ASOWNER) $(call quietly,$(WEBBUILD)/dist.log) cmake \
	  --build $(call quote,$(WEBBUILD)) --target web-dist

# npm ci runs again only when the lock file changes; its cache stays in the build folder.
web-test-deps:
	@scripts/need $(WEB_TEST_PACKAGES)
	@$(ASOWNER) $(MAKE) -s tests/web/node_modules/.package-lock.json

tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error \
	  --cache $(call quote,$(abspath $(BUILD))/npm-cache)

# make install: the programs, the desktop entry, the icon and the manual pages under $(PREFIX);
# DESTDIR=/some/folder stages the same tree under that folder. make uninstall removes what the
# installs that were not staged put in, as $(INSTALL_RECORD) lists it with each file's checksum
# (scripts/install-record.sh): only the project's own files under the recorded PREFIX, as they
# were installed, and nothing from a record another user could have written. A staged or failed
# install leaves that record alone. make package: a Debian package in $(BUILD), its dependencies read
# from the programs by dpkg-shlibdeps (dpkg-dev, file).
PREFIX ?= /usr/local
INSTALL_RECORD ?= $(BUILD)/install-record.txt
PACKAGE_PACKAGES := dpkg-dev file
TEST_PACKAGES += desktop-file-utils mandoc lintian appstream $(PACKAGE_PACKAGES)

.PHONY: install uninstall package

# make cuts a recipe's line at a line break in a value, so such a value never reaches the script.
define newline


endef
linebroken = $(firstword $(foreach v,PREFIX DESTDIR INSTALL_RECORD,$(if $(findstring $(newline),$($(v))),$(v))))

install: build
	@$(if $(linebroken),echo "install: $(linebroken) holds a line break (which make cannot pass on); nothing installed" >&2; exit 2,:)
	@scripts/install $(call quote,$(BUILD)) $(call quote,$(PREFIX)) $(call quote,$(DESTDIR)) \
	  $(call quote,$(INSTALL_RECORD))

uninstall:
	@scripts/uninstall $(call quote,$(INSTALL_RECORD))

package: build
	@scripts/need $(PACKAGE_PACKAGES)
	@cd $(call quote,$(BUILD)) && cpack -G DEB

clean:
	rm -rf $(call quote,$(BUILD)) $(call quote,$(WINBUILD)) $(call quote,$(WEBBUILD)) build-asan \
	  build-tsan build-fuzz tests/web/node_modules
