# Unveil: `make play` builds and starts the game, `make test` runs every test.
# Each installs what it needs first (Debian packages, through scripts/setup.sh):
# `make play` only what building and playing need.

BUILD ?= build
CMAKE ?= cmake
MAKEFLAGS += --no-print-directory
# Parallel jobs of the builds and the tests: the machine's cores unless set.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo
PREFIX ?= /usr/local

.PHONY: all setup setup-test setup-package setup-bench setup-lint configure build game sdl12-compat play test \
	bench frames lint screenshots asan check-deep install package clean cross test-cross port test-port
# One step at a time: the set-up runs apt, and cmake builds in parallel itself.
.NOTPARALLEL:

all: build

# The packages of a task, installed when missing: `setup` those that building
# and playing need; the others add the tests', the package's, the
# benchmarks' or lint's tools (`sh scripts/setup.sh --list TASK` prints them).
setup:
	@sh scripts/setup.sh play
setup-test setup-package setup-bench setup-lint:
	@sh scripts/setup.sh $(@:setup-%=%)

# $(call configure,DIR,OPTIONS): cmake's configure step, its output in
# DIR/configure.log, and all of it on the terminal when it fails.
define configure
	@mkdir -p $(1)
	@$(CMAKE) -S . -B $(1) $(2) >$(1)/configure.log 2>&1 || { cat $(1)/configure.log; \
		echo "cmake could not configure $(1) (the messages above; also in $(1)/configure.log)"; exit 1; }
endef

configure: setup
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_OPTIONS))

build: configure
	@$(CMAKE) --build $(BUILD) -j$(JOBS)

# The game and its data only: a player needs neither the tests nor the benchmarks.
game: configure
	@$(CMAKE) --build $(BUILD) -j$(JOBS) --target game

# sdl12-compat, the SDL 1.2 that scales its window, into $(BUILD)/sdl12-compat
# when the game would otherwise run on the classic library (Debian 12's). The
# build's launcher puts it first.
sdl12-compat: game
	@sh scripts/fetch_sdl12_compat.sh $(BUILD) $(BUILD)/game >/dev/null || \
		echo "The game runs on the classic SDL 1.2 instead, in a 320x240 window that cannot scale."

# The launcher picks the SDL 1.2 and the window's scale, as the installed one
# does (SCALE=N sets it), and says why when the game cannot start.
play: sdl12-compat
	@$(BUILD)/unveil $(if $(SCALE),--scale $(SCALE))

# Every test on the system's SDL 1.2, then again over sdl12-compat when the
# system's is the classic library. The tests and benchmarks must build.
test: CMAKE_OPTIONS = -DUNVEIL_TESTS=ON -DUNVEIL_BENCH=ON
test: setup-test build
	@sh scripts/fetch_sdl12_compat.sh $(BUILD) $(BUILD)/game >/dev/null || \
		{ echo "make test runs every test a second time over sdl12-compat, and cannot without it."; exit 1; }
	@sh scripts/run_tests.sh $(BUILD) $(JOBS)

# Timings first, then instructions per frame under callgrind, which do not
# drift with the machine or its load.
bench: CMAKE_OPTIONS = -DUNVEIL_BENCH=ON
bench: setup-bench build
	@$(BUILD)/bench/unveil_bench
	@echo
	@sh bench/callgrind_frames.sh $(BUILD)

# The instructions per frame alone; fails when a frame misses its goal.
frames: CMAKE_OPTIONS = -DUNVEIL_BENCH=ON
frames: setup-bench build
	@sh bench/callgrind_frames.sh $(BUILD)

# ShellCheck over every shell script, cppcheck over the game and its generator.
lint: setup-lint
	@sh scripts/lint.sh

# The README's screenshots, made by the game itself through the test harness.
screenshots: CMAKE_OPTIONS = -DUNVEIL_TESTS=ON
screenshots: setup-test build
	@$(CMAKE) --build $(BUILD) --target unveil_screenshots
	@mkdir -p docs
	@cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./tests/unveil_screenshots $(CURDIR)/docs
	@for f in title level1 level2 level3 levelover; do \
		convert docs/$$f.bmp -define png:exclude-chunk=date,time docs/$$f.png && rm docs/$$f.bmp; done

