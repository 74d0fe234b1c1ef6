# SPDX-FileCopyrightText: 2026 Tarnwick
# SPDX-License-Identifier: GPL-3.0-or-later
# Entry points; the build itself is CMake + Ninja.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
# Every core the machine has.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# CI tests the configuration people build and package (Release); by hand, with debug information.
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all deps build test demo run bench sanitize tsan fuzz install package clean release lint format translations

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DKELVO_WERROR=ON -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

run: build
	$(BUILD)/src/app/kelvo

install: build
	cmake --install $(BUILD)

# The Debian packages from debian/ (dpkg-buildpackage, then lintian --pedantic), in $(BUILD)/deb.
package: deps
	scripts/build-package $(BUILD)/deb

bench: build
	@scripts/install-deps --bench
	cmake -S . -B $(BUILD) -DKELVO_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/tables_bench
	$(BUILD)/bench/chart_bench
	$(BUILD)/bench/view_bench
	bench/startup.sh $(BUILD)
	bench/hover.sh $(BUILD)
	bench/exports.sh $(BUILD)
	bench/report_size.sh $(BUILD)
	$(BUILD)/bench/archive_bench
	bench/archive.sh $(BUILD)
	$(BUILD)/bench/download_bench

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DKELVO_WERROR=ON -DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp" \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -E package

LINT_SOURCES = $(shell git ls-files '*.cpp' '*.h')

# Format, the checks of .clang-tidy over every source of the program, the layer rule, and the
# licence of every file.
lint: build
	clang-format --dry-run --Werror $(LINT_SOURCES)
	run-clang-tidy -p $(BUILD) -quiet '$(CURDIR)/src/' > $(BUILD)/clang-tidy.log 2>&1 || { grep -E 'error:|warning:' $(BUILD)/clang-tidy.log; exit 1; }
	scripts/check-layers
	reuse lint --quiet

format:
	clang-format -i $(LINT_SOURCES)

# Brings the catalogues in translations/ up to date with the window's texts.
translations:
	/usr/lib/qt6/bin/lupdate -locations none -no-obsolete -tr-function-alias QT_TRANSLATE_NOOP+=KELVO_MESSAGE \
	  src/app src/view src/chart src/report src/link/session -ts translations/kelvo_de.ts

RELEASE_BUILD ?= build-release
# The configuration people build and package: Release flags, warnings not fatal, but a warning
# here is still ours to fix, so CI turns them into errors again.
release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_WERROR=ON -DKELVO_BENCH=OFF -DBUILD_TESTING=OFF
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

TSAN_BUILD ?= build-tsan
# The tests where threads meet: the download engine, the CLI download and the main window.
TSAN_TARGETS = kelvo-cli kelvo_report_module link_tests logger_session_tests cli_tests app_widget_tests
TSAN_TESTS = DownloadEngine|ProgressState|LoggerSession|CliDownload|CliFault|CliWatch|app_widget_tests

tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DKELVO_TSAN=ON -DKELVO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS = fuzz_record_file fuzz_replies fuzz_xls fuzz_text_export fuzz_typed_inputs \
          fuzz_settings_file fuzz_writers fuzz_archive fuzz_profile

# Each harness runs for FUZZ_SECONDS on a working copy of its seed corpus, after replaying the
# inputs that once found faults.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKELVO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	@for f in $(FUZZERS); do \
	  name=$${f#fuzz_}; work=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$work; \
	  if [ -d fuzz/regressions/$$name ]; then $(FUZZ_BUILD)/fuzz/$$f fuzz/regressions/$$name/* || exit 1; fi; \
	  $(FUZZ_BUILD)/fuzz/$$f $$work fuzz/corpus/$$name -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_BUILD)/ -print_final_stats=1 > $(FUZZ_BUILD)/$$name.log 2>&1; status=$$?; \
	  echo "$$f: $$(grep -E 'stat::number_of_executed_units' $(FUZZ_BUILD)/$$name.log)"; \
	  [ $$status -eq 0 ] || { grep -E 'ERROR|SUMMARY' $(FUZZ_BUILD)/$$name.log; exit 1; }; \
	done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD)
