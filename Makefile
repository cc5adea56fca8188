# make run: build tal and open a copy of the sample register.
# make test: build tal and run every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test sanitize clean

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

test: build sanitize
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The unit suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@[ -f $(BUILD)-asan/build.ninja ] || cmake -S . -B $(BUILD)-asan -G Ninja -DTAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS) --target tal_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(BUILD)-asan/tal_tests --gtest_brief=1

clean:
	rm -rf $(BUILD) $(BUILD)-asan
