# Entry points; the build itself is CMake + Ninja.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= 2

.PHONY: all deps build test demo run bench sanitize clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

run: build
	$(BUILD)/src/app/kelvo

bench: build
	$(BUILD)/bench/tables_bench
	$(BUILD)/bench/chart_bench
	$(BUILD)/bench/view_bench
	bench/startup.sh $(BUILD)
	$(BUILD)/bench/download_bench

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DKELVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
