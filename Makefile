# The two commands of the README:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test (CTest), the unit tests
#               again under ASan+UBSan, and with CI set the fuzzers for 60 s each
.PHONY: deps build run test test-default test-asan fuzz bench

JOBS ?= $(shell nproc)

deps:
	tools/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	@if [ -x build/default/src/main/orvek-lumaset ]; then exec build/default/src/main/orvek-lumaset $(ARGS); \
	else echo "built; the program binary does not exist yet"; fi

test: deps test-default test-asan
	@if [ -n "$$CI" ]; then $(MAKE) fuzz; fi

test-default: build
	ctest --preset default

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tools/run-fuzzers build/fuzz 60

bench: build
	tools/run-benchmarks build/default
