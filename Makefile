# ПЕРНОКА: `make run` and `make test` install what is missing, build and go.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps page host run test test-host test-page test-e2e bench clean

all: host

deps:
	@scripts/deps.sh

page: deps
	@npx tsc -b
	@npx vite build --logLevel warn

host: page
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || (cat $(BUILD).configure.log; exit 1)
	@cmake --build $(BUILD) -j$(JOBS)

run: host
	@scripts/run.sh $(BUILD)/src/pernoka-desktop

test: host
	@scripts/test.sh $(BUILD)

bench: host
	@scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD).configure.log dist node_modules/.tsbuild test-results

-include packaging/install.mk
