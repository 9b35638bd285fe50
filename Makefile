# The two commands of the README: `make run` starts the game, `make test` runs the tests.
BUILD ?= build
JOBS  ?= $(shell nproc)
ARGS  ?=
# Until the title and the lobby exist, `make run` starts on level 1; a --level in ARGS wins.
RUN_LEVEL = $(if $(findstring --level,$(ARGS)),,--level 1)
# Without a display (and no ARGS), the bot plays the level offscreen and leaves screenshots.
RUN_BOT = $(if $(DISPLAY)$(WAYLAND_DISPLAY)$(ARGS),,--autoplay)
CMAKE_FLAGS ?=

.PHONY: run test deps configure build bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/dorvane $(RUN_LEVEL) $(RUN_BOT) $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
