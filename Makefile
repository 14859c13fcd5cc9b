# The README's two commands are `make run` and `make test`; the rest are for developers.
.PHONY: deps deps-test configure configure-test build run test bench fuzz install package pot clean

FILE ?=
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
BENCH_FILTER ?= .

# What building and running the editor needs.
deps:
	@tools/install-deps

# That, and the tools of the tests, fuzzers and benchmarks.
deps-test:
	@tools/install-deps --test

configure: deps
	@[ -f build/build.ninja ] || cmake --preset default

# The tests and benchmarks are part of the build only when their tools were there at configure
# time: a build configured without them (by make run) is configured again.
configure-test: deps-test
	@grep -qs 'ostrel_tests' build/build.ninja && grep -qs 'ostrel-bench' build/build.ninja || cmake --preset default

build: configure
	@cmake --build --preset default

run: configure
	@cmake --build --preset default --target ostrel
	@build/bin/ostrel $(if $(FILE),"$(FILE)")

test: configure-test
	@cmake --build --preset default
	@ctest --preset default
	@[ ! -x tools/fuzz-smoke ] || tools/fuzz-smoke

bench: configure-test
	@cmake --build --preset default
	@[ -d build/corpus ] || tools/make-corpus
	@tools/bench-table --benchmark_filter='$(BENCH_FILTER)'
	@echo; echo "Editor control, 1,000,000 lines (INI, then Pascal):"
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-window-bench 1000000
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-window-bench 1000000 pas
	@echo; echo "Crash recovery, 1,000,000 lines of C:"
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-recovery-bench 1000000
	@echo; echo "Edits without bounds (markup on lines of many braces, Replace All, paste):"
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-edit-bench
	@echo; echo "Loading and saving by file encoding:"
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-encoding-bench 1000000

fuzz: deps-test
	@[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
	@cmake --build --preset fuzz
	@tools/run-fuzzers $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Installs the programs, desktop entry, icons, metainfo, file types and manual pages under PREFIX.
install: build
	@cmake --install build --prefix "$(PREFIX)"

# A Debian package (build/ostrel_VERSION_ARCH.deb) of what install installs, under /usr.
package: build
	@cmake --build --preset default --target package

# The template of the window's texts (po/ostrel.pot), from the sources.
pot:
	@tools/update-pot

clean:
	rm -rf build build-fuzz
