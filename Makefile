# The two commands of the README: `make run` starts the game, `make test` runs the tests.
BUILD ?= build
JOBS  ?= $(shell nproc)
ARGS  ?=
# `make run` starts at the boot scene and the title. Without a display (and no ARGS) a new
# player's loop runs offscreen in a fresh data folder: the title's prompts and the clear popup
# answered by scripts/new-player-loop.script, the bot playing each level, a screenshot of every scene.
LOOP_DIR = $(BUILD)/loop-run
RUN_LOOP = $(if $(DISPLAY)$(WAYLAND_DISPLAY)$(ARGS),,--offscreen --autoplay --seed 2 --data-dir $(LOOP_DIR) --script scripts/new-player-loop.script)
CMAKE_FLAGS ?=

# `make tour` presses offscreen through the lobby's features as a player at level 60 on the embedded
# server (scripts/tour.script), a picture of each in $(TOUR_DIR).
TOUR_DIR = $(BUILD)/tour-run

.PHONY: run tour test deps configure build game bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game alone and its generated assets: the tests and tools are built by `make test`.
game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dorvane

run: game
	$(if $(RUN_LOOP),@rm -rf $(LOOP_DIR))
	$(BUILD)/dorvane $(RUN_LOOP) $(ARGS)

tour: game
	@rm -rf $(TOUR_DIR)
	DORVANE_SERVER_SEED_LEVEL=60 DORVANE_SERVER_DATE=2026-01-03 DORVANE_STORE_OUTCOME=paid \
	  $(BUILD)/dorvane --offscreen --data-dir $(TOUR_DIR) --script scripts/tour.script --quit-after 600 $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
