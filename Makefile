# Every target installs the Debian packages it needs (as root), and only those missing.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program, the recorder, the benchmarks and the tests, which talk to X for the window tests.
BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev \
                  libgif-dev libpng-dev libx11-dev libxtst-dev libcli11-dev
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
WEB_PACKAGES := emscripten cmake make python3
WEB_TEST_PACKAGES := chromium nodejs
# A value as one shell word, whatever it holds, for recipes that pass variables to the shell.
quote = '$(subst ','\'',$(1))'
# Debian's emscripten finds its JavaScript helpers (acorn) only through Debian's module folder.
EMENV := NODE_PATH=/usr/share/nodejs

.PHONY: all deps build run test bench check soak windows windows-deps web web-bundle \
        web-test-deps clean

all: build

deps:
	@scripts/need $(BUILD_PACKAGES)

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/app/verlet-toy || { status=$$?; \
	  echo "No window could be opened. To record the toy without a window instead:" >&2; \
	  echo "  $(BUILD)/tools/verlet-toy-record --gif toy.gif" >&2; exit $$status; }

# The Windows tools go in before the build is configured, so that it registers their tests.
# After CTest: five seconds of each fuzzer, then the whole suite under the sanitisers.
# The Windows tests are on in the build that make test configures, and fail if they cannot run.
test: CMAKE_FLAGS += -DVERLET_WINDOWS_TESTS=ON
test: windows-deps build web-bundle web-test-deps
	@scripts/need $(TEST_PACKAGES)
	@VERLET_WEB_BUILD=$(abspath $(WEBBUILD)) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@scripts/fuzz 5
	@scripts/sanitized-tests

# Each figure beside its target, the real window's under a private Xvfb, then the page's in
# headless Chromium beside a blank page.
bench: build web-bundle web-test-deps
	@scripts/need $(TEST_PACKAGES)
	@scripts/bench $(BUILD)
	@VERLET_WEB_BUILD=$(abspath $(WEBBUILD)) node tests/web/cpu.js

# The fuzzers for a minute each.
check:
	@scripts/fuzz 60

# The full-size headless soak and ten minutes of the real window, watching its memory.
soak: build
	@scripts/need $(TEST_PACKAGES)
	@VERLET_SOAK_FRAMES=$${VERLET_SOAK_FRAMES:-10000000} $(BUILD)/tests/soak_test
	@$(BUILD)/tests/window_soak

windows:
	@scripts/need $(WINDOWS_PACKAGES)
	@scripts/deb-sources $(abspath $(WINBUILD))/deb-sources $(WINDOWS_SOURCES)
	@cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake >/dev/null
	@cmake --build $(WINBUILD) -j $(JOBS)

windows-deps:
	@scripts/need $(WINDOWS_PACKAGES) $(WINE_PACKAGES)

web: web-bundle
	@PORT=$(call quote,$(PORT)) python3 web/serve.py $(call quote,$(WEBBUILD)/web)

web-bundle:
	@scripts/need $(WEB_PACKAGES)
	@$(EMENV) emcmake cmake -S . -B $(WEBBUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(EMENV) cmake --build $(WEBBUILD) -j $(JOBS)

# npm ci runs again only when the lock file changes.
web-test-deps:
	@scripts/need $(WEB_TEST_PACKAGES)
	@$(MAKE) --no-print-directory tests/web/node_modules/.package-lock.json

tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# make install: the programs, the desktop entry, the icon and the manual pages under $(PREFIX);
# DESTDIR=/some/folder stages the same tree under that folder. make package: a Debian package in
# $(BUILD), its dependencies read from the programs by dpkg-shlibdeps (dpkg-dev, file).
PREFIX ?= /usr/local
PACKAGE_PACKAGES := dpkg-dev file
TEST_PACKAGES += desktop-file-utils mandoc $(PACKAGE_PACKAGES)

.PHONY: install package

# CMake's own list of installed files is rewritten by every install, the tests' and the
# package's too, so the list of what make install put in is kept apart.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

package: build
	@scripts/need $(PACKAGE_PACKAGES)
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(WINBUILD) $(WEBBUILD) build-asan build-tsan build-fuzz tests/web/node_modules
