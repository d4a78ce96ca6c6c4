# The two commands of the project:
#   make run    install what is needed, build kiln with its data files, then run the samples
#   make test   install what is needed, build everything (tests and benchmarks too), then run
#               every test
#   make fuzz   build every fuzz target (clang, with the checkers) and run each FUZZ_SECONDS
# BUILD names the build folder (default build); JOBS the parallelism (default: all processors);
# TARGET one target to build in place of everything.
# Each phase prints how long it took and the processor time it used (tools/timed-phase).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
TARGET ?=
PHASE = tools/timed-phase

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all bootstrap configure build build-run test run fuzz clean

all: build

bootstrap:
	@$(PHASE) bootstrap tools/bootstrap $(BUILD)

configure: bootstrap
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  $(PHASE) configure cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS); \
	fi

# Everything: kiln, kiln-dump, the test executables and the benchmarks; TARGET=name builds that
# target alone (kiln_tested: what the tests run).
build: configure
	@$(PHASE) build cmake --build $(BUILD) -j $(JOBS) $(if $(TARGET),--target $(TARGET))

# kiln, the data files it loads and the samples `make run` starts; no test or benchmark.
build-run: configure
	@$(PHASE) "build (kiln only)" cmake --build $(BUILD) -j $(JOBS) --target kiln_run

test: build
	@$(PHASE) tests ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build-run
	@$(PHASE) samples tools/run-example $(BUILD)

fuzz:
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD)
