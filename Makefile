# The README's two commands are `make run` and `make test`; the rest are for developers.
.PHONY: deps configure build run test bench fuzz clean

FILE ?=
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
BENCH_FILTER ?= .

deps:
	@tools/install-deps

configure: deps
	@[ -f build/build.ninja ] || cmake --preset default

build: configure
	@cmake --build --preset default

run: build
	@build/bin/ostrel $(if $(FILE),"$(FILE)")

test: build
	@ctest --preset default
	@[ ! -x tools/fuzz-smoke ] || tools/fuzz-smoke

bench: build
	@[ -d build/corpus ] || tools/make-corpus
	@tools/bench-table --benchmark_filter='$(BENCH_FILTER)'
	@echo; echo "Editor control, 1,000,000 lines (INI, then Pascal):"
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-window-bench 1000000
	@QT_QPA_PLATFORM=offscreen build/bin/ostrel-window-bench 1000000 pas

fuzz: deps
	@[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
	@cmake --build --preset fuzz
	@tools/run-fuzzers $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build build-fuzz
