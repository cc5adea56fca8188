# make run: build tal and open a copy of the sample register.
# make test: build tal and run every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test sanitize fuzz fuzz-build fuzz-smoke bench clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cp examples/SAMPLE.26 $(BUILD)/SAMPLE.26
	cd $(BUILD) && ./tal SAMPLE.26

test: build sanitize fuzz-smoke
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# libFuzzer targets, built with clang in a build of their own.
FUZZ_TARGETS = $(basename $(notdir $(wildcard tests/fuzz/*_fuzz.cpp)))
FUZZ_SECONDS ?= 300
fuzz-build: deps
	@[ -f $(BUILD)-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DTAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-fuzz -j $(JOBS)

# Each target from its committed seed corpus for a short while.
fuzz-smoke: fuzz-build
	@for f in $(FUZZ_TARGETS); do \
	  corpus=tests/fuzz/corpus/$${f%_fuzz}; \
	  echo "fuzz $$f (10 s)"; \
	  mkdir -p $(BUILD)-fuzz/smoke/$$f; $(BUILD)-fuzz/$$f -max_total_time=10 -print_final_stats=0 $(BUILD)-fuzz/smoke/$$f $$corpus \
	    -artifact_prefix=$(BUILD)-fuzz/ -close_fd_mask=3 || exit 1; \
	done

# Each target for FUZZ_SECONDS, new inputs kept in a scratch corpus.
fuzz: fuzz-build
	@for f in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$${f%_fuzz}; \
	  $(BUILD)-fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD)-fuzz/ \
	    $(BUILD)-fuzz/corpus/$${f%_fuzz} tests/fuzz/corpus/$${f%_fuzz} || exit 1; \
	done

# The unit suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@[ -f $(BUILD)-asan/build.ninja ] || cmake -S . -B $(BUILD)-asan -G Ninja -DTAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS) --target tal_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(BUILD)-asan/tal_tests --gtest_brief=1

# Benchmarks: in-process figures, then whole-process figures against the floor program.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target tal_bench floor
	$(BUILD)/tal_bench
	bash bench/process_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
