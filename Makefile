# The two commands of the project:
#   make run    install what is needed, build, then run the sample application
#   make test   install what is needed, build, then run every test
#   make fuzz   build every fuzz target (clang, with the checkers) and run each FUZZ_SECONDS
# BUILD names the build folder (default build); JOBS the parallelism (default: all processors).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all bootstrap configure build test run fuzz clean

all: build

bootstrap:
	tools/bootstrap $(BUILD)

configure: bootstrap
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@tools/run-example $(BUILD)

fuzz:
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD)
