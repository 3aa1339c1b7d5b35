# Every target installs what it needs on a Debian machine (as root) before it builds.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

BUILD_PACKAGES := cmake make g++ pkg-config libsdl2-dev libgtest-dev libbenchmark-dev \
                  libgif-dev libpng-dev
TEST_PACKAGES := xvfb libx11-dev libxtst-dev

.PHONY: all deps build run test bench clean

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

test: build
	@scripts/need $(TEST_PACKAGES)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/verlet-bench

clean:
	rm -rf $(BUILD)
