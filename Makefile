# Vorn: `make run` starts the app against the development server; `make test` runs every test.
SHELL := /bin/bash
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# Debian packages that build, tests, benches, fuzzing and run need.
PACKAGES := cmake ninja-build g++ clang-14 libclang-rt-14-dev pkg-config \
  qt6-base-dev qt6-websockets-dev qt6-httpserver-dev qt6-svg-dev qt6-multimedia-dev \
  qtkeychain-qt6-dev libgtest-dev libbenchmark-dev libmsgpack-cxx-dev libgl-dev \
  fonts-dejavu fonts-noto-color-emoji xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools openssl \
  qt6-qpa-plugins at-spi2-core python3-pyatspi xdotool

.PHONY: setup build run test asan bench fuzz gallery format clean

setup:
	@tools/setup.sh $(PACKAGES)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)

test: build
	@tools/test.sh $(BUILD)

# The suites labelled "sanitize" under AddressSanitizer and UBSan, in build-asan (make test runs
# it too, after the other suites).
asan: setup
	@JOBS=$(JOBS) tools/asan.sh

bench: setup
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	@tools/bench.sh build-release

fuzz: setup
	@FUZZ_SECONDS=$${FUZZ_SECONDS:-60} tools/fuzz.sh

gallery: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/tools/vorn-gallery $(BUILD)/screens

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-release build-fuzz build-asan
