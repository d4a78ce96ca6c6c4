# The two commands of the project:
#   make run    install what is needed, build kiln with its data files, then run the samples
#   make test   install what is needed, build everything (tests and benchmarks too), then run
#               every test
# BUILD names the build folder (default build); JOBS the parallelism (default: all processors).
# Each phase prints how long it took (tools/timed-phase).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
PHASE = tools/timed-phase

.PHONY: all bootstrap configure build build-run test run clean

all: build

bootstrap:
	@$(PHASE) bootstrap tools/bootstrap $(BUILD)

configure: bootstrap
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  $(PHASE) configure cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS); \
	fi

# Everything: kiln, kiln-dump, the test executables and the benchmarks.
build: configure
	@$(PHASE) build cmake --build $(BUILD) -j $(JOBS)

# kiln, the data files it loads and the samples `make run` starts; no test or benchmark.
build-run: configure
	@$(PHASE) "build (kiln only)" cmake --build $(BUILD) -j $(JOBS) --target kiln_run

test: build
	@$(PHASE) tests ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build-run
	@$(PHASE) samples tools/run-example $(BUILD)

clean:
	rm -rf $(BUILD)
