# make run: build tal and open a copy of the sample register.
# make test: build tal and run every test, then print a summary.
# make install / make uninstall: PREFIX (default /usr/local) and DESTDIR.
# make deb: the Debian package, in build/package/.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps test-deps deb-deps configure build run test test-build sanitize fuzz fuzz-build fuzz-smoke \
	bench install uninstall deb clean

all: build

# Building and running need the compiler, CMake, Ninja and the run-time
# libraries only; the test tools are installed for the tests.
deps:
	@tools/install-deps.sh build
test-deps:
	@tools/install-deps.sh test
deb-deps:
	@tools/install-deps.sh deb

# A new build folder is configured without the tests (so without the test
# libraries); make test turns them on.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DBUILD_TESTING=OFF

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cp examples/SAMPLE.26 $(BUILD)/SAMPLE.26
	cd $(BUILD) && ./tal SAMPLE.26

# The tests in stages (ctest, the sanitizers, the fuzz smoke), each logged
# in $(BUILD)/logs/ and shown as one line, then a summary.
test: test-build
	@BUILD=$(BUILD) JOBS=$(JOBS) MAKE="$(MAKE)" tools/run-tests.sh

test-build: test-deps build
	@grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

# The program is installed stripped, as the package has it.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes what the last install wrote, as $(BUILD)/install_manifest.txt
# lists it; give the same DESTDIR as to the install.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/uninstall.cmake

# CPack installs into a staging folder through the same install script,
# which rewrites install_manifest.txt: the manifest of the last real install
# is put back, so that make uninstall never removes the staged paths.
deb: deb-deps build
	@m=$(BUILD)/install_manifest.txt; rm -f $$m.kept; [ ! -f $$m ] || cp -p $$m $$m.kept; \
	  cpack --config $(BUILD)/CPackConfig.cmake; status=$$?; \
	  if [ -f $$m.kept ]; then mv $$m.kept $$m; else rm -f $$m; fi; \
	  [ $$status -eq 0 ] && ls $(BUILD)/package/*.deb; exit $$status

# libFuzzer targets, built with clang in a build of their own.
FUZZ_TARGETS = $(basename $(notdir $(wildcard tests/fuzz/*_fuzz.cpp)))
FUZZ_SECONDS ?= 300
fuzz-build: test-deps
	@[ -f $(BUILD)-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DTAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)-fuzz -j $(JOBS)

# Each target from its committed seed corpus for a short while; the
# fuzzer's own output goes to $(BUILD)/logs/fuzz-TARGET.log, of which a
# failed target shows the end.
fuzz-smoke: fuzz-build
	@mkdir -p $(BUILD)/logs; for f in $(FUZZ_TARGETS); do \
	  corpus=tests/fuzz/corpus/$${f%_fuzz}; log=$(BUILD)/logs/fuzz-$$f.log; \
	  echo "fuzz $$f (10 s)"; \
	  mkdir -p $(BUILD)-fuzz/smoke/$$f; $(BUILD)-fuzz/$$f -max_total_time=10 -print_final_stats=0 $(BUILD)-fuzz/smoke/$$f $$corpus \
	    -artifact_prefix=$(BUILD)-fuzz/ -close_fd_mask=3 >$$log 2>&1 || { tail -n 40 $$log; echo "fuzz $$f failed: $$log"; exit 1; }; \
	  grep -E '^Done [0-9]+ runs' $$log | tail -n 1; \
	done

# Each target for FUZZ_SECONDS, new inputs kept in a scratch corpus.
fuzz: fuzz-build
	@for f in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$${f%_fuzz}; \
	  $(BUILD)-fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(BUILD)-fuzz/ \
	    $(BUILD)-fuzz/corpus/$${f%_fuzz} tests/fuzz/corpus/$${f%_fuzz} || exit 1; \
	done

# The unit suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: test-deps
	@[ -f $(BUILD)-asan/build.ninja ] || cmake -S . -B $(BUILD)-asan -G Ninja -DTAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD)-asan -j $(JOBS) --target tal_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(BUILD)-asan/tal_tests --gtest_brief=1

# Benchmarks: in-process figures, then whole-process figures against the floor programs.
bench: test-build
	cmake --build $(BUILD) -j $(JOBS) --target tal_bench floor savefloor
	$(BUILD)/tal_bench
	bash bench/process_bench.sh $(BUILD)
	bash bench/import_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
