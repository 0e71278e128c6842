# make run | make test | make build | make bench | make fuzz   (SAN=1 adds address+undefined sanitizers)
# make fuzz runs every fuzz target for FUZZ_SECONDS (default 60) with clang, libFuzzer and both sanitizers.
SAN ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SAN),1)
BUILD_DIR ?= build/san
CMAKE_FLAGS += -DVANTOREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export LSAN_OPTIONS = suppressions=$(CURDIR)/cmake/lsan-suppressions.txt:print_suppressions=0
else
BUILD_DIR ?= build/default
endif

.PHONY: run test build bench fuzz bootstrap configure

bootstrap:
	@bash scripts/bootstrap

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: bootstrap build
	@$(BUILD_DIR)/vantorel

test: bootstrap build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: bootstrap configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@bash scripts/run-benchmarks $(BUILD_DIR)/bench

fuzz:
	@bash scripts/bootstrap --fuzz
	@FUZZ_SECONDS=$(or $(FUZZ_SECONDS),60) bash scripts/run-fuzz