# The whole test suite built with AddressSanitizer and UBSan.
asan: setup-test
	$(call configure,build-asan,-DCMAKE_BUILD_TYPE=Debug -DUNVEIL_SANITIZE=ON -DUNVEIL_TESTS=ON -DUNVEIL_BENCH=OFF)
	@$(CMAKE) --build build-asan -j$(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ctest --output-on-failure -j$(JOBS)

# Deeper and slower than `test`: the 200,000-frame soak, the tick wrap, the
# broken-data runs, the tune files and the hostile files, tunes, signals and
# environments under AddressSanitizer and UBSan (the real program's runs
# included), then a shorter soak and the in-process hostile cases under
# valgrind memcheck (any error or definite leak fails).
SOAK_VALGRIND_FRAMES ?= 20000
check-deep: CMAKE_OPTIONS = -DUNVEIL_TESTS=ON
check-deep: setup-test build
	$(call configure,build-soak-asan,-DCMAKE_BUILD_TYPE=Debug -DUNVEIL_SANITIZE=ON -DUNVEIL_TESTS=ON -DUNVEIL_BENCH=OFF)
	@$(CMAKE) --build build-soak-asan -j$(JOBS)
	@cd build-soak-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j$(JOBS) -R 'Soak|TickWrap|BadData|Hostile|Audio.TuneFiles'
	@# The soak alone in its process, so that it meets its stored digest.
	@for tests in 'Soak.*' 'HostileEffects.*:HostilePictures.*:HostileTunes.*:HostileFiles.*:HostileSignals.*:Audio.TuneFiles*'; do \
		(cd $(BUILD) && UNVEIL_SOAK_FRAMES=$(SOAK_VALGRIND_FRAMES) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
		--suppressions=$(CURDIR)/tests/valgrind.supp \
		./tests/unveil_tests --gtest_filter="$$tests") || exit 1; \
	done

install: build
	@cmake --install $(BUILD)

# The Debian package $(BUILD)/unveil_<version>_<arch>.deb, made by CPack from
# this very build, laid out as Debian's games are.
package: setup-package build
	@cd $(BUILD) && cpack -G DEB

# For a handheld's CPU, ARCH=arm64 or armhf: Debian's cross compiler against
# that CPU's Debian packages, unpacked into $(CROSS_BUILD)/sysroot. The data
# come from the host's generator, built in $(CROSS_HOST_BUILD) for both CPUs:
# $(BUILD) is left as it is.
ARCH ?= arm64
CROSS_BUILD ?= build-$(ARCH)
CROSS_HOST_BUILD ?= build-cross-host
cross:
	@UNVEIL_CROSS=$(ARCH) sh scripts/setup.sh
	$(call configure,$(CROSS_HOST_BUILD),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DUNVEIL_TESTS=OFF -DUNVEIL_BENCH=OFF)
	@$(CMAKE) --build $(CROSS_HOST_BUILD) -j$(JOBS) --target make_assets
	@sh scripts/fetch_cross_sysroot.sh $(ARCH) $(CROSS_BUILD)
	$(call configure,$(CROSS_BUILD),-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(ARCH).cmake \
		-DUNVEIL_SYSROOT=$(abspath $(CROSS_BUILD))/sysroot -DUNVEIL_HOST_GENERATOR=$(abspath $(CROSS_HOST_BUILD))/make_assets \
		-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DUNVEIL_BENCH=OFF)
	@$(CMAKE) --build $(CROSS_BUILD) -j$(JOBS)

# The test programs of the cross build under qemu-user, on both SDL 1.2s.
test-cross: cross
	@sh scripts/run_cross_tests.sh $(CROSS_BUILD) $(ARCH) $(JOBS)

# The handheld port, $(PORT_BUILD)/unveil.zip, and the catalogue's folder
# beside it: the game for each CPU of scripts/port_facts.sh with the
# libraries a firmware lacks, all built against Debian 11's glibc, the
# launch script, key map and catalogue entry. The data come from the host's
# generator, built in a directory of the port's own ($(PORT_BUILD)/host).
PORT_BUILD ?= build-port
PORT_CPUS = $(shell sed -n 's/^PORT_ZIP_CPUS="\(.*\)"$$/\1/p' scripts/port_facts.sh)
port:
	@UNVEIL_CROSS=port sh scripts/setup.sh
	$(call configure,$(PORT_BUILD)/host,-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DUNVEIL_TESTS=OFF -DUNVEIL_BENCH=OFF)
	@$(CMAKE) --build $(PORT_BUILD)/host -j$(JOBS) --target game_data
	@for cpu in $(PORT_CPUS); do JOBS=$(JOBS) sh scripts/build_port.sh $$cpu $(PORT_BUILD) $(PORT_BUILD)/host || exit 1; done
	@sh scripts/make_port_zip.sh $(PORT_BUILD) $(PORT_BUILD)/host

# The port on stand-ins for old and current firmwares: aarch64 under
# qemu-user, x86_64 natively in roots of its own, and on X servers of a
# handheld's panel sizes.
test-port: setup-test port
	@bash tests/port/run_port_tests.sh $(PORT_BUILD) $(CURDIR)

clean:
	@rm -rf $(BUILD) build-asan build-soak-asan build-arm64 build-armhf $(CROSS_HOST_BUILD) $(PORT_BUILD)
