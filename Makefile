# Unveil: `make play` builds and starts the game, `make test` runs every test.
# Both install what is missing first (Debian packages, through scripts/setup.sh).

BUILD ?= build
MAKEFLAGS += --no-print-directory
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo
PREFIX ?= /usr/local

.PHONY: all setup build play test bench screenshots asan check-deep install package clean cross test-cross \
	port test-port

all: build

setup:
	@sh scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The game stays silent when it cannot start, so say why here. Status 1 has
# more than one author (the game when the audio device cannot be opened,
# Xlib when the X connection dies), and each prints its reason first. The
# launcher picks the window's scale, as the installed one does; SCALE=N sets it.
play: build
	@$(BUILD)/unveil $(if $(SCALE),--scale $(SCALE)); status=$$?; \
	case $$status in \
	0) ;; \
	255) echo "Unveil did not start: no usable 320x240 display (it does not run in text mode), or a picture in $(BUILD)/gfx could not be loaded."; exit $$status ;; \
	1) echo "Unveil ended with status 1: the message above says why (\"Unable to open audio!\" is the game's own; an X error means the window or the X server went away)."; exit $$status ;; \
	*) exit $$status ;; \
	esac

# Every test on the system's SDL 1.2, then again over sdl12-compat when the
# system's is the classic library.
test: build
	@sh scripts/run_tests.sh $(BUILD) $(JOBS)

# Timings first, then instructions per frame under callgrind, which do not
# drift with the machine or its load.
bench: build
	@$(BUILD)/bench/unveil_bench
	@echo
	@sh bench/callgrind_frames.sh $(BUILD)

# The README's screenshots, made by the game itself through the test harness.
screenshots: build
	@cmake --build $(BUILD) --target unveil_screenshots
	@mkdir -p docs
	@cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./tests/unveil_screenshots $(CURDIR)/docs
	@for f in title level1 level2 level3 levelover; do \
		convert docs/$$f.bmp -define png:exclude-chunk=date,time docs/$$f.png && rm docs/$$f.bmp; done

# The whole test suite built with AddressSanitizer and UBSan.
asan: setup
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DUNVEIL_SANITIZE=ON -DUNVEIL_BENCH=OFF >/dev/null
	@cmake --build build-asan -j$(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ctest --output-on-failure -j$(JOBS)

# Deeper and slower than `test`: the 200,000-frame soak, the tick wrap, the
# broken-data runs and the hostile files, signals and environments under
# AddressSanitizer and UBSan (the real program's runs included), then a
# shorter soak and the in-process hostile cases under valgrind memcheck (any
# error or definite leak fails).
SOAK_VALGRIND_FRAMES ?= 20000
check-deep: build
	@cmake -S . -B build-soak-asan -DCMAKE_BUILD_TYPE=Debug -DUNVEIL_SANITIZE=ON -DUNVEIL_BENCH=OFF >/dev/null
	@cmake --build build-soak-asan -j$(JOBS)
	@cd build-soak-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j$(JOBS) -R 'Soak|TickWrap|BadData|Hostile'
	@# The soak alone in its process, so that it meets its stored digest.
	@for tests in 'Soak.*' 'HostileEffects.*:HostilePictures.*:HostileFiles.*:HostileSignals.*'; do \
		(cd $(BUILD) && UNVEIL_SOAK_FRAMES=$(SOAK_VALGRIND_FRAMES) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
		--suppressions=$(CURDIR)/tests/valgrind.supp \
		./tests/unveil_tests --gtest_filter="$$tests") || exit 1; \
	done

install: build
	@cmake --install $(BUILD)

# The Debian package $(BUILD)/unveil_<version>_<arch>.deb, made by CPack from
# this very build, laid out as Debian's games are.
package: build
	@cd $(BUILD) && cpack -G DEB

# For a handheld's CPU, ARCH=arm64 or armhf: Debian's cross compiler against
# that CPU's Debian packages, unpacked into $(CROSS_BUILD)/sysroot. The data
# come from the host's generator, built in $(BUILD).
ARCH ?= arm64
CROSS_BUILD ?= build-$(ARCH)
cross:
	@UNVEIL_CROSS=$(ARCH) sh scripts/setup.sh
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target make_assets
	@sh scripts/fetch_cross_sysroot.sh $(ARCH) $(CROSS_BUILD)
	@cmake -S . -B $(CROSS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(ARCH).cmake \
		-DUNVEIL_SYSROOT=$(abspath $(CROSS_BUILD))/sysroot -DUNVEIL_HOST_GENERATOR=$(abspath $(BUILD))/make_assets \
		-DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DUNVEIL_BENCH=OFF >/dev/null
	@cmake --build $(CROSS_BUILD) -j$(JOBS)

# The test programs of the cross build under qemu-user, on both SDL 1.2s.
test-cross: cross
	@sh scripts/run_cross_tests.sh $(CROSS_BUILD) $(ARCH) $(JOBS)

# The handheld port, $(PORT_BUILD)/unveil.zip: the game for aarch64 and armhf
# with the libraries a firmware lacks, all built against Debian 11's glibc
# (2.31), the launch script, key map and catalogue entry. The data come from
# the host's generator, built in $(BUILD).
PORT_BUILD ?= build-port
port:
	@UNVEIL_CROSS=port sh scripts/setup.sh
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target game_data
	@JOBS=$(JOBS) sh scripts/build_port.sh arm64 $(PORT_BUILD) $(BUILD)
	@JOBS=$(JOBS) sh scripts/build_port.sh armhf $(PORT_BUILD) $(BUILD)
	@sh scripts/make_port_zip.sh $(PORT_BUILD) $(BUILD)

# The port under qemu-user on stand-ins for old and current firmwares.
test-port: port
	@bash tests/port/run_port_tests.sh $(PORT_BUILD) $(CURDIR)

clean:
	@rm -rf $(BUILD) build-asan build-soak-asan build-arm64 build-armhf $(PORT_BUILD)
